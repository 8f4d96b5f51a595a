// The report bar over a project of three units: batch printing and
// exporting of the ticked reports, deleting a report, schemes, the
// toggles, item pages and the dialogs it opens.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "exchange/scripts/workbook_merge.h"
#include "reports/command_hooks.h"
#include "reports/engine/xlsx_cells.h"
#include "reports/engine/report_template.h"
#include "reports/report_bar.h"
#include "reports/report_services.h"
#include "support/project_db.h"

using namespace gj;
using namespace gj::reports;

namespace {

// The window as the bar sees it, recording what the bar asks of it.
struct Recorder : ReportBarPort {
    // Not owned; SetUp points it at the fixture's session. The removal and print records read it.
    project::ProjectSession* session = nullptr;
    QList<ReportBarNode> nodes;
    QString selectedkey;
    // The reply to every question until a test changes it.
    bool answer = true;
    QStringList asked, told, informed, opened, printed, calls;
    // Empty stands for a cancelled dialog.
    QString chosen;  // the file a dialog gives
    QStringList dialogs;

    QList<ReportBarNode> reportnodes() override { return nodes; }
    std::optional<ReportBarNode> selectedreport() override {
        for (const ReportBarNode& n : nodes)
            if (n.key == selectedkey) return n;
        return std::nullopt;
    }
    void setreportchecked(const QString& key, bool checked) override {
        for (ReportBarNode& n : nodes)
            if (n.key == key) n.checked = checked;
    }
    // Selection passes to the node that moves into the removed place: taking k2-2 out of four
    // nodes puts k3-2 at index 2. Removing the last node leaves an empty key, which matches no
    // node. The loop stops at once because the list has changed under its index.
    void removereportnode(const QString& key) override {
        for (qsizetype i = 0; i < nodes.size(); ++i)
            if (nodes[i].key == key) {
                nodes.removeAt(i);
                selectedkey = i < nodes.size() ? nodes[i].key : QString();
                break;
            }
        // The session keeps its own copy of the selected node, so it has to follow the port's
        // selection or be cleared with it.
        if (session) {
            const auto n = selectedreport();
            if (n)
                session->window.reportselected = project::ProjectWindowState::ReportNode{n->key, n->text, n->folder};
            else
                session->window.reportselected.reset();
        }
    }
    void rebuildreporttree() override { calls << QStringLiteral("loadbb"); }
    bool ask(const QString& q) override {
        asked << q;
        return answer;
    }
    QString openfile(const QString&, const QString& title, const QString&) override {
        dialogs << title;
        return chosen;
    }
    QString savefile(const QString& folder, const QString& title, const QString&, const QString& proposed) override {
        // The proposed name follows the title after a colon, so "导出PDF报表:分部分项清单" checks both at
        // once. Open dialogs record the title alone.
        dialogs << title + QStringLiteral(":") + proposed;
        (void)folder;
        return chosen;
    }
    bool printreport(ProjectReport& report, bool dialog) override {
        // One line per print: current unit (0 when there is none), title, record count, and
        // whether the print dialog was asked for. The unit is read at the time of the call, so a
        // batch shows which unit it had switched to.
        printed << QStringLiteral("%1|%2|%3|%4")
                       .arg(session && session->curunit ? *session->curunit : 0)
                       .arg(report.title())
                       .arg(report.recordcount())
                       .arg(dialog ? QStringLiteral("dialog") : QStringLiteral("direct"));
        return true;
    }
    bool opens = true;  // whether the desktop shows what it is given
    bool opendocument(const QString& path) override {
        // The path is recorded even when opens is false, so a test can tell a failed attempt from
        // no attempt.
        opened << path;
        return opens;
    }
    QStringList band;  // the status band's lines
    void status(const QString& text) override { band << text; }
    void showpagesettings() override { calls << QStringLiteral("Frmsetym"); }
    void showdesigner() override { calls << QStringLiteral("frmbbsj"); }
    void zoom(bool in) override { calls << (in ? QStringLiteral("zoomin") : QStringLiteral("zoomout")); }
    void turnpage(bool forward) override { calls << (forward ? QStringLiteral("next") : QStringLiteral("previous")); }
    // The bool is formatted as a number, so switching on gives "fullscreen 1".
    void setfullscreen(bool on) override { calls << QStringLiteral("fullscreen %1").arg(on); }
    void tell(const QString& text) override { told << text; }
    void inform(const QString& text) override { informed << text; }
};

// A session, a report and a port, the three things every ReportBar here is built from. The members
// outlive the bar, which is a local of each test.
struct Bar : ::testing::Test {
    project::ProjectSession s{0};
    ProjectReport report;
    Recorder port;

