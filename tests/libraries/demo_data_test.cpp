// The shipped demo region: each library opens with the openers, and the data
// keeps the rules the rest of the program relies on (codes that exist, chapter
// codes of the right form, base costs and mix prices equal to their
// compositions to the cent, the templates naming these libraries).
#include "libraries/bill_library.h"
#include "libraries/material_libraries.h"
#include "libraries/quota_library.h"
#include "platform/db/recordset.h"
#include "platform/files/program_folder.h"
#include "platform/numbers/numbers.h"
#include "support/test_support.h"
#include "library_fixtures.h"

#include <QHash>
#include <array>
#include <QRegularExpression>
#include <QSet>
#include <string_view>

using namespace gj::libraries;
namespace libs = gj::test::libs;

namespace {

const QString kQuota = QStringLiteral("演示建筑装饰定额");
const QString kDemoBill = QStringLiteral("演示工程量清单");

QString built(const QString& rel) { return gj::test::dataBuild() + QLatin1Char('/') + rel; }

std::unique_ptr<gj::db::Database> openBuilt(const QString& rel) {
    auto db = std::make_unique<gj::db::Database>();
    db->open(built(rel), gj::db::OpenMode::ReadOnly);
    return db;
}

QStringList column(gj::db::Database& db, const QString& sql) {
    QStringList out;
    for (auto rs = db.query(sql); !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
    return out;
}

int count(gj::db::Database& db, const QString& sql, const QVariantList& params = {}) {
    return db.scalar(sql, params).toInt();
}

QSet<QString> columnSet(gj::db::Database& db, const QString& sql) {
    const QStringList values = column(db, sql);
    return QSet<QString>(values.begin(), values.end());
}

class DemoData : public ::testing::Test {
protected:
    void SetUp() override {
        dde = openBuilt(QStringLiteral("定额文件/") + kQuota + QStringLiteral(".dde"));
        qdk = openBuilt(QStringLiteral("定额文件/") + kDemoBill + QStringLiteral(".qdk"));
    }
    std::unique_ptr<gj::db::Database> dde, qdk;
};

}  // namespace

TEST_F(DemoData, EveryFileSaysItIsDemoData) {
    const QStringList files{QStringLiteral("gdsd.sys"), QStringLiteral("定额文件/") + kQuota + QStringLiteral(".dde"),
                            QStringLiteral("定额文件/") + kDemoBill + QStringLiteral(".qdk"),
                            QStringLiteral("主材文件/演示主材库.zck"), QStringLiteral("设备库/演示设备库.bwsbk"),
                            QStringLiteral("项目文件/演示建筑工程目录.dl")};
    for (const QString& f : files) {
        auto db = openBuilt(f);
        EXPECT_GT(count(*db, QStringLiteral("select count(*) from about where nr like '%演示数据%'")), 0)
            << f.toStdString();
    }
}

TEST_F(DemoData, QuotaLibraryOpensWithItsFacts) {
    gj::files::ProgramFolder::install(gj::test::dataBuild());
    auto project = libs::projectDb(gj::test::tempDir());
    LibraryState st;
    openqdk(st, *libraryfile(kQuotaFolder, kDemoBill, QStringLiteral(".qdk")));
    OpenDekContext ctx;
    ctx.project = project.get();
    ctx.curunit = 3;
    ctx.pricingmode = 1;
    ASSERT_TRUE(opendek(st, *libraryfile(kQuotaFolder, kQuota, QStringLiteral(".dde")), ctx));
    EXPECT_TRUE(gj::test::prompts().texts().isEmpty());
    EXPECT_TRUE(st.libthreemat);
    EXPECT_FALSE(st.libv2);
    EXPECT_FALSE(st.libversionflag);
    EXPECT_FALSE(st.libisv3);
    EXPECT_DOUBLE_EQ(st.earthqty, 1000);
    EXPECT_DOUBLE_EQ(st.earthqtyvalue, 200);
    const QStringList top = st.quotachapters->childTexts();
    EXPECT_GE(top.size(), 10);
    EXPECT_LE(top.size(), 12);
    EXPECT_EQ(top.last(), QStringLiteral("补充定额"));
    // Each chapter sits under its own: the chapters that came with later
    // scripts too, not under 补充定额, which stays empty for the user's.
    const auto under = [&](const QString& text) {
        const int at = int(top.indexOf(text));
        EXPECT_GE(at, 0) << text.toStdString();
        return at < 0 ? QStringList{} : st.quotachapters->childTexts(st.quotachapters->item(at));
    };
    EXPECT_EQ(under(QStringLiteral("补充定额")), QStringList{});
    EXPECT_EQ(under(QStringLiteral("第三章 混凝土及钢筋混凝土工程")),
              (QStringList{"一、现浇混凝土", "二、钢筋及铁件", "三、预制混凝土"}));
    EXPECT_EQ(under(QStringLiteral("第十章 措施项目")).mid(3),
              (QStringList{"四、其他措施项目", "五、工地运输"}));
    EXPECT_EQ(st.quotachapters->addedOrder().size(), count(*dde, QStringLiteral("select count(*) from deSYB")));

    EXPECT_EQ(st.billlibversion, QStringLiteral("V5.0"));
    EXPECT_EQ(st.quotalibkey, 1);
    ASSERT_EQ(st.billchapters->childTexts(), QStringList{QStringLiteral("房屋建筑与装饰工程")});
    EXPECT_EQ(st.billchapters->invisibleRootItem()->child(0)->rowCount(), 10);
    EXPECT_EQ(st.billselected.data().toString(), QStringLiteral("附录A 土石方工程"));
    EXPECT_GT(st.pricechapters->nodeCount(), 10);

    openmainmatbyname(st, QStringLiteral("演示主材库"));
    EXPECT_EQ(st.mainmatlibkind, 0);
    EXPECT_EQ(st.mainmatchapters->childTexts().size(), 4);
    openequipmentbyname(st, QStringLiteral("演示设备库"));
    EXPECT_EQ(st.equipmentchapters->childTexts().size(), 4);
    EXPECT_EQ(st.equipmentchapters->nodeCount(), 11);
}

TEST_F(DemoData, QuotaItemsFollowTheLibraryRules) {
    EXPECT_GE(count(*dde, QStringLiteral("select count(*) from deb")), 150);
    EXPECT_GE(count(*dde, QStringLiteral("select count(*) from cjb")), 130);
    // Codes: letter + chapter + "-" + number, none starting with B; nrid = deh.
    const QRegularExpression code(QStringLiteral("^A(\\d+)-\\d+$"));
    const QSet<QString> chapters = columnSet(*dde, QStringLiteral("select syID from deSYB"));
    for (auto rs = dde->query(QStringLiteral("select * from deb")); !rs.eof(); rs.moveNext()) {
        const QString deh = rs.text(QStringLiteral("deh"));
        const auto m = code.match(deh);
        ASSERT_TRUE(m.hasMatch()) << deh.toStdString();
        EXPECT_EQ(rs.text(QStringLiteral("nrid")), deh);
        const QString sybh = rs.text(QStringLiteral("sybh"));
        EXPECT_EQ(sybh.size(), 9);
        EXPECT_TRUE(chapters.contains(sybh)) << deh.toStdString();
        EXPECT_EQ(sybh.left(3).toInt(), m.captured(1).toInt()) << deh.toStdString();
        const int parts = count(*dde, QStringLiteral("select count(*) from decjb where deh='%1'").arg(deh));
        EXPECT_GE(parts, 3) << deh.toStdString();
        EXPECT_LE(parts, 12) << deh.toStdString();
        EXPECT_GT(rs.number(QStringLiteral("ylglf")), rs.number(QStringLiteral("elglf")));
    }
    // Chapter codes: nine characters, three a level; NodeId four a level.
    for (auto rs = dde->query(QStringLiteral("select syID, NodeId from deSYB")); !rs.eof(); rs.moveNext()) {
        const QString sy = rs.text(QStringLiteral("syID"));
        const QString node = rs.text(QStringLiteral("NodeId"));
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{9}$")).match(sy).hasMatch());
        const int depth = sy.mid(6, 3) != QStringLiteral("000") ? 3 : sy.mid(3, 3) != QStringLiteral("000") ? 2 : 1;
        EXPECT_EQ(node.size(), depth * 4) << sy.toStdString();
    }
    // Every referenced code exists; resource codes are digits, never the adjustment codes.
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from decjb where deh not in (select deh from deb)")), 0);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from decjb where cjid not in (select cjid from cjb)")), 0);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from cjphb where cjid not in (select cjid from cjb)"
                                         " or phid not in (select cjid from cjb)")), 0);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from cjb where sybh not in (select sybid from cjsyb)")), 0);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from dePAG where deh not in (select deh from deb)")), 0);
    for (const QString& c : column(*dde, QStringLiteral("select cjid from cjb")))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(c).hasMatch()) << c.toStdString();
    // Keys that name tree nodes are unique.
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) - count(distinct btm) from cjsyb")), 0);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) - count(distinct id) from deSYB")), 0);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) - count(distinct cjid) from cjb")), 0);
    // Work contents for most items, remarks and errata for some.
    EXPECT_GT(count(*dde, QStringLiteral("select count(*) from dePAG where nr is not null")) * 10,
              count(*dde, QStringLiteral("select count(*) from deb")) * 8);
    EXPECT_GT(count(*dde, QStringLiteral("select count(*) from dePAG where fz is not null")), 0);
    EXPECT_GT(count(*dde, QStringLiteral("select count(*) from dePAG where kw is not null")), 0);
    // A few items carry a main material at price 0, a few 其他材料 in per cent.
    EXPECT_GE(count(*dde, QStringLiteral("select count(*) from decjb d join cjb c on c.cjid=d.cjid"
                                         " where c.cjlb=5 and c.dedj=0")), 3);
    EXPECT_GE(count(*dde, QStringLiteral("select count(*) from decjb d join cjb c on c.cjid=d.cjid"
                                         " where c.mc='其他材料' and c.dw='%'")), 3);
}

