// The bid information dialog driven as a person does: what it shows, what
// 生成标书 stores and when it stops, the three files and the folder opened,
// and 关闭 that stores nothing.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include "../../conversions/forms/gallery.h"
#include "../bidxml/bid_fixture.h"
#include "exchange/bidxml/bid_export.h"
#include "exchange/bidxml/bid_fields.h"
#include "exchange/command_hooks.h"
#include "exchange/forms/frmdcgdbs.h"
#include "project/window_slots.h"
#include "support/folder_opener.h"
#include "support/modal_dialog.h"

namespace gj::test {
namespace {

using exchange::XmlElement;

class BidDialog : public BidFixture {
protected:
    FolderOpener opener;

    void SetUp() override {
        BidFixture::SetUp();
        s->projectpath = QStringLiteral("/p/教学楼.vxqd");
    }
    void TearDown() override {
        exchange::resetcommandhooks();
        BidFixture::TearDown();
    }
    QStringList stored() {
        return rowsof(d(), QStringLiteral("SELECT syid, id, bl, nr FROM gcxx ORDER BY stid"));
    }
    // Fills every box the way a bidder would.
    static void fill(exchange::Frmdcgdbs& w) {
        const char* texts[] = {"1.0", "GD-2024-01", "教学楼", "某学校", "某学校", "某咨询", "735.86", "180", "10",
                               "合格", "张工", "某建设公司"};
        for (int i = 0; i < 12; ++i) w.text1(i)->setText(QString::fromUtf8(texts[i]));
        w.combo1(0)->setCurrentText(QStringLiteral("二类"));
        w.combo1(1)->setCurrentText(QStringLiteral("电汇"));
    }
};

TEST_F(BidDialog, ShowsTheFieldsInTheirPlacesAndTheProjectsValues) {
    exchange::Frmdcgdbs w(*s, programFolder());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("导出广东省电子评标文件(XML)"));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_GE(w.width(), 585);
    EXPECT_GE(w.height(), 362);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.command1()->text(), QStringLiteral("生成标书(&N)"));
    EXPECT_EQ(w.command2()->text(), QStringLiteral("关闭(&C)"));
    // Each control with its label, tag and first text.
    for (const exchange::BidField& f : exchange::bidfields()) {
        QWidget* input = w.findChild<QWidget*>(f.control);
        ASSERT_NE(input, nullptr) << f.control.toStdString();
        EXPECT_EQ(input->property("Tag").toString(), f.tag);
        const QList<QLabel*> labels = w.findChildren<QLabel*>();
        const auto label = std::find_if(labels.begin(), labels.end(), [input](QLabel* l) { return l->buddy() == input; });
        ASSERT_NE(label, labels.end());
        EXPECT_EQ((*label)->text(), f.label);
    }
    // A project without bid fields: the version text, 一类, 合格, 现金 and
    // empty boxes.
    w.load();
    EXPECT_EQ(w.text1(0)->text(), QStringLiteral("广东省建设工程造价文件数据交换标准化规定1.0"));
    EXPECT_EQ(w.text1(9)->text(), QStringLiteral("合格"));
    EXPECT_EQ(w.text1(1)->text(), QString());
    EXPECT_EQ(w.text1(6)->text(), QString());
    EXPECT_EQ(w.combo1(0)->currentText(), QStringLiteral("一类"));
    EXPECT_EQ(w.combo1(1)->currentText(), QStringLiteral("现金"));
    QStringList choices;
    for (int i = 0; i < w.combo1(1)->count(); ++i) choices << w.combo1(1)->itemText(i);
    EXPECT_EQ(choices, (QStringList{"现金", "支票", "电汇", "汇票"}));