    void SetUp() override {
        test::newprojectdb(s);
        s.pricingmode = 2;
        // This state is shared by the whole process, so page counter and export flags left by
        // another test are dropped here and again in TearDown.
        reportstate() = {};
        port.session = &s;
        db::Database& d = *s.projectdb;
        // A project of one 单项 holding three units; the second has no
        // direct cost.
        d.execute(QStringLiteral("INSERT INTO gcgl (stid, syid, mc) VALUES (1, '001', '演示项目'), (2, '001001', '教学楼'), "
                                 "(3, '001001001', '土建'), (4, '001001002', '安装'), (5, '001001003', '装饰')"));
        d.execute(QStringLiteral("INSERT INTO xtbl (glid, bl, mc, je) VALUES (3, 'zjf', '直接费', 100), "
                                 "(4, 'zjf', '直接费', 0), (5, 'zjf', '直接费', 50)"));
        // Unit 3 gets one row and unit 5 gets two. The reports list these rows, so record counts
        // of 1 and 2 show which unit's data was loaded.
        d.execute(QStringLiteral("INSERT INTO tjb (id, glid, bg, syid, lb, mc) VALUES (1, 3, 1, 1, '清单', 'a'), "
                                 "(2, 5, 1, 1, '清单', 'b'), (3, 5, 1, 2, '清单', 'c')"));
        project::UnitTree& t = s.window.unittree;
        // add returns the new node's index, which is the parent for the next level: project, then
        // 教学楼, then units i3 to i5 as its children.
        const int top = t.add(-1, project::UnitTree::Relation::Top, QStringLiteral("i1"), QStringLiteral("演示项目"), 1);
        const int single = t.add(top, project::UnitTree::Relation::LastChild, QStringLiteral("i2"), QStringLiteral("教学楼"), 2);
        for (int i = 3; i <= 5; ++i)
            t.add(single, project::UnitTree::Relation::LastChild, QStringLiteral("i%1").arg(i), QStringLiteral("单位%1").arg(i), 3);
        // With the top node selected a batch covers the whole project, while the current unit is
        // 3. Tests that want a single unit change both.
        t.select(top);
        s.curunit = 3;
        // Reports: a folder, two reports kept in bb, one without template.
        addreport(QStringLiteral("投标报表"), {}, QStringLiteral("2"));
        addreport(QStringLiteral("项目汇总表"), definition(QStringLiteral("项目汇总表")));
        addreport(QStringLiteral("分部分项清单"), definition(QStringLiteral("分部分项清单")));
        addreport(QStringLiteral("缺模板"), {});
        // The texts repeat the mc values inserted above, which ties a node to its stored row. The
        // first flag marks the folder, the second the tick.
        port.nodes = {{QStringLiteral("k0-2"), QStringLiteral("投标报表"), true, false},
                      {QStringLiteral("k1-2"), QStringLiteral("项目汇总表"), false, false},
                      {QStringLiteral("k2-2"), QStringLiteral("分部分项清单"), false, false},
                      {QStringLiteral("k3-2"), QStringLiteral("缺模板"), false, false}};
        selectreport(QStringLiteral("k2-2"));
    }
    void TearDown() override {
        reportstate() = {};
        // A test may install a hook that captures its own locals by reference; dropping it here
        // keeps it from being called after they are gone.
        resetcommandhooks();
    }
    void addreport(const QString& mc, const QByteArray& bb, const QString& lb = QStringLiteral("1")) {
        // An empty definition is stored as NULL, and that is what makes 缺模板 a report without
        // template. jjlb is 2 like the session's pricingmode.
        s.projectdb->execute(QStringLiteral("INSERT INTO bb (mc, jjlb, syid, lb, path, bb) VALUES (?, 2, '01', ?, '', ?)"),
                             {mc, lb, bb.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(bb))});
    }
    // Builds the smallest template that still has records and a heading. Definitions made here
    // differ in nothing but their title and heading text.
    static QByteArray definition(const QString& title) {
        ReportTemplate t;
        t.title = title;
        t.fields = {{QStringLiteral("名称"), FieldKind::Text}};
        t.detail.rowheight = 1;
        t.detail.columns = {{QStringLiteral("名称"), QStringLiteral("名称"), QStringLiteral("名称"), 3, {}, HAlign::Left, true}};
        // The alias has to equal the field and column name above, since the grid finds its data by
        // it. [glid] is filled from the parameter declared below, so the same definition gives
        // different rows for each unit.
        t.query = QStringLiteral("select mc as 名称 from tjb where glid=[glid]");
        // A heading above the grid, which a detail-only workbook leaves out.
        Control heading;
        heading.name = QStringLiteral("标题");
        heading.box = {0, 0, 6, 0.8};
        heading.text = title + QStringLiteral("之标题");
        t.reportheader.height = 1;
        t.reportheader.controls = {heading};
        t.parameters = {{QStringLiteral("glid"), true, 0}};
        return writetemplate(t);
    }
    // Sets the port's selection and the session's together, because the bar and loadselected must
    // see the same report. The key has to belong to one of port.nodes: the result is used without
    // a check.
    void selectreport(const QString& key) {
        port.selectedkey = key;
        const auto n = port.selectedreport();
        s.window.reportselected = project::ProjectWindowState::ReportNode{n->key, n->text, n->folder};
    }
    // Replaces the whole set of ticks: a node not listed loses its tick, and an empty list clears
    // them all.
    void tick(const QStringList& keys) {
        for (ReportBarNode& n : port.nodes) n.checked = keys.contains(n.key);
    }
    // The reports marked as printed, in the order they were inserted.
    QStringList marks() {
        return test::rowsof(*s.projectdb, QStringLiteral("SELECT mc FROM bb WHERE note = '已输出' ORDER BY rowid"));
    }
};

}  // namespace

