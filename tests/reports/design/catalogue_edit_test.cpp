// Changes to the report catalogue: where a new report or folder goes and
// which code it gets, the refusals, a report's properties, and the designed
// definition stored into its row.
#include "reports/report_catalogue.h"

#include <QRegularExpression>

#include "libraries/library_tree.h"
#include "reports/engine/report.h"
#include "reports/report_services.h"
#include "reports/report_tree.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::reports;

namespace {

struct Catalogue : ::testing::Test {
    project::ProjectSession s{0};
    void SetUp() override {
        db::Database& db = test::newprojectdb(s);
        s.pricingmode = 2;
        // Codes go in as the texts a scheme carries; the column keeps numbers.
        const QVariantList rows[] = {
            {"01", "2", "清单报表", 2}, {"0101", "1", "分部分项", 2}, {"0102", "1", "措施项目", 2},
            {"0104", "1", "其他项目", 2}, {"02", "2", "满的", 2},   {"0299", "1", "第九十九", 2},
            {"03", "2", "深", 2},       {"0301", "2", "深2", 2},    {"030101", "2", "深3", 2},
            {"03010101", "2", "深4", 2}, {"01", "2", "特殊", 5},   {"0101", "1", "分部分项", 5},
        };
        for (const QVariantList& r : rows)
            db.execute(QStringLiteral("INSERT INTO bb (syid, lb, mc, jjlb, path, bb, note) VALUES (?,?,?,?,'','','')"), r);
    }
    static ReportNode node(const QString& text, int cls, bool folder = false) {
        return ReportNode{QStringLiteral("k0-%1").arg(cls), text, folder};
    }
    QStringList outline() {
        libraries::LibraryTree tree;
        loadbb(s, tree);
        return tree.outline();
    }
    QString codeof(const QString& name, int cls) {
        return codetext(s.projectdb->scalar(QStringLiteral("SELECT syid FROM bb WHERE mc=? AND jjlb=?"), {name, cls})
                            .toLongLong());
    }
};

TEST_F(Catalogue, NewEntriesTakeTheFirstFreeCodeOfTheirPlace) {
    struct Case {
        const char* selected;
        int cls;
        bool folder;
        NewEntry kind;
        const char* code;  // empty: refused with `message`
        QString message;
    };
    const Case cases[] = {
        // Beside a report: 0102 is taken, so not repeated.
        {"分部分项", 2, false, NewEntry::Report, "0103", {}},
        {"措施项目", 2, false, NewEntry::Report, "0103", {}},
        {"其他项目", 2, false, NewEntry::Report, "0105", {}},
        // Inside a folder: its code and its first free child.
        {"清单报表", 2, true, NewEntry::Report, "0103", {}},
        {"满的", 2, true, NewEntry::Report, "0201", {}},
        // A folder goes beside the selected node, folder or report.
        {"清单报表", 2, true, NewEntry::Folder, "04", {}},
        {"分部分项", 2, false, NewEntry::Folder, "0103", {}},
        // The class is the selected node's.
        {"分部分项", 5, false, NewEntry::Report, "0102", {}},
        // After 99 there is no code of that level.
        {"第九十九", 2, false, NewEntry::Report, "", kSiblingsFull},
        // Four levels at most.
        {"深4", 2, true, NewEntry::Report, "", kLevelFull},
        {"深3", 2, true, NewEntry::Report, "03010102", {}},
        // A place that is no row of the catalogue.
        {"没有", 2, false, NewEntry::Report, "", kChooseTheRightPlace},
        {"分部分项", 3, false, NewEntry::Report, "", kChooseTheRightPlace},
    };
    for (const Case& c : cases) {
        SetUp();
        test::prompts().clear();
        const CatalogueChange change =
            newcatalogueentry(*s.projectdb, node(QString::fromUtf8(c.selected), c.cls, c.folder), 2, c.kind,
                              QStringLiteral("新表"), QStringLiteral("x.vxbb"), QStringLiteral("备注"));
        const std::string at = std::string(c.selected) + " " + std::to_string(c.cls);
        if (*c.code) {
            ASSERT_TRUE(change.done) << at;
            EXPECT_EQ(codetext(change.code), QString::fromUtf8(c.code)) << at;
            EXPECT_EQ(codeof(QStringLiteral("新表"), c.cls), QString::fromUtf8(c.code)) << at;
            EXPECT_TRUE(test::prompts().texts().isEmpty()) << at;
        } else {
            EXPECT_FALSE(change.done) << at;
            EXPECT_EQ(test::prompts().texts(), QStringList{c.message}) << at;
            EXPECT_EQ(s.projectdb->scalar(QStringLiteral("SELECT count(*) FROM bb WHERE mc='新表'")).toInt(), 0) << at;
        }
    }
    test::prompts().clear();
    EXPECT_FALSE(newcatalogueentry(*s.projectdb, std::nullopt, 2, NewEntry::Report, QStringLiteral("新表"), {}, {}).done);
    EXPECT_EQ(test::prompts().texts(), QStringList{kChooseTheRightPlace});
}

// The tree shows the new entries where their codes put them, with the
// kind and class they were made with.
TEST_F(Catalogue, NewEntriesShowInTheTree) {
    ASSERT_TRUE(newcatalogueentry(*s.projectdb, node("清单报表", 2, true), 2, NewEntry::Report, "单位汇总",
                                  "汇总.vxbb", "备注一").done);
    ASSERT_TRUE(newcatalogueentry(*s.projectdb, node("单位汇总", 2), 2, NewEntry::Folder, "新夹", "", "").done);
    ASSERT_TRUE(newcatalogueentry(*s.projectdb, node("新夹", 2, true), 2, NewEntry::Report, "夹中表", "", "").done);
    const QStringList tree = outline();
    const qsizetype folder = tree.indexOf(QRegularExpression("^清单报表 .*"));
    ASSERT_GE(folder, 0) << tree.join('\n').toStdString();
    EXPECT_EQ(tree.mid(folder, 8).join('|').remove(QRegularExpression(" \\[k\\d+-2\\]")),
              "清单报表|  分部分项|  措施项目|  单位汇总|  其他项目|  新夹|    夹中表|满的");
    EXPECT_EQ(test::rowsof(*s.projectdb, "SELECT lb, path, note, bb FROM bb WHERE mc IN ('单位汇总', '新夹') ORDER BY syid"),
              (QStringList{"1|汇总.vxbb|备注一|", "2|||"}));
}

TEST_F(Catalogue, NamesAreUniqueWithinAClass) {
    test::prompts().clear();
    EXPECT_FALSE(newcatalogueentry(*s.projectdb, node("分部分项", 2), 2, NewEntry::Report, " 措施项目 ", "", "").done);
    EXPECT_FALSE(newcatalogueentry(*s.projectdb, node("分部分项", 2), 2, NewEntry::Report, "  ", "", "").done);
    EXPECT_EQ(test::prompts().texts(), (QStringList{"新建[措施项目],已经存在！", kNameNeeded}));
    // The same title in another class is another report.
    EXPECT_TRUE(newcatalogueentry(*s.projectdb, node("分部分项", 5), 2, NewEntry::Report, "措施项目", "", "").done);
}

TEST_F(Catalogue, PropertiesKeepTheDesignWhileTheTemplateStays) {
    db::Database& db = *s.projectdb;
    db.execute("UPDATE bb SET path='a.vxbb', bb='{designed}' WHERE mc='分部分项' AND jjlb=2");
    ASSERT_TRUE(setreportproperties(db, node("分部分项", 2), 3, "分部分项表", "a.vxbb", "改名").done);
    EXPECT_EQ(test::rowsof(db, "SELECT mc, path, bb, note, jjlb FROM bb WHERE syid=101 AND jjlb=2"),
              QStringList{"分部分项表|a.vxbb|{designed}|改名|2"});
    ASSERT_TRUE(setreportproperties(db, node("分部分项表", 2), 3, "分部分项表", "b.vxbb", "").done);
    EXPECT_EQ(test::rowsof(db, "SELECT mc, path, bb FROM bb WHERE syid=101 AND jjlb=2"),
              QStringList{"分部分项表|b.vxbb|"});
    // Another report's title is refused; the row stays.
    test::prompts().clear();
    EXPECT_FALSE(setreportproperties(db, node("分部分项表", 2), 3, "措施项目", "b.vxbb", "").done);
    EXPECT_EQ(test::prompts().texts(), QStringList{"[措施项目],已经存在！"});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM bb WHERE mc='分部分项表'").toInt(), 1);
    // The class-5 report of the old title was not touched.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM bb WHERE mc='分部分项' AND jjlb=5").toInt(), 1);
    EXPECT_FALSE(setreportproperties(db, node("没有", 2), 3, "x", "", "").done);
}

TEST_F(Catalogue, DesignIsStoredIntoTheSelectedRowAndLoadedBeforeTheTemplate) {
    db::Database& db = *s.projectdb;
    Report report;
    ReportTemplate t;
    t.title = QStringLiteral("措施项目");
    t.query = QStringLiteral("select mc as 名称 from tjb where bg=10");
    report.load(t);
    s.window.reportselected = node("措施项目", 2);
    ASSERT_TRUE(savedefinition(db, s.window.reportselected, report, "select mc as 名称 from tjb where bg=1"));
    Report again;
    ASSERT_TRUE(loadselecteddefinition(s, again));
    EXPECT_EQ(again.title(), "措施项目");
    EXPECT_EQ(again.query(), "select mc as 名称 from tjb where bg=1");
    // No row, no store; a folder or a report without template loads nothing.
    EXPECT_FALSE(savedefinition(db, node("没有", 2), report, {}));
    s.window.reportselected = node("清单报表", 2, true);
    EXPECT_FALSE(loadselecteddefinition(s, again));
    test::prompts().clear();
    s.window.reportselected = node("分部分项", 2);
    EXPECT_FALSE(loadselecteddefinition(s, again));
    EXPECT_EQ(test::prompts().texts(), QStringList{kNoReportFile});
}

}  // namespace