    // Stored values, keys in any case; the bid total from the project's root.
    d().execute(QStringLiteral("INSERT INTO gcxx (syid, id, bl, nr) VALUES ('0104', 1, 'TBR', '某建设公司'), "
                               "('0107', 2, 'suretykind', '汇票'), ('0107', 3, 'Total', '1'), ('0101', 5, 'dqlb', '三类')"));
    struct Root {
        double zj;
        const char* shown;
    };
    for (const Root& r : {Root{7358.6 * 10000, "7358.6"}, Root{5000, "0.5"}, Root{123456.789, "12.3456789"}}) {
        // The unit priced, the project row not summed yet.
        d().execute(QStringLiteral("DELETE FROM gcgl"));
        node(1, QStringLiteral("001"), QStringLiteral("工程"), 0);
        node(2, QStringLiteral("001001"), QStringLiteral("单位"), r.zj, QStringLiteral("工程量清单计价"));
        exchange::Frmdcgdbs v(*s, programFolder());
        v.load();
        EXPECT_EQ(v.text1(6)->text(), QString::fromLatin1(r.shown));
        EXPECT_EQ(v.text1(11)->text(), QStringLiteral("某建设公司"));
        EXPECT_EQ(v.combo1(0)->currentText(), QStringLiteral("三类"));
        EXPECT_EQ(v.combo1(1)->currentText(), QStringLiteral("汇票"));
    }
    picture(&w, QStringLiteral("frmdcgdbs"));
}

TEST_F(BidDialog, GenerateStoresInControlOrderAndStopsAtAnEmptyBox) {
    d().execute(QStringLiteral("INSERT INTO gcxx (syid, id, bl, nr) VALUES ('0109', 1, 'bz', '备注'), "
                               "('0101', 2, 'YSMC', '旧名称')"));
    exchange::Frmdcgdbs w(*s, programFolder());
    w.load();
    // At once: the version text is stored, the empty project number stops it.
    w.command1()->click();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("信息填写不完整!")});
    // The keyboard waits in the box that stopped it.
    EXPECT_EQ(w.focusWidget(), w.text1(1));
    EXPECT_EQ(stored(), (QStringList{"0109|1|bz|备注", "0101|2|YSMC|旧名称",
                                     "0109|2|ConstructVersion|广东省建设工程造价文件数据交换标准化规定1.0"}));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QDir(programFolder() + QStringLiteral("/导出格式")).exists());

    // A bid total that is no number is refused by its box's name.
    prompts().clear();
    fill(w);
    w.text1(6)->setText(QStringLiteral("七百万"));
    w.command1()->click();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("[投标总价(万元)]必须填写数字!")});
    EXPECT_EQ(w.focusWidget(), w.text1(6));
    // The boxes before it were stored, it was not.
    EXPECT_TRUE(stored().contains(QStringLiteral("0109|6|BZDW|某咨询")));
    EXPECT_TRUE(stored().contains(QStringLiteral("0101|2|YSMC|教学楼")));
    EXPECT_FALSE(stored().join(' ').contains(QStringLiteral("Total")));

    // 投标人 is checked after 项目经理, the combos last.
    prompts().clear();
    fill(w);
    w.text1(11)->clear();
    w.combo1(1)->setCurrentText(QString());
    w.command1()->click();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("信息填写不完整!")});
    EXPECT_EQ(w.focusWidget(), w.text1(11));
    EXPECT_FALSE(stored().join(' ').contains(QStringLiteral("tbr")));
    EXPECT_TRUE(stored().join(' ').contains(QStringLiteral("ProjectManager|张工")));
}