TEST_F(Bar, TheToolsStandInTheirOrderWithCaptionsTipsAndToggles) {
    QStringList names, toggles, separated;
    for (const ReportBarTool& t : reportbartools()) {
        names << QString::fromLatin1(t.name);
        if (t.toggle) toggles << QString::fromLatin1(t.name);
        if (t.separatorafter) separated << QString::fromLatin1(t.name);
    }
    // The list follows reportbartools() exactly, so moving a tool fails here even when its name
    // and flags stay the same.
    EXPECT_EQ(names, (QStringList{"butwjj", "butnew", "butdelete", "butsave", "butname", "butdkfa", "butbcfa", "butprint",
                                  "butexcel", "butpdf", "butset", "butck", "butbig", "butsmall", "butup", "butnext",
                                  "butdj", "butline", "butym", "butbh", "butxs", "butblank"}));
    EXPECT_EQ(toggles, (QStringList{"butck", "butdj", "butline", "butbh", "butxs", "butblank"}));
    EXPECT_EQ(separated, (QStringList{"butbcfa", "butset"}));
}

TEST_F(Bar, ABatchPrintsTheTickedReportsForEveryUnitWithCostsAndTheProjectReportOnce) {
    ReportBar bar(s, report, port);
    // An old mark on the folder, which the batch itself never prints. It can vanish from marks()
    // only if the batch clears earlier marks.
    s.projectdb->execute(QStringLiteral("UPDATE bb SET note = '已输出' WHERE mc = '投标报表'"));
    tick({QStringLiteral("k0-2"), QStringLiteral("k1-2"), QStringLiteral("k2-2"), QStringLiteral("k3-2")});
    const ReportBarResult r = bar.click(QStringLiteral("butprint"));
    EXPECT_EQ(port.asked, QStringList{QStringLiteral("是否批量打印[演示项目]的所有工程?")});
    // Unit 4 has no direct cost; the folder prints nothing; 项目汇总表 once.
    EXPECT_EQ(port.printed, (QStringList{"3|项目汇总表|1|direct", "3|分部分项清单|1|direct", "5|分部分项清单|2|direct"}));
    // 缺模板 is ticked for units 3 and 5 alike, but the result names it once.
    EXPECT_EQ(r.failed, QStringList{QStringLiteral("缺模板")});
    // Only what printed is marked; the marks of the last batch are gone.
    EXPECT_EQ(marks(), (QStringList{"项目汇总表", "分部分项清单"}));
    // The project report loses its tick once printed, while the unit report keeps its own for the
    // units that follow.
    EXPECT_FALSE(port.nodes[1].checked);
    EXPECT_TRUE(port.nodes[2].checked);
    // The batch went on to unit 5, so the unit that was current before has to be put back.
    EXPECT_EQ(s.curunit, 3);
    ASSERT_FALSE(port.told.isEmpty());
    EXPECT_TRUE(port.told.last().contains(QStringLiteral("缺模板")));
}

