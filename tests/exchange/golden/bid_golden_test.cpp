// The three bid-evaluation files of a small priced project, compared byte
// for byte with reviewed references in tests/fixtures/bidxml (changed only
// by the update_golden target, see support/golden.h), and read back against
// the stored rows.
//
// The project is the shipped bill-of-quantities template with a second unit
// added from the same template, items typed in by code from the demo quota
// library and recalculated as 汇总计算 does. What the program's commands do
// not make is put in afterwards, each noted where it is done.
#include <QDir>

#include "../../sheet/code_entry/code_entry_fixture.h"
#include "../bidxml/bid_fixture.h"
#include "calc/load_services.h"
#include "exchange/bidxml/bid_export.h"
#include "exchange/bidxml/bid_fields.h"
#include "project/unit_tree.h"
#include "support/golden.h"

namespace gj::test {
namespace {

using exchange::XmlElement;

constexpr qint64 kUnit2 = 4;  // the second unit's stid (the template holds 1 to 3)

class BidGolden : public CodeEntryFixture {
protected:
    // A row of the current unit's sheet, shown in its grid.
    void sheetrow(qint64 id, int bg, int lbid, qint64 dwxs, int syid, const QString& lb, const QString& mc,
                  const QString& deh = {}, double gcl = 0, const QString& dw = {}, qint64 id1 = 0) {
        row(id, bg, lbid, dwxs, syid, lb, mc, gcl, 0, {}, *s->curunit);
        d().execute(QStringLiteral("UPDATE tjb SET deh = ?, debh = ?, dw = ?, id1 = ?, zjid = 0, rgf = 0, dj = 0, "
                                   "hj = 0 WHERE id = ?"),
                    {deh.isEmpty() ? QVariant() : QVariant(deh), deh.isEmpty() ? QVariant() : QVariant(deh.left(9)),
                     dw.isEmpty() ? QVariant() : QVariant(dw), id1, id});
        showin(bg, id);
    }
    void showin(int sheet, qint64 id) {
        grid::GridData& grid = g(sheet);
        const int r = grid.appendRow();
        grid.setText(r, grid.colCount() - 1, QString::number(id));
        int rr = r;
        sheet::refreshrow(*s, grid, rr, id);
    }
    // Types a quota code into a row of the sheet and sets its quantity in
    // quota units.
    void quota(int sheet, qint64 id, const char* code, double quantity) {
        s->cursheet = sheet;
        g(sheet).setCurrentCell(gridrow(sheet, id), 2);
        QString typed = QString::fromLatin1(code);
        const sheet::CodeEntryResult r = sheet::fillrowfromcode(*s, 3, sheet, typed, false);
        ASSERT_EQ(r.outcome, sheet::CodeEntryOutcome::Filled) << code << " " << r.message.toStdString();
        d().execute(QStringLiteral("UPDATE tjb SET gcl = ?, zjid = 0 WHERE id = ?"), {quantity, id});
    }
    void recalculate(qint64 unit) {
        s->curunit = unit;
        s->cursheet = 1;
        const calc::RecalcReport r = calc::loadjs(*s, 1, 0);
        EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(" | ").toStdString();
    }