TEST_F(DemoData, VersionRowsAndSupplementaryChapter) {
    auto rs = dde->query(QStringLiteral("select * from xtb"));
    ASSERT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.field(1).toString(), QStringLiteral("三大材"));
    EXPECT_NE(rs.field(2).toString(), QStringLiteral("V2.0"));
    const QString supplement = rs.field(3).toString();
    EXPECT_EQ(rs.field(4).toString(), supplement);
    EXPECT_EQ(rs.field(5).toString(), supplement);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from deSYB where syID='%1' and BTM='补充定额'").arg(supplement)), 1);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from deb where sybh='%1'").arg(supplement)), 0);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from cjsyb where sybid='%1' and btm='补充材料'").arg(supplement)), 1);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from cjb where sybh='%1'").arg(supplement)), 0);
    // The price library window's class list names every class in use.
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from cjb where cjlb not in (select lb from clspt)")), 0);
    rs.moveNext();
    EXPECT_EQ(rs.field(0).toInt(), 2);
    EXPECT_EQ((QStringList{rs.field(1).toString(), rs.field(2).toString(), rs.field(3).toString()}),
              (QStringList{QStringLiteral("一类"), QStringLiteral("二类"), QStringLiteral("三类")}));
    rs.moveLast();
    EXPECT_TRUE(rs.field(1).toString().isEmpty());
    EXPECT_FALSE(rs.field(2).toString().isEmpty());
    EXPECT_FALSE(rs.field(3).toString().isEmpty());
    // A three-main-materials library carries the three-material fields.
    for (const char* f : {"SCBH", "SCXS", "nbdj", "cj", "xs", "sdc", "sdcxs", "sc"})
        EXPECT_TRUE(dde->hasColumn(QStringLiteral("cjb"), QString::fromUtf8(f))) << f;
    for (const char* t : {"jcjs", "jcjs1", "rcj", "cljc", "hsxx", "dePAG", "cjsyb", "cjphb"})
        EXPECT_TRUE(dde->hasTable(QString::fromUtf8(t))) << t;
}