TEST_F(Bar, NoToTheBatchQuestionPrintsNothingAndWithoutTicksTheShownReportPrints) {
    ReportBar bar(s, report, port);
    tick({QStringLiteral("k2-2")});
    // The refusal comes before anything is printed, so no report may be marked either.
    port.answer = false;
    bar.click(QStringLiteral("butprint"));
    EXPECT_TRUE(port.printed.isEmpty());
    EXPECT_TRUE(marks().isEmpty());
    // A unit node without children: only that unit, no question.
    port.asked.clear();
    // Selecting the tree node does not stand in for switching the unit here; the test sets curunit
    // itself so that both agree.
    s.window.unittree.select(s.window.unittree.find(QStringLiteral("i5")));
    s.curunit = 5;
    bar.click(QStringLiteral("butprint"));
    EXPECT_TRUE(port.asked.isEmpty());
    EXPECT_EQ(port.printed, QStringList{QStringLiteral("5|分部分项清单|2|direct")});
    // Nothing ticked: the report shown, through its dialog.
    tick({});
    port.printed.clear();
    // Without ticks the bar prints the report object it was built with, so that must be loaded
    // first. Unit 5 is current, hence the 2 records in the line below.
    ASSERT_EQ(loadselected(s, report, 1), ViewLoad::Loaded);
    bar.click(QStringLiteral("butprint"));
    EXPECT_EQ(port.printed, QStringList{QStringLiteral("5|分部分项清单|2|dialog")});
}

TEST_F(Bar, ATickedExportGoesNumberedInTreeOrderIntoAFolderOfItsOwn) {
    ReportBar bar(s, report, port);
    const QString exports = test::programFolder() + QStringLiteral("/导出格式");
    QDir().mkpath(exports);
    // A file from before the export. It must survive the PDF batch as well as the removal of the
    // parts' folder after the Excel merge.
    QFile keep(exports + QStringLiteral("/earlier.xlsx"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    tick({QStringLiteral("k1-2"), QStringLiteral("k2-2")});
    const ReportBarResult pdf = bar.click(QStringLiteral("butpdf"));
    EXPECT_TRUE(port.dialogs.isEmpty());  // the selected report is ticked: no question
    // The numbers count the ticked reports, not the tree nodes: 项目汇总表 is the second node but gets
    // 01.
    EXPECT_EQ(pdf.printed, (QStringList{"01项目汇总表.pdf", "02分部分项清单.pdf"}));
    EXPECT_TRUE(pdf.folder.startsWith(exports + QStringLiteral("/"))) << pdf.folder.toStdString();
    EXPECT_TRUE(QFile::exists(pdf.folder + QStringLiteral("/02分部分项清单.pdf")));
    EXPECT_EQ(port.opened, QStringList{pdf.folder});
    EXPECT_EQ(port.band, QStringList{QStringLiteral("已输出2个PDF文件（01项目汇总表.pdf、02分部分项清单.pdf）到文件夹[%1]")
                                         .arg(QDir::toNativeSeparators(pdf.folder))});
    EXPECT_TRUE(port.told.isEmpty()) << port.told.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(exports + QStringLiteral("/earlier.xlsx")));
    // The export flag must be back at 0 when the command ends, or later work would still run as
    // part of an export.
    EXPECT_EQ(reportstate().excelexporting, 0);

    // Excel: the parts merge into one workbook named after the project; the
    // parts' folder goes with them.
    s.projectpath = test::programFolder() + QStringLiteral("/我的工程文件/演示.vxqd");
    QDir().mkpath(test::programFolder() + QStringLiteral("/我的工程文件"));
    port.opened.clear();
    port.band.clear();
    const ReportBarResult xlsx = bar.click(QStringLiteral("butexcel"));
    const QString merged = exchange::mergedworkbookpath(test::programFolder(), s.projectpath);
    // The result still lists the two parts by name, although the files themselves are gone after
    // the merge.
    EXPECT_EQ(xlsx.printed, (QStringList{"01项目汇总表.xlsx", "02分部分项清单.xlsx"}));
    EXPECT_EQ(xlsx.file, merged);
    EXPECT_TRUE(QFile::exists(merged));
    EXPECT_EQ(port.opened, QStringList{merged});
    EXPECT_EQ(port.band, QStringList{QStringLiteral("已输出Excel文件[%1]").arg(QDir::toNativeSeparators(merged))});
    // Hidden entries are listed too, so a parts' folder left behind would show even if it were
    // hidden. What remains is the PDF batch's folder and the earlier file.
    EXPECT_EQ(QDir(exports).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QFileInfo(pdf.folder).fileName(), QStringLiteral("earlier.xlsx")}));
}

