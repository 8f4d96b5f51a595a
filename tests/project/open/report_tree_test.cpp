// The report side of opening: the report tree, the print band and report
// schemes.
#include "reports/report_tree.h"

#include <QDir>

#include "open_fixture.h"

using namespace gj;
using namespace gj::project;

namespace {

// Checks how a project's bb rows become the report tree, how the tab text becomes the print band,
// and how a scheme file replaces the bb rows. The fixture keeps the project database open for the
// whole test and report() adds one row per call, so a test first fills the table and then calls
// the reports function on it.
struct ReportTree : gj::test::OpenFixture {
    void SetUp() override {
        // The base fixture supplies s and path, so its SetUp has to come first.
        OpenFixture::SetUp();
        s->projectdb = std::make_unique<db::Database>();
        s->projectdb->open(path, db::OpenMode::ReadWrite);
    }
    // In the tree test lb and bb decide the image: lb 2 gives a folder, lb 1 with text in bb a
    // stored report, and lb 1 without text a template.
    void report(int jjlb, const QString& syid, const QString& mc, const QString& lb = QStringLiteral("1"),
                const QVariant& bb = {}) {
        s->projectdb->execute(
            QStringLiteral("INSERT INTO bb (mc, jjlb, syid, lb, bb) VALUES (?, ?, ?, ?, ?)"),
            {mc, jjlb, syid, lb, bb});
    }
};

}  // namespace

TEST_F(ReportTree, ShowsThePricingModeThenClassesFiveAndSixNestedByCode) {
    // Mode 2 selects the jjlb 2 rows, so the jjlb 1 row below stays out of the tree.
    s->pricingmode = 2;
    report(6, QStringLiteral("01"), QStringLiteral("用户报表"), QStringLiteral("2"));
    report(2, QStringLiteral("01"), QStringLiteral("投标报表"), QStringLiteral("2"));
    report(2, QStringLiteral("0101"), QStringLiteral("封面"), QStringLiteral("1"),
           QStringLiteral("定义文本"));
    report(2, QStringLiteral("0101010101"), QStringLiteral("第五层"));  // deeper than four levels
    report(1, QStringLiteral("01"), QStringLiteral("招标报表"));
    // A row without a name gets no node.
    report(2, QStringLiteral("0102"), QString());
    report(5, QStringLiteral("0101"), QStringLiteral("特殊报表"));  // its level-1 parent is the last one made
    libraries::LibraryTree tree;
    QStandardItem* selected = nullptr;
    reports::loadbb(*s, tree, &selected);
    // The first number in a key also counts rows that are not shown: codes 0101010101 and 0102 use
    // up 2 and 3, so the class 5 row becomes k4-5.
    EXPECT_EQ(tree.outline(),
              (QStringList{"投标报表 [k0-2]", "  封面 [k1-2]", "  特殊报表 [k4-5]", "用户报表 [k5-6]"}));
    EXPECT_EQ(tree.node(QStringLiteral("k0-2"))->data(libraries::ImageRole).toInt(),
              reports::kReportFolderImage);
    EXPECT_EQ(tree.node(QStringLiteral("k1-2"))->data(libraries::ImageRole).toInt(),
              reports::kReportStoredImage);
    EXPECT_EQ(tree.node(QStringLiteral("k4-5"))->data(libraries::ImageRole).toInt(),
              reports::kReportTemplateImage);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(), QStringLiteral("封面"));  // the second node
}

TEST_F(ReportTree, PrintBandFollowsTheUpperTabs) {
    // Two lists parted by a bar, each item ended by a backslash: the first name pairs with True,
    // the second with False.
    readtabstring(QStringLiteral("甲\\乙\\|True\\False\\"), s->tabvisible);
    const ToolStates t = reports::syncprintbar(*s);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0], (ToolState{QStringLiteral("0but"), QStringLiteral("print"), true, std::nullopt,
                               QStringLiteral("甲")}));
    EXPECT_EQ(t[1], (ToolState{QStringLiteral("1but"), QStringLiteral("print"), false, std::nullopt,
                               QStringLiteral("乙")}));
}

TEST_F(ReportTree, ASchemeReplacesTheReportsOnlyWhenItHasRows) {
    report(2, QStringLiteral("01"), QStringLiteral("原有"));
    const QString dir = gj::test::tempDir();
    auto scheme = [&](const QString& name, bool rows) {
        db::Database d;
        d.open(dir + "/" + name, db::OpenMode::Create);
        // This table lacks syid and lb and has a column of its own, so the import cannot rely on
        // equal column layouts.
        d.execute(QStringLiteral("CREATE TABLE bb (mc TEXT, jjlb INTEGER, path TEXT, unknown TEXT)"));
        if (rows) d.execute(QStringLiteral("INSERT INTO bb VALUES ('新报表', 2, 'a.vxbb', 'z')"));
        return dir + "/" + name;
    };
    auto titles = [&] {
        QStringList out;
        db::Recordset rs = s->projectdb->query(QStringLiteral("SELECT mc, path FROM bb"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.text(QStringLiteral("mc")) + "|" + rs.text(QStringLiteral("path"));
        return out;
    };
    EXPECT_FALSE(reports::importreportscheme(*s->projectdb, scheme(QStringLiteral("empty.vxfa"), false)));
    EXPECT_FALSE(reports::importreportscheme(*s->projectdb, dir + "/missing.vxfa"));
    QFile junk(dir + "/junk.vxfa");
    junk.open(QIODevice::WriteOnly);
    junk.write("not a database at all");
    // Closing flushes the text to disk before the import reads the file.
    junk.close();
    EXPECT_FALSE(reports::importreportscheme(*s->projectdb, dir + "/junk.vxfa"));
    // Checked after all three refusals; the path was never set, so nothing follows the bar.
    EXPECT_EQ(titles(), QStringList{"原有|"});
    EXPECT_TRUE(reports::importreportscheme(*s->projectdb, scheme(QStringLiteral("full.vxfa"), true)));
    EXPECT_EQ(titles(), QStringList{"新报表|a.vxbb"});
}