TEST_F(BidDialog, GenerateWritesTheFilesTellsAndOpensTheFolder) {
    onetree();
    d().execute(QStringLiteral("INSERT INTO gcxx (syid, id, bl, nr) VALUES ('0109', 1, 'bz', '备注'), "
                               "('0101', 7, 'ysmc', '旧名称')"));
    exchange::Frmdcgdbs w(*s, programFolder());
    w.load();
    fill(w);
    w.command1()->click();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("电子评标文件[教学楼.xml]已成功生成!")});
    const QString folder = programFolder() + QStringLiteral("/导出格式");
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(folder));
    // Existing keys keep their rows; missing ones follow in control order
    // with the next ids of section 0109.
    const QStringList rows = stored();
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[1], QStringLiteral("0101|7|ysmc|教学楼"));
    EXPECT_EQ(rows[2], QStringLiteral("0109|2|ConstructVersion|1.0"));
    EXPECT_EQ(rows[3], QStringLiteral("0109|3|ysbh|GD-2024-01"));
    EXPECT_EQ(rows[12], QStringLiteral("0109|12|tbr|某建设公司"));
    EXPECT_EQ(rows[13], QStringLiteral("0109|13|dqlb|二类"));
    EXPECT_EQ(rows[14], QStringLiteral("0109|14|SuretyKind|电汇"));
    const XmlElement root = readxml(readbytes(folder + QStringLiteral("/教学楼.xml")));
    EXPECT_EQ(root.value(QStringLiteral("Name")), QStringLiteral("教学楼"));
    EXPECT_EQ(root.value(QStringLiteral("AreaKind")), QStringLiteral("2"));
    const XmlElement& tender = *std::next(root.children.begin());
    EXPECT_EQ(tender.value(QStringLiteral("Total")), QStringLiteral("735.86"));
    EXPECT_EQ(tender.value(QStringLiteral("SuretyKind")), QStringLiteral("2"));
    for (const QString& name : {QStringLiteral("教学楼_BQItemPriceAnalysis.xml"),
                                QStringLiteral("教学楼_BQNormItemPriceAnalysis.xml")})
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name)) << name.toStdString();

    // The dialog stays; generating again stores and writes again.
    prompts().clear();
    w.text1(2)->setText(QStringLiteral("教学楼二期"));
    w.command1()->click();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("电子评标文件[教学楼.xml]已成功生成!")});
    EXPECT_EQ(stored().size(), 15);
    EXPECT_EQ(readxml(readbytes(folder + QStringLiteral("/教学楼.xml"))).value(QStringLiteral("Name")),
              QStringLiteral("教学楼二期"));

    // A failed export is told, and no folder is opened.
    prompts().clear();
    node(9, QStringLiteral("001002"), QStringLiteral("二级单位"), 5, QStringLiteral("工程量清单计价"));
    w.command1()->click();
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts()[0].startsWith(QStringLiteral("电子评标文件未能生成：")));
    EXPECT_TRUE(prompts().texts()[0].contains(QStringLiteral("[二级单位]")));
    EXPECT_EQ(opener.opened.size(), 2);
}

// 生成标书 on a dialog never filled from the project (no load) still
// brings the figures up to date first: the project row, not yet summed,
// carries its unit's total. A project whose units have no total is refused,
// not "generated" without a unit.
TEST_F(BidDialog, GenerateBringsTheFiguresUpToDateAndRefusesAProjectWithoutAPricedUnit) {
    node(1, QStringLiteral("001"), QStringLiteral("工程"), 0);
    node(2, QStringLiteral("001001"), QStringLiteral("单项"), 0);
    node(3, QStringLiteral("001001001"), QStringLiteral("单位"), 1000, QStringLiteral("工程量清单计价"));
    const QString file = programFolder() + QStringLiteral("/导出格式/教学楼.xml");
    {
        exchange::Frmdcgdbs w(*s, programFolder());
        fill(w);
        w.command1()->click();
        EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("电子评标文件[教学楼.xml]已成功生成!")});
        const XmlElement root = readxml(readbytes(file));
        const auto projects = childrennamed(root, QStringLiteral("ProjectList"));
        ASSERT_EQ(projects.size(), 1u);
        EXPECT_EQ(projects[0]->value(QStringLiteral("Total")), QStringLiteral("1000"));
    }
    prompts().clear();
    QFile::remove(file);
    d().execute(QStringLiteral("UPDATE gcgl SET zj = 0"));
    exchange::Frmdcgdbs w(*s, programFolder());
    fill(w);
    w.command1()->click();
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("电子评标文件未能生成：") + exchange::kNoPricedUnit});
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST_F(BidDialog, TheMenuCommandOpensItAndCloseStoresNothing) {
    auto r = project::windowslots().takeslot(programFolder() + QStringLiteral("/~$教学楼.vxqd"));
    ASSERT_TRUE(r.ok());
    r.session->projectdb = std::move(s->projectdb);
    db::Database& db = *r.session->projectdb;
    exchange::installbiddialog(programFolder());
    ASSERT_TRUE(exchange::commandhooks().frmdcgdbs);
    const bool seen =
        whenmodal<exchange::Frmdcgdbs>([] { exchange::commandhooks().frmdcgdbs(); }, [](exchange::Frmdcgdbs* w) {
            EXPECT_EQ(w->text1(0)->text(), QStringLiteral("广东省建设工程造价文件数据交换标准化规定1.0"));
            w->text1(1)->setText(QStringLiteral("不保存"));
            w->command2()->click();
        });
    EXPECT_TRUE(seen);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM gcxx")).toInt(), 0);
    project::windowslots().closeprojectwindow();
}

}  // namespace
}  // namespace gj::test