// With reports ticked and the selected one not, the user names the file: only
// the merged workbook lands there; every other file of the folder, also one
// of a part's name, stays as it was.
TEST_F(Bar, ABatchIntoAFolderTheUserPicksTouchesNoOtherFileThere) {
    ReportBar bar(s, report, port);
    const QString mine = test::tempDir() + QStringLiteral("/我的文件夹");
    QDir().mkpath(mine);
    // One file unrelated to the export and two that bear the very names the batch gives its first
    // part, once as workbook and once as PDF.
    const QMap<QString, QByteArray> kept{{QStringLiteral("客户清单.xlsx"), "the client's workbook"},
                                         {QStringLiteral("01项目汇总表.xlsx"), "an earlier part"},
                                         {QStringLiteral("01项目汇总表.pdf"), "an earlier pdf"}};
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        QFile f(mine + QLatin1Char('/') + it.key());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
    // Compares contents, not just existence, so a file overwritten under the same name is caught.
    const auto unchanged = [&] {
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            QFile f(mine + QLatin1Char('/') + it.key());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << it.key().toStdString();
            EXPECT_EQ(f.readAll(), it.value()) << it.key().toStdString();
        }
    };
    tick({QStringLiteral("k1-2"), QStringLiteral("k2-2")});
    // The selected report has no tick, which is what makes the bar ask for a file; had it been
    // ticked, the batch would go to a folder of its own without a dialog.
    selectreport(QStringLiteral("k3-2"));

    port.chosen = mine + QStringLiteral("/汇总.xlsx");
    const ReportBarResult xlsx = bar.click(QStringLiteral("butexcel"));
    unchanged();
    EXPECT_EQ(xlsx.file, port.chosen);
    const auto book = readxlsx(port.chosen);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->size(), 2);
    // Sheets carry the report's title without the number that the part's file name had.
    EXPECT_EQ(book->at(0).name, QStringLiteral("项目汇总表"));
    EXPECT_EQ(QDir(mine).entryList(QDir::Files),
              (QStringList{"01项目汇总表.pdf", "01项目汇总表.xlsx", "客户清单.xlsx", "汇总.xlsx"}));
    // No directory may remain in the default export folder: the parts of a batch sent elsewhere
    // must not be left there.
    EXPECT_EQ(QDir(test::programFolder() + QStringLiteral("/导出格式"))
                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{});

    // PDF files go beside the named file; one of a name already there is
    // replaced only after Yes, else written beside it.
    port.chosen = mine + QStringLiteral("/汇总.pdf");
    // No means write beside: 01项目汇总表.pdf exists and becomes 01项目汇总表(2).pdf, while 02 has no
    // namesake yet and keeps its plain name.
    port.answer = false;
    const ReportBarResult pdf = bar.click(QStringLiteral("butpdf"));
    unchanged();
    EXPECT_EQ(pdf.printed, (QStringList{"01项目汇总表(2).pdf", "02分部分项清单.pdf"}));
    // The band names the copy by the name it got.
    ASSERT_FALSE(port.band.isEmpty());
    EXPECT_EQ(port.band.last(), QStringLiteral("已输出2个PDF文件（01项目汇总表(2).pdf、02分部分项清单.pdf）到文件夹[%1]")
                                    .arg(QDir::toNativeSeparators(mine)));
    // A single question for both exports so far: the Excel batch asked none, since its parts never
    // reach this folder, and the PDF batch names just the file that clashes.
    EXPECT_EQ(port.asked, QStringList{QStringLiteral("文件夹[%1]中已有同名的PDF文件（01项目汇总表.pdf），是否替换？")
                                          .arg(QDir::toNativeSeparators(mine))});
    port.answer = true;
    bar.click(QStringLiteral("butpdf"));
    QFile replaced(mine + QStringLiteral("/01项目汇总表.pdf"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    // The old content was plain text, so the PDF signature at the start proves that the file was
    // replaced.
    EXPECT_TRUE(replaced.readAll().startsWith("%PDF"));
}

// Every export says where its file went: in the status band when a program
// shows it, in a message as well when none does.
TEST_F(Bar, AnExportTellsItsFileAndWhenNoProgramShowedIt) {
    ReportBar bar(s, report, port);
    s.projectpath = test::programFolder() + QStringLiteral("/我的工程文件/演示.vxqd");
    ASSERT_EQ(loadselected(s, report, 1), ViewLoad::Loaded);
    const QString single = test::programFolder() + QStringLiteral("/导出格式/单张");
    const QString merged = exchange::mergedworkbookpath(test::programFolder(), s.projectpath);
    struct Case {
        const char* tool;
        bool batch;
        bool opens;
        QString file;
        const char* written;
    };
    // Three combinations of tool, batch and opening: a single workbook that opens, a single PDF
    // that does not, and a merged workbook that does not.
    for (const Case& c : {Case{"butexcel", false, true, single + ".xlsx", "已输出Excel文件"},
                          Case{"butpdf", false, false, single + ".pdf", "已输出PDF文件"},
                          Case{"butexcel", true, false, merged, "已输出Excel文件"}}) {
        SCOPED_TRACE(std::string(c.tool) + (c.batch ? " batch" : "") + (c.opens ? " opened" : " not opened"));
        port.told.clear();
        port.informed.clear();
        port.band.clear();
        port.opened.clear();
        port.opens = c.opens;
        // Matters for the single exports. In the batch the selected report is ticked, so no file
        // is asked for and c.file is simply the path the merge is expected to choose.
        port.chosen = c.file;
        tick(c.batch ? QStringList{QStringLiteral("k1-2"), QStringLiteral("k2-2")} : QStringList{});
        const ReportBarResult r = bar.click(QString::fromLatin1(c.tool));
        ASSERT_TRUE(QFile::exists(c.file));
        EXPECT_EQ(r.file, c.file);
        EXPECT_EQ(port.opened, QStringList{c.file});
        // The band and the message share this line but continue it differently: the band appends
        // the note after a comma, the message puts it on a new line.
        const QString line = QStringLiteral("%1[%2]").arg(QString::fromUtf8(c.written), QDir::toNativeSeparators(c.file));
        const QString notopened = line + QStringLiteral("，没有可以打开它的程序。");
        EXPECT_EQ(port.band, QStringList{c.opens ? line : notopened});
        // Told as the success it is, the note on a line of its own.
        EXPECT_TRUE(port.told.isEmpty()) << port.told.join('\n').toStdString();
        // When the file opens, the band alone reports it and no message interrupts the user.
        EXPECT_EQ(port.informed,
                  c.opens ? QStringList{} : QStringList{line + QStringLiteral("\n注：没有可以打开它的程序，请到文件所在的文件夹中打开。")});
    }
}

TEST_F(Bar, AnExportWithoutTicksWritesTheShownReportWhereTheUserSays) {
    ReportBar bar(s, report, port);
    ASSERT_EQ(loadselected(s, report, 1), ViewLoad::Loaded);
    // Cancel ends the command.
    bar.click(QStringLiteral("butpdf"));
    // chosen is still empty, so this click is the cancelled one. The dialog has been shown with
    // the report's title as proposal, and nothing was written or opened.
    EXPECT_EQ(port.dialogs, QStringList{QStringLiteral("导出PDF报表:分部分项清单")});
    EXPECT_TRUE(port.opened.isEmpty());
    port.chosen = test::programFolder() + QStringLiteral("/导出格式/单张.pdf");
    const ReportBarResult r = bar.click(QStringLiteral("butpdf"));
    // A single export is listed under the name the user gave, without a number and without the
    // report's title.
    EXPECT_EQ(r.printed, QStringList{QStringLiteral("单张.pdf")});
    EXPECT_TRUE(QFile::exists(port.chosen));
    EXPECT_EQ(port.opened, QStringList{port.chosen});
}

// Option 15 (导出EXCEL报表只导出明细表) holds for every Excel export: the
// numbered batch merged into one workbook and the shown report alone.
TEST_F(Bar, TheDetailOnlyOptionHoldsForBatchAndSingleExcelExports) {
    ReportBar bar(s, report, port);
    s.projectpath = test::programFolder() + QStringLiteral("/我的工程文件/演示.vxqd");
    QDir().mkpath(test::programFolder() + QStringLiteral("/我的工程文件"));
    const QString single = test::programFolder() + QStringLiteral("/导出格式/单张.xlsx");
    struct Case {
        const char* what;
        int option;
        bool batch;
    };
    // Whole and detail-only runs alternate for each kind of export, so a setting that stuck from
    // the pass before would show up.
    for (const Case c : {Case{"batch, whole", 0, true}, Case{"batch, detail only", 1, true},
                         Case{"single, whole", 0, false}, Case{"single, detail only", 1, false}}) {
        s.optionflags[15] = c.option;
        tick(c.batch ? QStringList{QStringLiteral("k1-2"), QStringLiteral("k2-2")} : QStringList{});
        ASSERT_EQ(loadselected(s, report, 1), ViewLoad::Loaded) << c.what;
        port.chosen = single;
        const ReportBarResult r = bar.click(QStringLiteral("butexcel"));
        ASSERT_EQ(r.printed.size(), c.batch ? 2 : 1) << c.what;
        // The batch result lies at the path derived from the project, the single one at the file
        // the dialog returned.
        const QString book = c.batch ? exchange::mergedworkbookpath(test::programFolder(), s.projectpath) : single;
        const auto sheets = readxlsx(book);
        ASSERT_TRUE(sheets) << c.what;
        const QString dump = dumpxlsx(*sheets);
        // The records are there either way; the heading only in a whole report.
        EXPECT_TRUE(dump.contains(QStringLiteral("s a"))) << c.what << "\n" << dump.toStdString();
        // Compared with the option instead of merely looked for, so the same line demands the
        // heading in a whole report and forbids it in a detail-only one.
        EXPECT_EQ(dump.contains(QStringLiteral("分部分项清单之标题")), c.option == 0) << c.what << "\n" << dump.toStdString();
        // The project report's heading can be expected only where that report is part of the
        // workbook; the single export holds 分部分项清单 alone.
        if (c.batch) {
            EXPECT_EQ(dump.contains(QStringLiteral("项目汇总表之标题")), c.option == 0) << c.what;
        }
        // The next pass writes to the same path. Removing the workbook makes sure that pass reads
        // its own output and not this one.
        QFile::remove(book);
    }
}

TEST_F(Bar, DeletingAsksAndYesRemovesTheRowAndTheNode) {
    ReportBar bar(s, report, port);
    port.answer = false;
    bar.click(QStringLiteral("butdelete"));
    EXPECT_EQ(port.asked, QStringList{QStringLiteral("是否删除当前[分部分项清单]报表文件？")});
    // No leaves all four nodes in place; the row is counted only after Yes.
    EXPECT_EQ(port.nodes.size(), 4);
    port.answer = true;
    bar.click(QStringLiteral("butdelete"));
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT count(*) FROM bb WHERE mc = '分部分项清单'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(port.nodes.size(), 3);
    // The selection comes from the port's own removal: k3-2 has moved into the deleted node's
    // place.
    EXPECT_EQ(port.selectedkey, QStringLiteral("k3-2"));
}

TEST_F(Bar, SchemesAndTemplatesGoThroughTheirDialogs) {
    ReportBar bar(s, report, port);
    // One path serves the save and the open that follows, so the scheme read back is the one just
    // written.
    port.chosen = test::programFolder() + QStringLiteral("/报表文件/方案.vxfa");
    QDir().mkpath(test::programFolder() + QStringLiteral("/报表文件"));
    bar.click(QStringLiteral("butbcfa"));
    ASSERT_TRUE(QFile::exists(port.chosen));
    // With bb emptied, the 4 rows counted below can have come only from the scheme file, the
    // folder and the report without template included.
    s.projectdb->execute(QStringLiteral("DELETE FROM bb"));
    bar.click(QStringLiteral("butdkfa"));
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT count(*) FROM bb")), QStringList{QStringLiteral("4")});
    // Opening a scheme rebuilds the tree, saving one does not: two commands, one call.
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("loadbb")});
    // The trailing colon of the first entry shows a save dialog with no proposed name; the second
    // is an open dialog and has none to record.
    EXPECT_EQ(port.dialogs.mid(0, 2), (QStringList{"另存报表报表:", "打开报表方案"}));
    // 另存报表文件 proposes the title when the template has no file here.
    ASSERT_EQ(loadselected(s, report, 1), ViewLoad::Loaded);
    port.chosen = test::programFolder() + QStringLiteral("/报表文件/副本.vxbb");
    bar.click(QStringLiteral("butsave"));
    EXPECT_EQ(port.dialogs.last(), QStringLiteral("另存当前报表:分部分项清单"));
    // A fresh object, so the title has to come from the saved file and not from the report already
    // loaded.
    Report copy;
    ASSERT_TRUE(copy.loadfromfile(port.chosen));
    EXPECT_EQ(copy.title(), QStringLiteral("分部分项清单"));
}