TEST_F(DemoData, BaseCostsAndMixPricesEqualTheirCompositions) {
    QHash<QString, double> price;
    QHash<QString, int> cls;
    QHash<QString, QString> unit, name;
    for (auto rs = dde->query(QStringLiteral("select * from cjb")); !rs.eof(); rs.moveNext()) {
        const QString c = rs.text(QStringLiteral("cjid"));
        price[c] = rs.number(QStringLiteral("dedj"));
        cls[c] = int(rs.number(QStringLiteral("cjlb")));
        unit[c] = rs.text(QStringLiteral("dw"));
        name[c] = rs.text(QStringLiteral("mc"));
        EXPECT_EQ(rs.number(QStringLiteral("scdj")), price[c]);
    }
    // The mixes whose price holds more than their listed components on
    // purpose (a waterproofing powder the library does not list), so that
    // bringing them into a project leaves a balance.
    const QHash<QString, double> balanced = {{QStringLiteral("402010"), 60.50}};
    int composed = 0;
    for (const QString& phid : column(*dde, QStringLiteral("select distinct phid from cjphb"))) {
        double sum = 0;
        for (auto rs = dde->query(QStringLiteral("select cjid, sl from cjphb where phid=?"), {phid}); !rs.eof();
             rs.moveNext())
            sum += rs.number(QStringLiteral("sl")) * price.value(rs.text(QStringLiteral("cjid")));
        EXPECT_DOUBLE_EQ(price.value(phid), gj::num::roundHalfAway(sum + balanced.value(phid), 2)) << phid.toStdString();
        EXPECT_TRUE(cls.value(phid) == 3 || cls.value(phid) == 4) << phid.toStdString();
        ++composed;
    }
    EXPECT_GE(composed, 25);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from cjb where cjlb=4 and cjid not in (select phid from cjphb)")), 0);

    // The quotas whose stored cost is above their composition on purpose
    // (labour, material, machine), so that entering them leaves adjustments.
    const QHash<QString, std::array<double, 3>> adjusted = {{QStringLiteral("A6-10"), {150.00, 0, 0}}};
    const LibraryState plain;
    for (auto item = dde->query(QStringLiteral("select * from deb")); !item.eof(); item.moveNext()) {
        const QString deh = item.text(QStringLiteral("deh"));
        const std::array<double, 3> extra = adjusted.value(deh, {0, 0, 0});
        double labour = 0, material = 0, machine = 0, percent = 0;
        for (auto rs = dde->query(QStringLiteral("select cjid, sl from decjb where deh=?"), {deh}); !rs.eof();
             rs.moveNext()) {
            const QString c = rs.text(QStringLiteral("cjid"));
            const auto amount = compositionamount(plain, rs.field(QStringLiteral("sl")));
            ASSERT_TRUE(amount) << deh.toStdString();
            if (unit.value(c) == QStringLiteral("%") && name.value(c) == QStringLiteral("其他材料")) {
                percent += *amount;
                continue;
            }
            const double cost = *amount * price.value(c);
            switch (cls.value(c)) {
            case 1: labour += cost; break;
            case 2: case 4: case 5: material += cost; break;
            case 3: machine += cost; break;
            default: ADD_FAILURE() << "class of " << c.toStdString();
            }
        }
        material += material * percent / 100;
        // Equal to the cent: the stored cost is the composition rounded to 2
        // decimals, plus the adjustment of an adjusted quota.
        EXPECT_DOUBLE_EQ(item.number(QStringLiteral("dergf")), gj::num::roundHalfAway(labour + extra[0], 2)) << deh.toStdString();
        EXPECT_DOUBLE_EQ(item.number(QStringLiteral("declf")), gj::num::roundHalfAway(material + extra[1], 2)) << deh.toStdString();
        EXPECT_DOUBLE_EQ(item.number(QStringLiteral("dejxf")), gj::num::roundHalfAway(machine + extra[2], 2)) << deh.toStdString();
    }
    for (auto it = adjusted.begin(); it != adjusted.end(); ++it)
        EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from deb where deh='%1'").arg(it.key())), 1) << it.key().toStdString();
}

