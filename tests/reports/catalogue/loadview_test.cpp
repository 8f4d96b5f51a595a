// Loading a report of the catalogue into a viewer: which row and which
// template, what a missing or refused template does, the counters and tags.
#include <QDir>
#include <QFile>

#include "reports/command_hooks.h"
#include "reports/engine/report_template.h"
#include "reports/report_services.h"
#include "support/project_db.h"

using namespace gj;
using namespace gj::reports;

namespace {

// Loads reports from rows of the catalogue into one ProjectReport and checks the result, the
// pages, the messages and the shared counters. A test stores a row with row(), its template either
// in the row itself or as a file by templatefile(), and then calls loadview with a mode and a
// title; the selected node supplies the key where none is given. The report state and the command
// hooks outlast a test, so both are put back after each one. The list shown gets an entry each
// time the report is shown, viewer number first and page count second.
struct LoadView : ::testing::Test {
    project::ProjectSession s{0};
    ProjectReport report;
    QStringList shown;

    void SetUp() override {
        test::newprojectdb(s);
        s.pricingmode = 2;
        reportstate() = {};
        report.shown = [this](ProjectReport& r) { shown << QStringLiteral("%1 %2").arg(r.viewer).arg(r.pagecount()); };
        // The default selection for tests that pass no key. Its class 2 is the one most rows here
        // are stored under.
        select(QStringLiteral("k1-2"), QStringLiteral("清单"));
    }
    void TearDown() override {
        reportstate() = {};
        // A test may install a hook that refers to its own local variables, which no longer exist
        // when the next test runs.
        resetcommandhooks();
    }
    void select(const QString& key, const QString& text, bool folder = false) {
        s.window.reportselected = project::ProjectWindowState::ReportNode{key, text, folder};
    }
    // A template comes from path or from bb, and the one not given is stored as NULL. All rows
    // share one syid, so title and class are what tells them apart.
    void row(const QString& mc, int jjlb, const QVariant& path, const QVariant& bb = {}) {
        s.projectdb->execute(QStringLiteral("INSERT INTO bb (mc, jjlb, syid, lb, path, bb) VALUES (?, ?, '0101', '1', ?, ?)"),
                             {mc, jjlb, path, bb});
    }
    // A template of `pages` pages (rows of 25 cm, one to a page) in 报表文件.
    static QByteArray definition(int pages, const QString& title = QStringLiteral("清单")) {
        ReportTemplate t;
        t.title = title;
        t.fields = {{QStringLiteral("n"), FieldKind::Integer}};
        t.detail.rowheight = 25;
        t.detail.columns = {{QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("n"), 2, {}, HAlign::Left, true}};
        t.query = QStringLiteral("select 1 as n");
        // One record for each page: 3 pages give select 1 union all select 2 union all select 3.
        // The first is already in the query, hence the start at 1.
        for (int i = 1; i < pages; ++i) t.query += QStringLiteral(" union all select %1").arg(i + 1);
        return writetemplate(t);
    }
    static QString templatefile(const QString& name, const QByteArray& text) {
        QDir(test::programFolder()).mkpath(QStringLiteral("报表文件"));
        const QString path = test::programFolder() + QStringLiteral("/报表文件/") + name;
        QFile f(path);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and can only
        // stand in a void function. The file is closed, and so written out, when f goes out of
        // scope.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
};

}  // namespace

TEST_F(LoadView, AFolderOrNoSelectionLoadsNothingAndKeepsThePages) {
    row(QStringLiteral("清单"), 2, QVariant(), definition(2));
    ASSERT_EQ(loadview(s, report, 1, QStringLiteral("清单")), ViewLoad::Loaded);
    ASSERT_EQ(report.pagecount(), 2);
    select(QStringLiteral("k0-2"), QStringLiteral("投标报表"), true);
    // The title still names a report that could be loaded; the selected folder alone stops it.
    EXPECT_EQ(loadview(s, report, 1, QStringLiteral("清单")), ViewLoad::Nothing);
    s.window.reportselected.reset();
    EXPECT_EQ(loadselected(s, report, 1), ViewLoad::Nothing);
    EXPECT_EQ(report.pagecount(), 2);
    // Only the first load showed anything, so the two empty ones neither cleared the pages nor
    // showed them again.
    EXPECT_EQ(shown, QStringList{"1 2"});
}

TEST_F(LoadView, TheKeyIsTheSelectedNodesWhenEmptyAndItsClassChoosesTheRow) {
    row(QStringLiteral("清单"), 2, QVariant(), definition(1, QStringLiteral("投标")));
    row(QStringLiteral("清单"), 3, QVariant(), definition(1, QStringLiteral("标底")));
    row(QStringLiteral("封面"), 5, QVariant(), definition(1, QStringLiteral("特殊")));
    QString key;
    ASSERT_EQ(loadview(s, report, 1, QStringLiteral("清单"), key), ViewLoad::Loaded);
    // The key is passed in and out: left empty, it comes back as that of the selected node.
    EXPECT_EQ(key, QStringLiteral("k1-2"));
    EXPECT_EQ(report.title(), QStringLiteral("投标"));
    // A key that is given goes before the selection: the node is still k1-2, yet the row of class
    // 3 is loaded.
    key = QStringLiteral("k7-3");
    loadview(s, report, 0, QStringLiteral("清单"), key);
    EXPECT_EQ(report.title(), QStringLiteral("标底"));
    // Not in the key's class: class 5.
    EXPECT_EQ(loadview(s, report, 1, QStringLiteral("封面")), ViewLoad::Loaded);
    EXPECT_EQ(report.title(), QStringLiteral("特殊"));
    // In neither: nothing loaded, nothing said, in every mode; the viewer stops.
    for (int mode : {0, 1, 3}) {
        EXPECT_EQ(loadview(s, report, mode, QStringLiteral("没有")), ViewLoad::Nothing) << mode;
        // Unlike a selected folder, which keeps the pages, a title found in no row empties the
        // viewer.
        EXPECT_EQ(report.pagecount(), 0);
        EXPECT_TRUE(report.savable);
    }
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    EXPECT_EQ(keyclass(QStringLiteral("k12-5")), 5);
    // Without a dash there is no class, and the result is 0.
    EXPECT_EQ(keyclass(QStringLiteral("k12")), 0);
}

TEST_F(LoadView, AStoredDefinitionLongerThanTenCharactersGoesBeforeTheFile) {
    templatefile(QStringLiteral("清单.vxbb"), definition(1, QStringLiteral("文件")));
    // Both sources are there and carry different titles, so the report's title tells which one was
    // used.
    row(QStringLiteral("清单"), 2, QStringLiteral("清单.vxbb"), definition(1, QStringLiteral("内存")));
    loadview(s, report, 1, QStringLiteral("清单"));
    EXPECT_EQ(report.title(), QStringLiteral("内存"));
    // A definition stored in the row has no file, so no path is kept from it.
    EXPECT_TRUE(report.templatepath.isEmpty());
    s.projectdb->execute(QStringLiteral("UPDATE bb SET bb = '0123456789'"));  // exactly ten: not used
    loadview(s, report, 1, QStringLiteral("清单"));
    EXPECT_EQ(report.title(), QStringLiteral("文件"));
    EXPECT_EQ(report.templatepath, test::programFolder() + QStringLiteral("/报表文件/清单.vxbb"));
}

TEST_F(LoadView, TemplatePathsFallBackToTheNextRowAndToThisMachinesReportFolder) {
    const QString file = templatefile(QStringLiteral("汇总.vxbb"), definition(1, QStringLiteral("汇总")));
    // A path from elsewhere counts by what follows the report folder: D:\old\报表文件\汇总.vxbb finds
    // 汇总.vxbb in this machine's folder. A path that climbs out with .. is not followed and ends as
    // NoTemplate, the same as a missing file.
    struct Case {
        const char* label;
        QVariant first, second;
        ViewLoad result;
    };
    const Case cases[] = {
        {"a path of this machine", file, QVariant(), ViewLoad::Loaded},
        {"another machine's path", QStringLiteral("D:\\old\\报表文件\\汇总.vxbb"), QVariant(), ViewLoad::Loaded},
        {"relative, in the folder", QStringLiteral("报表文件\\汇总.vxbb"), QVariant(), ViewLoad::Loaded},
        {"a plain name", QStringLiteral("汇总.vxbb"), QVariant(), ViewLoad::Loaded},
        {"empty, the next row's", QStringLiteral(""), QStringLiteral("汇总.vxbb"), ViewLoad::Loaded},
        {"leaving the folder", QStringLiteral("报表文件/../../汇总.vxbb"), QVariant(), ViewLoad::NoTemplate},
        {"relative elsewhere", QStringLiteral("../汇总.vxbb"), QVariant(), ViewLoad::NoTemplate},
        {"missing", QStringLiteral("D:\\old\\报表文件\\没有.vxbb"), QVariant(), ViewLoad::NoTemplate},
    };
    for (const Case& c : cases) {
        s.projectdb->execute(QStringLiteral("DELETE FROM bb"));
        row(QStringLiteral("清单"), 2, c.first);
        // The same title and class as the first row, so it is the next match when the first has an
        // empty path.
        if (c.second.isValid()) row(QStringLiteral("清单"), 2, c.second);
        EXPECT_EQ(loadview(s, report, 0, QStringLiteral("清单")), c.result) << c.label;
        if (c.result == ViewLoad::Loaded) {
            // However the path was written, the report has to hold the full path of the file on
            // this machine.
            EXPECT_EQ(report.templatepath, file) << c.label;
        }
    }
}

TEST_F(LoadView, AMissingTemplateIsToldOnlyInModeOneWhichThenOpensTheProperties) {
    row(QStringLiteral("清单"), 2, QStringLiteral("没有.vxbb"));
    QStringList opened;
    // Stands in for the properties window and notes the caption it would be opened with.
    commandhooks().frmnew = [&](project::ProjectSession&, const QString& caption) { opened << caption; };
    EXPECT_EQ(loadview(s, report, 0, QStringLiteral("清单")), ViewLoad::NoTemplate);
    EXPECT_TRUE(report.savable);
    EXPECT_EQ(loadview(s, report, 3, QStringLiteral("清单")), ViewLoad::NoTemplate);
    // Modes 0 and 3 only return the result, so a run without a user is not held up by a message.
    EXPECT_TRUE(test::prompts().texts().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(loadview(s, report, 1, QStringLiteral("清单")), ViewLoad::NoTemplate);
    ASSERT_EQ(test::prompts().shown().size(), 1);
    EXPECT_EQ(test::prompts().shown()[0].text, kNoReportFile);
    EXPECT_EQ(test::prompts().shown()[0].style, ui::Style::Information);
    // Mode 1 clears savable, whereas it was still set after the same failure in mode 0.
    EXPECT_FALSE(report.savable);
    EXPECT_EQ(opened, QStringList{"报表属性"});
}

TEST_F(LoadView, ARefusedTemplateIsToldByNameAndLoadsNothing) {
    // Readable JSON with the right format and version, but detail is a number where the template
    // needs an object, so the refusal comes from the content.
    templatefile(QStringLiteral("坏.vxbb"), "{\"format\": \"gujia-report\", \"version\": 1, \"detail\": 7}");
    row(QStringLiteral("清单"), 2, QStringLiteral("坏.vxbb"));
    // Longer than ten characters, so it is taken as the stored definition and then refused for not
    // being in the template format.
    row(QStringLiteral("内嵌"), 2, QVariant(), QStringLiteral("<?xml version=\"1.0\"?><Report/>"));
    EXPECT_EQ(loadview(s, report, 0, QStringLiteral("清单")), ViewLoad::Refused);
    // The reason is kept in the report in mode 0 as well, where no message is shown.
    EXPECT_TRUE(report.error.contains(QStringLiteral("坏.vxbb")));
    EXPECT_TRUE(test::prompts().texts().isEmpty());  // a batch lists it instead
    EXPECT_EQ(loadview(s, report, 1, QStringLiteral("清单")), ViewLoad::Refused);
    EXPECT_EQ(loadview(s, report, 1, QStringLiteral("内嵌")), ViewLoad::Refused);
    ASSERT_EQ(test::prompts().texts().size(), 2);
    EXPECT_TRUE(test::prompts().texts()[0].contains(QStringLiteral("坏.vxbb")));
    // A stored definition has no file name, so the message names the report by its title.
    EXPECT_TRUE(test::prompts().texts()[1].contains(QStringLiteral("内嵌")));
    EXPECT_FALSE(report.isloaded());
    EXPECT_EQ(report.pagecount(), 0);
}

TEST_F(LoadView, PagesAreNumberedOnAcrossLoadsAndEveryLoadResetsTheTags) {
    // The different page counts make a wrong start visible: 4, 2 and 5 pages start at 1, 1+4=5 and
    // 5+2=7, and leave the counter at 7+5=12.
    for (auto [name, pages] : {std::pair{"甲", 4}, {"乙", 2}, {"丙", 5}}) row(QString::fromUtf8(name), 2, QVariant(), definition(pages));
    QList<int> firstpages;
    for (const char* name : {"甲", "乙", "丙"}) {
        // Read before the load, when the counter still holds the number the next report's first
        // page will get.
        firstpages << reportstate().pagecounter;
        // Tag and path are given stale values before each load, so the checks below show that the
        // load itself resets them.
        report.viewertag = QStringLiteral("3");
        report.templatepath = QStringLiteral("旧");
        ASSERT_EQ(loadview(s, report, 0, QString::fromUtf8(name)), ViewLoad::Loaded) << name;
        EXPECT_EQ(report.viewertag, QStringLiteral("1"));
        EXPECT_TRUE(report.templatepath.isEmpty());
    }
    EXPECT_EQ(firstpages, (QList<int>{1, 5, 7}));
    EXPECT_EQ(reportstate().pagecounter, 12);
}

TEST_F(LoadView, OnlyThePreviewKeepsTheItemItsReportIsFilteredOn) {
    row(QStringLiteral("清单"), 2, QVariant(), definition(1));
    for (int mode : {0, 1, 3}) {
        // Set again on each pass, because modes 0 and 1 clear it to 0 and mode 3 would then have
        // nothing to keep.
        reportstate().reportitemid = 42;
        loadview(s, report, mode, QStringLiteral("清单"));
        EXPECT_EQ(reportstate().reportitemid, mode == 3 ? 42 : 0) << mode;
        // Modes 0 and 1 share viewer 1; the preview, mode 3, has a viewer of its own.
        EXPECT_EQ(report.viewer, mode == 3 ? 3 : 1);
    }
    EXPECT_EQ(shown, (QStringList{"1 1", "1 1", "3 1"}));
}