TEST_F(Bar, TogglesResetThePageCounterAndThePageNumbersStayWithTheProject) {
    ReportBar bar(s, report, port);
    // An arbitrary starting value that the toggle must discard: afterwards the counter is 1 plus
    // the page count, with nothing of the 7 left in it.
    reportstate().pagecounter = 7;
    bar.click(QStringLiteral("butbh"), true);
    EXPECT_EQ(reportstate().pagecounter, 1 + report.pagecount());
    EXPECT_TRUE(report.toggles.pagenumbers);
    // On is stored as -1 and off as 0, in the project's own settings table, so the choice travels
    // with the project file.
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT nr FROM xtxx WHERE mc = '编页码'")),
              QStringList{QStringLiteral("-1")});
    bar.click(QStringLiteral("butbh"), false);
    EXPECT_EQ(test::rowsof(*s.projectdb, QStringLiteral("SELECT nr FROM xtxx WHERE mc = '编页码'")),
              QStringList{QStringLiteral("0")});
    bar.click(QStringLiteral("butline"), true);
    EXPECT_TRUE(report.toggles.boldgrid);
    EXPECT_EQ(report.lineweight(), 2);
}

TEST_F(Bar, ItemPagesTurnWithinTheirCountAndOtherToolsReachTheWindow) {
    ReportBar bar(s, report, port);
    // No item pages are counted yet, so this click goes to the window as a page turn. Once
    // billpagecount is 3 the same tool moves viewertag instead.
    bar.click(QStringLiteral("butnext"));
    report.billpagecount = 3;
    report.viewertag = QStringLiteral("3");
    // Already on page 3 of 3, so the tag stays; likewise at 1 going back. At neither end does the
    // click fall through to the window, which is why the calls below hold a single "next" and no
    // "previous".
    bar.click(QStringLiteral("butnext"));
    EXPECT_EQ(report.viewertag, QStringLiteral("3"));
    bar.click(QStringLiteral("butup"));
    EXPECT_EQ(report.viewertag, QStringLiteral("2"));
    report.viewertag = QStringLiteral("1");
    bar.click(QStringLiteral("butup"));
    EXPECT_EQ(report.viewertag, QStringLiteral("1"));
    bar.click(QStringLiteral("butbig"));
    bar.click(QStringLiteral("butck"), true);
    bar.click(QStringLiteral("butym"));
    // A name that belongs to no tool is ignored and leaves no call.
    bar.click(QStringLiteral("butnothing"));
    EXPECT_EQ(port.calls, (QStringList{"next", "zoomin", "fullscreen 1", "Frmsetym"}));
}