// A unit's resource summary lists a mix or a machine shift beside the
// components it is made of (one level) and prices it from them; its price
// difference is counted once, through the components. So the library marks
// (sc) every resource counted except composites, and no component is itself
// a composite. 其他材料, priced as a per cent of the item's materials, is in
// the item's 材料费 and in no other resource: it is counted too.
TEST_F(DemoData, PriceDifferencesCountEachResourceOnce) {
    const QSet<QString> composites = columnSet(*dde, QStringLiteral("select distinct phid from cjphb"));
    int counted = 0;
    for (auto rs = dde->query(QStringLiteral("select cjid, sc from cjb")); !rs.eof(); rs.moveNext()) {
        const QString c = rs.text(QStringLiteral("cjid"));
        const bool expected = !composites.contains(c);
        EXPECT_EQ(rs.number(QStringLiteral("sc")) != 0, expected) << c.toStdString();
        counted += expected;
    }
    EXPECT_GT(counted, 100);
    EXPECT_NE(count(*dde, QStringLiteral("select sc from cjb where cjid = '070101' and dw = '%'")), 0);
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from cjphb where cjid in (select phid from cjphb)")), 0);
}

// The program makes every resource with a three-materials class (SCBH of a
// library, sdc of a project, read as a number) a main material (主要材料).
// In every shipped library only the materials a cost engineer lists as main
// materials carry one: in the building library steel, reinforcement, timber
// and cement with the factor to tonnes or cubic metres, and sand, stone,
// bricks and ready-mixed concrete, which the region names beside them, as 1
// (非三材); in the power
// and the waterway library none, their main materials being the 主材 rows
// a project adds. Labour and machines, machine-shift components included,
// never carry one. The library's sdc says what its SCBH says, and so do the
// resources a template stores.
TEST_F(DemoData, OnlyTheListedMainMaterialsCarryAThreeMaterialsClass) {
    // A stored class as a number: empty or no number is 0.
    const auto classof = [](const QVariant& v) {
        bool ok = false;
        const double n = v.toString().trimmed().toDouble(&ok);
        return ok ? n : 0.0;
    };
    QHash<QString, double> building;
    for (const char* library : {"演示建筑装饰定额", "电力预算 建筑工程(2001)", "演示水运工程定额"}) {
        SCOPED_TRACE(library);
        auto lib = openBuilt(QStringLiteral("定额文件/") + QString::fromUtf8(library) + QStringLiteral(".dde"));
        EXPECT_EQ(lib->scalar(QStringLiteral("select bb1 from xtb where id = 1")).toString(), QStringLiteral("三大材"));
        int labourandmachines = 0;
        QStringList classed;
        for (auto rs = lib->query(QStringLiteral("select cjid, cjlb, sdc, SCBH, SCXS from cjb order by cjid")); !rs.eof();
             rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("cjid"));
            const double scbh = classof(rs.field(QStringLiteral("SCBH")));
            EXPECT_EQ(classof(rs.field(QStringLiteral("sdc"))), scbh) << code.toStdString();
            const int cls = int(rs.number(QStringLiteral("cjlb")));
            if (cls == 1 || cls == 3) {
                ++labourandmachines;
                EXPECT_EQ(scbh, 0) << code.toStdString() << " is labour or a machine";
            }
            if (scbh >= 1) classed << code + QLatin1Char(':') + QString::number(scbh);
            if (library == std::string_view("演示建筑装饰定额")) building.insert(code, scbh);
        }
        EXPECT_GE(labourandmachines, 6);
        if (library == std::string_view("演示建筑装饰定额")) {
            EXPECT_EQ(classed, (QStringList{"010101:3", "010102:3", "010103:3", "010104:3", "010201:2", "010202:2",
                                            "010203:2", "020101:5", "020102:5", "020103:5", "020201:1", "020202:1",
                                            "020301:1", "020302:1", "020303:1", "020305:1", "020306:1", "020401:1",
                                            "020402:1", "030101:4", "030102:4", "030104:4", "030105:4", "401101:1",
                                            "401102:1", "401103:1", "401104:1", "401105:1", "401106:1", "401107:1"}));
            for (const auto& [code, factor] : {std::pair{"010201", 1.0}, std::pair{"020102", 0.001},
                                               std::pair{"030101", 1.0}, std::pair{"020201", 0.0}}) {
                EXPECT_DOUBLE_EQ(lib->scalar(QStringLiteral("select SCXS from cjb where cjid = ?"),
                                             {QString::fromLatin1(code)})
                                     .toDouble(),
                                 factor)
                    << code;
            }
        } else {
            EXPECT_EQ(classed, QStringList{});
        }
    }
    // The resources a template stores carry the building library's classes.
    for (const char* t : {"模板文件/演示清单计价.vxqd", "模板文件/演示定额预算.vxqd", "模板文件/演示送电线路.vxqd",
                          "模板文件/演示水运工程.vxqd", "模板文件/变电预算模板.vxqd"}) {
        auto project = openBuilt(QString::fromUtf8(t));
        for (const char* table : {"hlb", "cjb"})
            for (auto rs = project->query(QStringLiteral("select cjid, cjlb, sdc from %1").arg(QLatin1String(table)));
                 !rs.eof(); rs.moveNext()) {
                const QString code = rs.text(QStringLiteral("cjid"));
                EXPECT_EQ(classof(rs.field(QStringLiteral("sdc"))), building.value(code, 0))
                    << t << " " << table << " " << code.toStdString();
            }
    }
}