    void build() {
        d().execute(QStringLiteral("DELETE FROM tjb WHERE glid = 3 AND bg = 1"));
        g(1).setRowCount(2);
        grid::GridData& measures = g(10);
        measures.setColCount(15);
        measures.setRowCount(2);
        s->sheetfieldlists[1] = s->sheetfieldlists[0];
        s->projectpath = QStringLiteral("/演示/投标文件.vxqd");

        // The second unit, made from the template under the single project
        // as 新建单位工程 makes it.
        project::buildunittree(*s);
        project::UnitTree& tree = s->window.unittree;
        tree.select(tree.find(QStringLiteral("i2")));
        const auto added = project::addprojectnode(*s, 4, QStringLiteral("配套用房"),
                                                   dataBuild() + QStringLiteral("/模板文件/演示清单计价.vxqd"), {}, 1);
        ASSERT_TRUE(added);
        ASSERT_EQ(*added, kUnit2);

        // Unit 3, sheet 1: a bill before any title, a division, and a
        // single-project heading with a division under it (titles two deep).
        s->curunit = 3;
        sheetrow(99, 1, 0, 0, 0, QStringLiteral("工程"), QStringLiteral("演示单位工程"), {}, 1);
        sheetrow(100, 1, 1, 99, 1, QStringLiteral("清单"), QStringLiteral("挖沟槽土方"), QStringLiteral("010101003001"),
                 12, QStringLiteral("m3"), 1);
        sheetrow(101, 1, 2, 100, 2, QStringLiteral("子目"), QString(), {}, 0, {}, 1);
        sheetrow(102, 1, 1, 99, 3, QStringLiteral("分部"), QStringLiteral("土石方工程"), QStringLiteral("A.1"), 1);
        sheetrow(103, 1, 2, 102, 4, QStringLiteral("注解"), QStringLiteral("注：土方按天然密实体积计算"));
        sheetrow(104, 1, 2, 102, 5, QStringLiteral("清单"), QStringLiteral("平整场地"), QStringLiteral("010101001001"),
                 500, QStringLiteral("m2"), 2);
        sheetrow(105, 1, 3, 104, 6, QStringLiteral("子目"), QString(), {}, 0, {}, 2);
        sheetrow(106, 1, 1, 99, 7, QStringLiteral("单项"), QStringLiteral("主体结构"), QStringLiteral("A"), 1);
        sheetrow(107, 1, 2, 106, 8, QStringLiteral("分部"), QStringLiteral("砌筑工程"), QStringLiteral("A.4"), 1);
        sheetrow(108, 1, 3, 107, 9, QStringLiteral("清单"), QStringLiteral("实心砖墙"), QStringLiteral("010401003001"),
                 10, QStringLiteral("m3"), 3);
        sheetrow(109, 1, 4, 108, 10, QStringLiteral("子目"), QString(), {}, 0, {}, 3);
        sheetrow(110, 1, 4, 108, 11, QStringLiteral("内容"), QStringLiteral("砂浆制作、运输"), {}, 0, {}, 3);
        // The bill's texts as a cost engineer writes them: lines, quotes, "<", "&".
        d().execute(QStringLiteral("UPDATE tjb SET xmtz = ?, nr = ?, note = ? WHERE id = 108"),
                    {QStringLiteral("1.砖品种、规格、强度等级：MU10标准砖\n2.墙体类型：实心墙 \"一砖\"\n"
                                    "3.砂浆强度等级：M5.0混合砂浆"),
                     QStringLiteral("1.砂浆制作、运输\n2.砌砖\n3.材料运输"),
                     QStringLiteral("扣除门窗洞口 <0.3m2 & 过人洞")});
        quota(1, 101, "A1-5", 0.12);
        quota(1, 105, "A1-23", 5);
        quota(1, 109, "A2-4", 1);
        // Sheet 10: the template's scaffolding division, coded so that a
        // measure item can name it, with a quota row under it.
        d().execute(QStringLiteral("UPDATE tjb SET deh = 'JSJ01' WHERE id = 1002"));
        showin(10, 1001);
        showin(10, 1002);
        sheetrow(1101, 10, 2, 1002, 3, QStringLiteral("子目"), QString());
        quota(10, 1101, "A10-1", 3.2);
        // Two rows under the template's 安全文明施工费, which its rate works
        // out: details its amount does not sum, one naming the scaffolding
        // division (which stays an item of the measures sheet), one without
        // quota rows.
        d().execute(QStringLiteral("INSERT INTO csxmb (syid, id, LayerID, bl, mc, dw, lb, gs, fl, gcl, je, hj, st) VALUES "
                                   "(3, 5, '001001', 'jsj', '综合脚手架', '项', '定额', 'JSJ01', NULL, 1, 0, 0, ''), "
                                   "(3, 6, '001002', 'wmsg', '文明施工', '项', '费用', '0', NULL, 1, 0, 0, '')"));

        // Unit 4: one bill with its quota row.
        s->curunit = kUnit2;
        g(1).setRowCount(2);
        sheetrow(199, 1, 0, 0, 0, QStringLiteral("工程"), QStringLiteral("配套用房"), {}, 1);
        sheetrow(200, 1, 1, 199, 1, QStringLiteral("清单"), QStringLiteral("平整场地"), QStringLiteral("010101001001"),
                 120, QStringLiteral("m2"), 1);
        sheetrow(201, 1, 2, 200, 2, QStringLiteral("子目"), QString(), {}, 0, {}, 1);
        quota(1, 201, "A1-23", 1.2);

        recalculate(3);
        recalculate(kUnit2);
        project::rolluptree(d());

        // Added after the recalculation, each with no amount of its own so
        // the stored totals stay whole: a group of provisional sums under
        // 暂估价 (other items), a day-work group (the template's day-work
        // table holds price-difference rows only), a resource the price
        // list lacks, and the materials marked for bid evaluation and
        // supplied by the owner.
        d().execute(QStringLiteral("INSERT INTO qtxmf (syid, id, LayerID, bl, mc, dw, gs, fl, je, hj) VALUES "
                                   "(3, 6, '002001', 'clzgj', '材料暂估价', '项', '0', NULL, 0, 0), "
                                   "(3, 7, '002002', 'zygczgj', '专业工程暂估价', '项', '0', NULL, 0, 0)"));
        d().execute(QStringLiteral("INSERT INTO jzjc (syid, id, LayerID, bl, mc, dw, gcl, dj, je, hj, note) VALUES "
                                   "(3, 5, '005', 'jrg', '计日工', NULL, NULL, NULL, 0, 0, ''), "
                                   "(3, 6, '005001', 'jrgpg', '普工', '工日', 10, 92, 0, 0, '按实签证'), "
                                   "(3, 7, '005002', 'jrgjg', '技工', '工日', 4, 138, 0, 0, NULL)"));
        d().execute(QStringLiteral("INSERT INTO hlb (id, lb, cjid, mc, dw, dedj, scdj, shl, xs, cjlb) "
                                   "VALUES (109, 0, 'BC0001', '现场补充材料', 'kg', 0, 0, 1.5, 1, 2)"));
        d().execute(QStringLiteral("UPDATE cjb SET zcf = '评标材料' WHERE cjid = '020401'"));
        d().execute(QStringLiteral("UPDATE cjb SET zcf = '甲供材' WHERE mc = '水'"));

        // The bid fields as the dialog stores them.
        const char* fields[][2] = {{"ysbh", "GD-2024-0815"},
                                   {"ysmc", "演示工程 \"一期\" <教学楼 & 配套>"},
                                   {"zbr", "演示建设单位"},
                                   {"tbr", "演示建设集团有限公司"},
                                   {"Total", "1.5"},
                                   {"Duration", "180"},
                                   {"Deposit", "0.8"},
                                   {"QualityPromise", "合格\n争创优质工程"},
                                   {"SuretyKind", "电汇"},
                                   {"ProjectManager", "张工"},
                                   {"dqlb", "二类"}};
        for (const auto& f : fields)
            exchange::storebidfield(d(), QString::fromLatin1(f[0]), QString::fromUtf8(f[1]));
        d().execute(QStringLiteral("UPDATE xtxx SET nr = '2' WHERE mc = '计价方式'"));
        s->regionclass = QStringLiteral("一类");
    }
};

TEST_F(BidGolden, ThreeFilesOfAPricedProject) {
    build();
    if (HasFatalFailure()) return;
    const exchange::BidExportResult r = exchange::exportbidfiles(*s, programFolder());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QStringList names = exchange::bidfilenames(QStringLiteral("投标文件"));
    for (const QString& name : names)
        EXPECT_TRUE(matchesgolden(readbytes(r.folder + QLatin1Char('/') + name), QStringLiteral("bidxml/") + name));
}

// Every text of the main file reads back as the row it came from holds it.
TEST_F(BidGolden, TextsReadBackAsStored) {
    build();
    if (HasFatalFailure()) return;
    const exchange::BidExportResult r = exchange::exportbidfiles(*s, programFolder());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const XmlElement root = readxml(readbytes(r.folder + QStringLiteral("/投标文件.xml")));
    ASSERT_EQ(root.name, QStringLiteral("ConstructProject"));
    EXPECT_EQ(root.value(QStringLiteral("Name")), QStringLiteral("演示工程 \"一期\" <教学楼 & 配套>"));
    EXPECT_EQ(std::next(root.children.begin())->value(QStringLiteral("QualityPromise")),
              QStringLiteral("合格\n争创优质工程"));

    // Each item row: its texts as stored.
    int compared = 0;
    const std::function<void(const XmlElement&)> walk = [&](const XmlElement& e) {
        QString id, fields;
        if (e.name == QStringLiteral("BQItem")) {
            id = e.value(QStringLiteral("BQItemID"));
            fields = QStringLiteral("deh:Code mc:Name dw:Unit note:Remark xmtz:Attr nr:ProjectContent");
        } else if (e.name == QStringLiteral("BQNormItem") || e.name == QStringLiteral("MeasureNormItem")) {
            id = e.value(e.name + QStringLiteral("ID"));
            fields = QStringLiteral("deh:Code mc:Name dw:Unit note:Remark");
        } else if (e.name == QStringLiteral("BQTitle")) {
            id = e.value(QStringLiteral("BQTitleID"));
            fields = QStringLiteral("deh:Code mc:Name note:Remark");
        }
        if (!id.isEmpty()) {
            for (const QString& pair : fields.split(QLatin1Char(' '))) {
                const QStringList p = pair.split(QLatin1Char(':'));
                const QVariant stored =
                    d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(p[0]), {id.toLongLong()});
                EXPECT_EQ(e.value(p[1]), exchange::storedtext(stored)) << e.name.toStdString() << ' ' << id.toStdString()
                                                                        << ' ' << p[1].toStdString();
            }
            ++compared;
        }
        for (const XmlElement& c : e.children) walk(c);
    };
    walk(root);
    EXPECT_GE(compared, 10);
    // The bill with texts of several lines.
    EXPECT_TRUE(readbytes(r.folder + QStringLiteral("/投标文件.xml")).contains("MU10标准砖&#10;2.墙体类型：实心墙 &quot;一砖&quot;"));

    // The analyses name the same bill items and rows as the main file.
    const XmlElement items = readxml(readbytes(r.folder + QStringLiteral("/投标文件_BQItemPriceAnalysis.xml")));
    const XmlElement rows = readxml(readbytes(r.folder + QStringLiteral("/投标文件_BQNormItemPriceAnalysis.xml")));
    QStringList billids, rowids;
    for (const XmlElement* unit : childrennamed(items, QStringLiteral("ProjectList")))
        for (const XmlElement& b : unit->children) billids << b.value(QStringLiteral("BQItemID"));
    for (const XmlElement* unit : childrennamed(rows, QStringLiteral("ProjectList")))
        for (const XmlElement& b : unit->children) rowids << b.value(QStringLiteral("BQNormItemID"));
    EXPECT_EQ(billids, (QStringList{"100", "104", "108", "200"}));
    EXPECT_EQ(rowids, (QStringList{"101", "105", "109", "201"}));
}

}  // namespace
}  // namespace gj::test