TEST_F(Bar, TheDefinitionDialogAndTheDesignerOpenThroughTheirSlots) {
    QStringList captions;
    // Three tools share this hook and differ in the caption they pass. The lambda refers to a
    // local, so it must not be called once the test has ended; TearDown resets the hooks.
    commandhooks().frmnew = [&](project::ProjectSession&, const QString& caption) { captions << caption; };
    ReportBar bar(s, report, port);
    bar.click(QStringLiteral("butwjj"));
    bar.click(QStringLiteral("butnew"));
    bar.click(QStringLiteral("butname"));
    EXPECT_EQ(captions, (QStringList{"新建文件夹", "新建报表", "报表属性"}));
    // 设计 loads the stored definition with the unit's parameters.
    bar.click(QStringLiteral("butset"));
    // The definition is loaded into the shared report object, so title and parameter can be
    // checked without the test calling loadselected.
    EXPECT_EQ(port.calls, QStringList{QStringLiteral("frmbbsj")});
    EXPECT_EQ(report.title(), QStringLiteral("分部分项清单"));
    EXPECT_TRUE(report.hasparameter(QStringLiteral("glid")));
    // A report without template opens nothing.
    selectreport(QStringLiteral("k3-2"));
    bar.click(QStringLiteral("butset"));
    // Still the one call from before: the designer is not shown when there is no definition to
    // load.
    EXPECT_EQ(port.calls.size(), 1);
}