TEST_F(DemoData, ConversionRulesUseEveryEntryForm) {
    auto rules = [&](int kind) {
        QStringList out;
        for (auto rs = dde->query(QStringLiteral("select hsnr from hsxx where hslb=?"), {kind}); !rs.eof(); rs.moveNext())
            out << rs.text(QStringLiteral("hsnr"));
        return out;
    };
    const QStringList conditions = rules(1);
    EXPECT_GE(conditions.size(), 5);
    EXPECT_FALSE(rules(17).isEmpty());
    const QSet<QString> codes = columnSet(*dde, QStringLiteral("select cjid from cjb"));
    QHash<QString, int> classes;
    for (auto rs = dde->query(QStringLiteral("select cjid, cjlb from cjb")); !rs.eof(); rs.moveNext())
        classes.insert(rs.text(QStringLiteral("cjid")), int(rs.number(QStringLiteral("cjlb"))));
    QSet<QString> forms;
    for (const QString& text : conditions + rules(17)) {
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // The first line holds the coefficients; a condition that only
        // scales a class has no entry lines.
        const auto coefficient = [&](const char* key) {
            return QRegularExpression(QString::fromLatin1(key) + QStringLiteral("=(?!1\\.00?\\b)"))
                .match(lines.first())
                .hasMatch();
        };
        ASSERT_TRUE(lines.size() >= 2 || coefficient("rgxs") || coefficient("clxs") || coefficient("jxxs") ||
                    coefficient("djxs"))
            << text.toStdString();
        for (const QString& line : lines.mid(1)) {
            // A factor on one resource is never also a factor on its whole
            // class in the same condition: the item would take it twice.
            if (line.contains(QStringLiteral("||*"))) {
                const int cls = classes.value(line.section(QStringLiteral("||"), 0, 0));
                const char* key = cls == 1 ? "rgxs" : cls == 3 ? "jxxs" : "clxs";
                EXPECT_FALSE(coefficient(key) || coefficient("djxs")) << text.toStdString();
            }
            QString form, a, b;
            if (line.contains(QStringLiteral("||*"))) form = QStringLiteral("||*");
            else if (line.contains(QStringLiteral("||+"))) form = QStringLiteral("||+");
            else if (line.contains(QLatin1Char('>'))) form = QStringLiteral(">");
            else if (line.contains(QLatin1Char('='))) form = QStringLiteral("=");
            ASSERT_FALSE(form.isEmpty()) << line.toStdString();
            forms.insert(form);
            const QString first = line.section(QRegularExpression(QStringLiteral("\\|\\||>|=")), 0, 0);
            EXPECT_TRUE(codes.contains(first)) << line.toStdString();
            if (form == QStringLiteral(">")) {
                EXPECT_TRUE(codes.contains(line.section(QLatin1Char('>'), 1))) << line.toStdString();
            }
        }
    }
    EXPECT_EQ(forms, (QSet<QString>{QStringLiteral("||*"), QStringLiteral("||+"), QStringLiteral(">"), QStringLiteral("=")}));

    bool plainForm = false, alternatives = false;
    for (const QString& text : rules(2)) {
        const QStringList parts = text.split(QLatin1Char('|'));
        for (const QString& p : parts)
            if (!p.isEmpty()) {
                EXPECT_TRUE(codes.contains(p)) << text.toStdString();
            }
        if (parts.size() == 2 && parts.at(1).isEmpty()) plainForm = true;
        if (parts.size() > 2) alternatives = true;
    }
    EXPECT_TRUE(plainForm);
    EXPECT_TRUE(alternatives);

    const QStringList steps = rules(4);
    EXPECT_GE(steps.size(), 4);
    for (const QString& text : steps) {
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 4) << text.toStdString();
        bool numeric = false;
        lines.at(0).toDouble(&numeric);
        EXPECT_TRUE(numeric);
        lines.at(2).toDouble(&numeric);
        EXPECT_TRUE(numeric);
        EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from deb where id=?"), {lines.at(3).toInt()}), 1);
    }
    EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from hsxx where zmid not in (select id from deb)")), 0);
}

TEST_F(DemoData, BillLibraryFollowsItsRules) {
    EXPECT_EQ(billlibraryversion(*qdk), QStringLiteral("V5.0"));
    EXPECT_EQ(column(*qdk, QStringLiteral("select mc from qdxx where id=1")), QStringList{kQuota});
    EXPECT_GE(count(*qdk, QStringLiteral("select count(*) from qdxm")), 60);
    QSet<QString> appendices;
    for (auto rs = qdk->query(QStringLiteral("select * from qdxm")); !rs.eof(); rs.moveNext()) {
        const QString bh = rs.text(QStringLiteral("bh"));
        const qint64 xmid = rs.field(QStringLiteral("xmid")).toLongLong();
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^01\\d{7}$")).match(bh).hasMatch()) << bh.toStdString();
        appendices.insert(bh.left(4));
        EXPECT_FALSE(rs.text(QStringLiteral("RULE")).isEmpty()) << bh.toStdString();
        EXPECT_GT(count(*qdk, QStringLiteral("select count(*) from gznr where xmid=%1").arg(xmid)), 0);
        EXPECT_GT(count(*qdk, QStringLiteral("select count(*) from tzxm where xmid=%1").arg(xmid)), 0);
        const int guided = count(*qdk, QStringLiteral("select count(*) from DYB_1 where zyid=%1").arg(xmid));
        const bool rateItem = count(*qdk, QStringLiteral("select count(*) from billcode where xmid=%1").arg(xmid)) > 0;
        if (!rateItem) {
            EXPECT_GE(guided, 1) << bh.toStdString();
            EXPECT_LE(guided, 4) << bh.toStdString();
        }
    }
    EXPECT_EQ(appendices.size(), 10);
    EXPECT_EQ(count(*qdk, QStringLiteral("select count(*) from tzxm where tzid not in (select tzid from tzzb)")), 0);
    EXPECT_EQ(count(*qdk, QStringLiteral("select count(*) from qdxm where zjid not in (select ID from qdzj)")), 0);
    EXPECT_EQ(count(*qdk, QStringLiteral("select count(*) - count(distinct ORD) from qdzj")), 0);
    EXPECT_EQ(count(*qdk, QStringLiteral("select count(*) from gznr where nrid not in (select nrid from zyxm2)")), 0);
    EXPECT_GT(count(*qdk, QStringLiteral("select count(*) from zyxm2 where nrid=0")), 0);
    // Every guided quota is in the quota library.
    const QStringList quotas = column(*dde, QStringLiteral("select deh from deb"));
    for (const QString& deh : column(*qdk, QStringLiteral("select deh from DYB_1")))
        EXPECT_TRUE(quotas.contains(deh)) << deh.toStdString();
    // 安全文明施工 carries a braced rate formula.
    EXPECT_EQ(column(*qdk, QStringLiteral("select b.GCLCODE from billcode b join qdxm q on q.xmid=b.xmid"
                                          " where q.bh='011707001'")),
              QStringList{QStringLiteral("{zjf*0.02}")});
}

TEST_F(DemoData, MainMaterialAndEquipmentLibraries) {
    auto zck = openBuilt(QStringLiteral("主材文件/演示主材库.zck"));
    EXPECT_GE(count(*zck, QStringLiteral("select count(*) from zcb")), 40);
    EXPECT_EQ(count(*zck, QStringLiteral("select count(*) - count(distinct btm) from zcsyb")), 0);
    EXPECT_EQ(count(*zck, QStringLiteral("select count(*) from zcb where sybid not in (select sybid from zcsyb)")), 0);
    // The quotas' main materials are priced here.
    for (const QString& code : column(*dde, QStringLiteral("select cjid from cjb where cjlb=5")))
        EXPECT_EQ(count(*zck, QStringLiteral("select count(*) from zcb where bm='%1' and dj>0").arg(code)), 1)
            << code.toStdString();
    auto eq = openBuilt(QStringLiteral("设备库/演示设备库.bwsbk"));
    EXPECT_GE(count(*eq, QStringLiteral("select count(*) from TBLEQUIPMENTLIST")), 20);
    EXPECT_EQ(count(*eq, QStringLiteral("select count(*) from TBLEQUIPMENTCATALOG where length(Layer) not in (3, 6)")), 0);
    EXPECT_EQ(count(*eq, QStringLiteral("select count(*) - count(distinct Name) from TBLEQUIPMENTCATALOG")), 0);
    EXPECT_EQ(count(*eq, QStringLiteral("select count(*) from TBLEQUIPMENTLIST where Category not in"
                                        " (select ID from TBLEQUIPMENTCATALOG where length(Layer)=6)")), 0);
}

TEST_F(DemoData, RegionFile) {
    auto sys = openBuilt(QStringLiteral("gdsd.sys"));
    const QStringList keys = column(*sys, QStringLiteral("select mc from \"set\""));
    for (const char* k : {"定额库", "工程类别", "主材库", "保存编号", "浏览", "施工单位", "编制人", "XP", "计价方式", "地区",
                          "报表方案"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(k))) << k;
    auto value = [&](const char* k) {
        return sys->scalar(QStringLiteral("select \"set\" from \"set\" where mc=?"), {QString::fromUtf8(k)}).toString();
    };
    EXPECT_EQ(value("定额库"), kQuota);
    EXPECT_EQ(value("主材库"), QStringLiteral("演示主材库"));
    EXPECT_EQ(value("保存编号"), QStringLiteral("1"));
    EXPECT_EQ(value("XP"), QStringLiteral("0"));
    EXPECT_EQ(count(*sys, QStringLiteral("select count(*) from filelist")), 0);
    // The demo library offers the demo project list, with the bill template.
    EXPECT_EQ(column(*sys, QStringLiteral("select path from xmfile where dek='演示建筑装饰定额'")),
              QStringList{QStringLiteral("演示建筑工程目录")});
    EXPECT_EQ(column(*sys, QStringLiteral("select lb || ';' || fy from FYFILE where mc='演示建筑工程目录'")),
              QStringList{QStringLiteral(";演示清单计价")});
    for (const QString& list : column(*sys, QStringLiteral("select path from xmfile")))
        EXPECT_TRUE(QFileInfo::exists(built(QStringLiteral("项目文件/") + list + QStringLiteral(".dl"))))
            << list.toStdString();
    EXPECT_EQ(column(*sys, QStringLiteral("select file from filegl where dek='演示建筑装饰定额' and jjlb=1")),
              (QStringList{QStringLiteral("演示清单计价"), QStringLiteral("演示定额预算"), QStringLiteral("演示送电线路")}));
    // The building templates' classes, and the power library's substation
    // templates, whose row gives the capacity and voltage choices.
    EXPECT_EQ(column(*sys, QStringLiteral("select distinct gclb from filegl where jjlb=1")),
              (QStringList{QStringLiteral("一类|二类|三类"), QStringLiteral("35kV|110kV|220kV|500kV")}));
    for (const QString& t : column(*sys, QStringLiteral("select file from filegl where jjlb=1")))
        EXPECT_TRUE(QFileInfo::exists(built(QStringLiteral("模板文件/") + t + QStringLiteral(".vxqd")))) << t.toStdString();
    // The budget template a budget file of a bill project takes.
    EXPECT_EQ(column(*sys, QStringLiteral("select file from filegl where dek='演示建筑装饰定额' and jjlb=3")),
              QStringList{QStringLiteral("演示定额预算")});
    EXPECT_TRUE(QFileInfo::exists(built(QStringLiteral("模板文件/演示定额预算.jrys"))));
    const QStringList names = column(*sys, QStringLiteral("select syid from dqmc"));
    for (const QString& bh : column(*qdk, QStringLiteral("select bh from qdxm"))) {
        EXPECT_TRUE(names.contains(bh.left(4))) << bh.toStdString();
        EXPECT_TRUE(names.contains(bh.left(6))) << bh.toStdString();
    }
}

// The project list: an outline over levels 1 to 4 whose codes are chapters
// of the bill library and whose fee numbers are fee files of the template.
TEST_F(DemoData, ProjectListOutlinesABuilding) {
    auto list = openBuilt(QStringLiteral("项目文件/演示建筑工程目录.dl"));
    auto sys = openBuilt(QStringLiteral("gdsd.sys"));
    auto project = openBuilt(QStringLiteral("模板文件/演示清单计价.vxqd"));
    EXPECT_EQ(column(*list, QStringLiteral("select distinct noid from gcgl order by noid")),
              (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(count(*list, QStringLiteral("select count(*) from gcgl where noid=1")), 1);
    EXPECT_EQ(column(*list, QStringLiteral("select distinct gclb from gcgl")), QStringList{"0"});
    const QStringList names = column(*sys, QStringLiteral("select syid from dqmc"));
    for (const QString& code : column(*list, QStringLiteral("select dek from gcgl where noid>=3 and dek<>''")))
        EXPECT_TRUE(names.contains(code)) << code.toStdString();
    const QStringList fees = column(*project, QStringLiteral("select id from fylist"));
    for (const QString& fee : column(*list, QStringLiteral("select distinct file from gcgl where file<>'0'")))
        EXPECT_TRUE(fees.contains(fee)) << fee.toStdString();
    // Every node's parent is the last node a level above.
    int last[9] = {};
    for (auto rs = list->query(QStringLiteral("select id, noid, mc from gcgl order by id")); !rs.eof(); rs.moveNext()) {
        const int level = rs.field(1).toInt();
        EXPECT_TRUE(level == 1 || last[level - 1] > 0) << rs.field(2).toString().toStdString();
        EXPECT_TRUE(rs.field(2).toString().contains(QLatin1Char(' ')));  // "number name"
        last[level] = rs.field(0).toInt();
    }
}

TEST_F(DemoData, TemplatesNameTheseLibrariesAndTheFeeFileOfTheItems) {
    for (const char* t : {"模板文件/演示清单计价.vxqd", "模板文件/演示定额预算.vxqd"}) {
        auto project = openBuilt(QString::fromUtf8(t));
        EXPECT_EQ(project->scalar(QStringLiteral("select nr from xtxx where mc='定额库'")).toString(), kQuota) << t;
        EXPECT_EQ(project->scalar(QStringLiteral("select nr from xtxx where mc='清单库'")).toString(), kDemoBill) << t;
        EXPECT_EQ(project->scalar(QStringLiteral("select dek from gcgl where stid=3")).toString(), kQuota) << t;
        // deb.zj is a letter and the code of fee file 1.
        const QString fee = project->scalar(QStringLiteral("select zj from fylist where id=1 and glid=3")).toString();
        ASSERT_FALSE(fee.isEmpty()) << t;
        EXPECT_EQ(count(*dde, QStringLiteral("select count(*) from deb where substr(zj, 2)<>'%1' or length(zj)<>%2")
                                  .arg(fee).arg(fee.size() + 1)),
                  0)
            << t;
        // A quota of a chapter without a fee file of its own falls back on
        // the file coded -1, which has a program.
        const QString fallback =
            project->scalar(QStringLiteral("select id from fylist where zj='-1' and glid=3")).toString();
        ASSERT_FALSE(fallback.isEmpty()) << t;
        EXPECT_EQ(count(*project, QStringLiteral("select count(*) from fylist where zj='-1' and glid=3")), 1) << t;
        EXPECT_GT(count(*project, QStringLiteral("select count(*) from zjb where glid=3 and fy='%1'").arg(fallback)), 0)
            << t;
    }
}

// The material catalogue and the equipment catalogue carry what the
// data-maintenance window reads; the catalogue's codes, names and prices are
// those of the main-material library where they overlap.
TEST_F(DemoData, CataloguesCarryTheMaintenanceFields) {
    auto cat = openBuilt(QStringLiteral("主材文件/演示材料目录.bwclk"));
    auto zck = openBuilt(QStringLiteral("主材文件/演示主材库.zck"));
    for (const char* f : {"SortId", "Spec2", "Code", "Name", "SPEC1", "Unit", "MktPrice", "BgtPrice", "OrgPrice",
                          "Weight", "Type", "SubType", "Ullage", "Category"})
        EXPECT_TRUE(cat->hasColumn(QStringLiteral("tblMaterialList"), QString::fromUtf8(f))) << f;
    EXPECT_EQ(count(*cat, QStringLiteral("select count(*) from about")), 3);
    // Three levels, every material in a third-level node, SortId unique.
    EXPECT_EQ(count(*cat, QStringLiteral("select count(*) from tblMaterialCatalog where length(Layer) not in (3,6,9)")), 0);
    EXPECT_EQ(count(*cat, QStringLiteral("select count(*) from tblMaterialList where Category not in"
                                         " (select ID from tblMaterialCatalog where length(Layer)=9)")), 0);
    EXPECT_EQ(count(*cat, QStringLiteral("select count(*) - count(distinct SortId) from tblMaterialList")), 0);
    // Every transport class is one of the list's.
    EXPECT_EQ(count(*cat, QStringLiteral("select count(*) from tblMaterialList where SubType not in"
                                         " (select 材料类型 from tbl工程运距设置)")), 0);
    int shared = 0;
    for (auto rs = cat->query(QStringLiteral("select Code, Name, OrgPrice from tblMaterialList")); !rs.eof();
         rs.moveNext()) {
        auto z = zck->query(QStringLiteral("select mc, dj from zcb where bm=?"), {rs.field(0)});
        if (z.eof()) continue;
        ++shared;
        EXPECT_EQ(z.field(0).toString(), rs.field(1).toString());
        EXPECT_NEAR(z.field(1).toDouble(), rs.field(2).toDouble(), 0.005);
    }
    EXPECT_GE(shared, 30);

    auto eq = openBuilt(QStringLiteral("设备库/演示设备库.bwsbk"));
    for (const char* f : {"SortId", "Category", "MktPrice", "BgtPrice", "OrgPrice", "Weight", "TrafficPer"})
        EXPECT_TRUE(eq->hasColumn(QStringLiteral("TBLEQUIPMENTLIST"), QString::fromUtf8(f))) << f;
    EXPECT_EQ(count(*eq, QStringLiteral("select count(*) - count(distinct SortId) from TBLEQUIPMENTLIST")), 0);
    EXPECT_EQ(count(*eq, QStringLiteral("select count(*) from TBLEQUIPMENTLIST where TrafficPer <= 0 or MktPrice <> OrgPrice")), 0);
}
