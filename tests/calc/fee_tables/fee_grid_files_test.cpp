// Fee grid files: the five kinds, names chosen in a combo, and a loaded grid
// stored into its table (openfilename) in each layout, on the demo
// template's unit 3; a store that fails changes nothing.
#include <QDir>
#include "support/failing_writes.h"
#include <QFile>

#include "calc/fee_display.h"
#include "calc/fee_files.h"
#include "calc/fee_grid_files.h"
#include "calc/fee_tables.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_file.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

using namespace gj;
using namespace gj::calc;

namespace {

// Each test first picks its target through session fields: curfeefile for a program, feetablekind
// for a measure table, feesummaryfile for a fee summary. It then loads a path with
// loadfeegridfile, or stores the grid as it stands in the window with openfilename, and compares
// the table rows before and after. A grid has to be filled by its display call (xszjb, xscsb,
// xsjfb, xsxmb) before save can write it to a file. The fixture's session holds a copy of the demo
// template, and told gathers the prompts, so an empty string means that nothing was reported.
struct FeeGridFiles : ::testing::Test {
    project::ProjectSession s{0};
    db::Database& d() { return *s.projectdb; }

    void SetUp() override {
        test::templatecopy(s, QStringLiteral("演示清单计价"));
        s.curunit = 3;
        s.cursheet = 1;
    }
    // Saves grid n as the file `name` in a temporary folder.
    QString save(int n, const QString& name) {
        const QString path = test::tempDir() + QLatin1Char('/') + name;
        // EXPECT rather than ASSERT, because googletest's fatal assertions need a function
        // returning void and this one returns the path.
        EXPECT_TRUE(grid::saveGridFile(*s.window.mstj(n), path).ok());
        return path;
    }
    QStringList rows(const QString& sql, const QVariantList& p = {}) { return test::rowsof(d(), sql, p); }
    QString told() const { return test::prompts().texts().join(QStringLiteral(" | ")); }
};

// Formulas are compared in lower case, so a change of case alone is no difference. The key stid is
// left out on purpose: reloaded rows get new keys, and selecting it would make equal programs look
// different.
const QString kProgram = QStringLiteral(
    "SELECT row, LayerID, mc1, mc, lower(gs), fl1, fl2, dh, dh1, st FROM zjb WHERE glid = 3 AND fy = ? ORDER BY row");

}  // namespace

TEST_F(FeeGridFiles, TheFiveKindsAreDescribedOnce) {
    struct Case {
        const char* ext;
        const char* folder;
        int grid, kind;
        const char* filter;
        const char* save;
        const char* open;
    } cases[] = {
        {"vxzj", "子目取费", 6, 1, "子目取费文件|*.vxzj|", "另存为子目取费文件", "打开子目取费文件"},
        {"vxjf", "取费文件", 13, 5, "取费文件|*.vxjf|", "另存取费文件", "打开取费文件"},
        {"vxcs", "措施文件", 11, 3, "措施项目|*.vxcs|", "另存措施文件", "打开措施文件"},
        {"vxqt", "措施文件", 11, 3, "其他项目|*.vxqt|", "另存其他项目", "打开其他项目文件"},
        {"xmb", "取费文件", 18, 6, "项目表|*.xmb|", "另存项目表", "打开项目表"},
    };
    // Pins the count, so a kind added without a row in the cases above fails here.
    ASSERT_EQ(feegridfilekinds().size(), 5);
    for (const Case& c : cases) {
        const FeeGridFileKind* k = feegridfilekind(QString::fromLatin1(c.ext));
        ASSERT_NE(k, nullptr) << c.ext;
        EXPECT_EQ(k->folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(k->grid, c.grid);
        EXPECT_EQ(k->kind, c.kind);
        EXPECT_EQ(k->filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(k->savetitle, QString::fromUtf8(c.save));
        EXPECT_EQ(k->opentitle, QString::fromUtf8(c.open));
        EXPECT_EQ(k->libraryfolder, QLatin1String(c.ext) == QLatin1String("vxjf"));
        // Takes a whole file name with the extension in capitals, such as 某文件.VXZJ. Comparing
        // pointers shows that the lookup returns the same entry, not an equal copy.
        EXPECT_EQ(feegridfilekind(QStringLiteral("某文件.") + QString::fromLatin1(c.ext).toUpper()), k);
    }
    EXPECT_EQ(feegridfilekind(QStringLiteral("vxqd")), nullptr);
    // Grid 11 serves two kinds, so the second argument decides: 1 gives vxcs and 4 gives vxqt.
    // Grid 12 belongs to no kind and gives null.
    EXPECT_EQ(feegridfilekindofgrid(11, 1)->extension, "vxcs");
    EXPECT_EQ(feegridfilekindofgrid(11, 4)->extension, "vxqt");
    EXPECT_EQ(feegridfilekindofgrid(18, 1)->extension, "xmb");
    EXPECT_EQ(feegridfilekindofgrid(12, 1), nullptr);
}

TEST_F(FeeGridFiles, ComboNamesResolveInsideTheirFolderLibraryFirst) {
    const QDir home(test::programFolder());
    ASSERT_TRUE(home.mkpath(QStringLiteral("取费文件/演示定额")));
    // Empty files are enough, since only the finding of names is tested here.
    auto touch = [&](const QString& rel) {
        QFile f(home.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("取费文件/通用.vxjf"));
    touch(QStringLiteral("取费文件/演示定额/专用.vxjf"));
    // 通用 now exists in both folders, which makes the search order visible: with the library name
    // its own copy wins, without it the general one is found.
    touch(QStringLiteral("取费文件/演示定额/通用.vxjf"));
    const FeeGridFileKind& jf = *feegridfilekind(QStringLiteral("vxjf"));
    const QString lib = QStringLiteral("演示定额");
    EXPECT_EQ(feegridfile(jf, QStringLiteral("通用"), lib), home.filePath(QStringLiteral("取费文件/演示定额/通用.vxjf")));
    EXPECT_EQ(feegridfile(jf, QStringLiteral("通用")), home.filePath(QStringLiteral("取费文件/通用.vxjf")));
    EXPECT_EQ(feegridfile(jf, QStringLiteral("专用"), lib), home.filePath(QStringLiteral("取费文件/演示定额/专用.vxjf")));
    // 专用 lies only in the folder of 演示定额, so asking with another library must not find it.
    EXPECT_EQ(feegridfile(jf, QStringLiteral("专用"), QStringLiteral("别的定额")), std::nullopt);
    // Plainly appended to the folder 取费文件, "../取费文件/通用" and "演示定额/专用" would reach files created
    // above. Their refusal therefore comes from the form of the name, not from a missing file.
    for (const char* bad : {"", "..", "../取费文件/通用", "演示定额/专用", "/tmp/通用"})
        EXPECT_EQ(feegridfile(jf, QString::fromUtf8(bad), lib), std::nullopt) << bad;
    // A library name is a plain name too.
    EXPECT_EQ(feegridfile(jf, QStringLiteral("通用"), QStringLiteral("../..")),
              home.filePath(QStringLiteral("取费文件/通用.vxjf")));

    EXPECT_EQ(feegridfolder(jf, lib), home.filePath(QStringLiteral("取费文件/演示定额")));
    // A library without a folder of its own falls back to the kind's general folder.
    EXPECT_EQ(feegridfolder(jf, QStringLiteral("别的定额")), home.filePath(QStringLiteral("取费文件")));
    EXPECT_EQ(feegridfolder(*feegridfilekind(QStringLiteral("vxcs")), lib), home.filePath(QStringLiteral("措施文件")));
}

TEST_F(FeeGridFiles, ProgramSavedFromItsGridLoadsBackIntoAnyProgram) {
    s.curfeefile = 1;
    xszjb(s, QStringLiteral("1"));
    const QStringList original = rows(kProgram, {"1"});
    // Guards the comparisons below, which two empty lists would also pass.
    ASSERT_EQ(original.size(), 10);
    const QString file = save(6, QStringLiteral("建筑.vxzj"));

    // Into program 2 (a copy of 1 the user changed): replaced by the file.
    d().execute("UPDATE zjb SET gs = 'rgf', fl1 = '99' WHERE glid = 3 AND fy = '2'");
    // Clears the mark on every program, so a 修改 found after the load can only have been set by it.
    d().execute("UPDATE fylist SET note = ' ' WHERE glid = 3");
    s.curfeefile = 2;
    ASSERT_TRUE(loadfeegridfile(s, 1, file)) << told().toStdString();
    EXPECT_EQ(rows(kProgram, {"2"}), original);
    // The file was saved from program 1, but curfeefile alone names the target, so program 1 stays
    // as it was.
    EXPECT_EQ(rows(kProgram, {"1"}), original);
    EXPECT_TRUE(s.feetablesdirty);
    EXPECT_EQ(rows("SELECT id FROM fylist WHERE glid = 3 AND note = '修改'"), QStringList{"2"});
    // The grid shows the stored program, each row with its new key.
    const grid::GridData& g = *s.window.mstj(6);
    EXPECT_EQ(g.rowCount() - g.fixedRows(), 10);
    // The key is read from the table after the load, because the stored rows have keys of their
    // own that the file cannot know.
    EXPECT_EQ(g.text(g.fixedRows(), 15), rows("SELECT stid FROM zjb WHERE glid = 3 AND fy = '2' AND row = 1").first());
    EXPECT_TRUE(told().isEmpty()) << told().toStdString();
}

TEST_F(FeeGridFiles, OutlinedProgramLoadsAsTheCurrentLayoutWithoutItsOrderCaption) {
    s.curfeefile = 1;
    xszjb(s, QStringLiteral("1"));
    grid::GridData& g = *s.window.mstj(6);
    for (int r = 0; r < g.fixedRows(); ++r) g.setText(r, 11, QStringLiteral("计算次序"));
    // A precondition of the case: without the outline bar this would be an ordinary grid.
    ASSERT_TRUE(g.outlineBar());
    const QStringList original = rows(kProgram, {"1"});
    // Deletes behind the grid's back. The grid still holds the rows, so finding them in the table
    // again proves that openfilename stored them.
    d().execute("DELETE FROM zjb WHERE glid = 3 AND fy = '1'");
    ASSERT_TRUE(openfilename(s, 1));
    EXPECT_EQ(rows(kProgram, {"1"}), original);
}

TEST_F(FeeGridFiles, OldestProgramLayoutReadsItsOwnColumns) {
    s.curfeefile = 1;
    s.projectclass = QStringLiteral("一类");  // the class box, as the window has none here
    ASSERT_TRUE(loadfeegridfile(s, 1, test::fixture("fee_grids/program_oldest.vxzj"))) << told().toStdString();
    // The last field, st, contains the separator itself: 12[一类]|15[二类] is one value. The rate fl1
    // is 12, the one st lists for the class set above.
    EXPECT_EQ(rows(kProgram, {"1"}),
              QStringList({"1|001|A|人工费|rgf*gcl|||rgf|1|", "2|002|B|管理费|f1|12||glf|2|12[一类]|15[二类]"}));
}

TEST_F(FeeGridFiles, ProgramWithAmountsIsConvertedAndGetsUnitPriceRows) {
    s.curfeefile = 10;
    ASSERT_TRUE(loadfeegridfile(s, 1, test::fixture("fee_grids/program_amount.vxzj"))) << told().toStdString();
    // Rows 8 and 9 are the added unit price rows. They follow the file's own rows, and their dh1
    // is their row number.
    EXPECT_EQ(rows(kProgram, {"10"}), QStringList({
                                          "1|001|一|直接费|(rgf+clf+jxf+glf)*gcl|||zjf||",
                                          "2|002|1|主材费|zcf*gcl|||||",
                                          "3|003|2|人工费|rgf*gcl|||||",
                                          "4|004|(1)|管理费|f3+f7|12.5|0|qyglf|6|",
                                          "5|005|二|利润|f3:f8|7|0|lrf|7|",
                                          "6|006|三|合计|f1+f5|||hj||自定义",
                                          "7|007| |设备费|sbf*gcl||||7|",
                                          "8|008||单价|hj/gcl|||dj|8|",
                                          "9|009||材机系数调整|(clf+jxf)*gcl|||jctz|9|",
                                      }));
    // The calculation order is shown for rows without one, innermost
    // numbering first; the table keeps what it stored.
    const grid::GridData& g = *s.window.mstj(6);
    QStringList order;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r) order << g.text(r, 11);
    // Rows 4, 5, 7, 8 and 9 show their stored dh1: 6, 7, 7, 8, 9. The four without one are
    // numbered 1 to 4 in the order 2, 3, 1, 6, so the inner labels 1 and 2 come before 一. Stored
    // numbers are not adjusted, which is why 7 appears twice.
    EXPECT_EQ(order, QStringList({"3", "1", "2", "6", "7", "4", "7", "8", "9"}));
    EXPECT_EQ(rows("SELECT note FROM fylist WHERE glid = 3 AND id = 10"), QStringList{"修改"});
}

TEST_F(FeeGridFiles, EmptyFileEmptiesTheProgram) {
    s.curfeefile = 10;
    ASSERT_TRUE(loadfeegridfile(s, 1, test::fixture("fee_grids/program_amount_empty.vxzj")));
    // The two unit price rows are added even when the file has none, now numbered 1 and 2. The
    // current layout below gets no such rows, so there the program ends up with nothing.
    EXPECT_EQ(rows(kProgram, {"10"}),
              QStringList({"1|001||单价|hj/gcl|||dj|1|", "2|002||材机系数调整|(clf+jxf)*gcl|||jctz|2|"}));

    // A current-layout grid without rows empties the program.
    xszjb(s, QStringLiteral("1"));
    grid::GridData& g = *s.window.mstj(6);
    // Keeps the caption rows and drops all data rows.
    g.setRowCount(g.fixedRows());
    s.curfeefile = 1;
    ASSERT_TRUE(openfilename(s, 1));
    EXPECT_TRUE(rows(kProgram, {"1"}).isEmpty());
}

TEST_F(FeeGridFiles, MeasureTableGoesIntoTheTableShownWhateverTheFileHeld) {
    s.feetablekind = 1;
    xscsb(s, QStringLiteral("1"));
    const QString file = save(11, QStringLiteral("措施.vxcs"));
    const QString measures = QStringLiteral("SELECT id, LayerID, bl, mc, gs, fl, hj FROM %1 WHERE syid = 3 ORDER BY id");
    const QStringList csxmb = rows(measures.arg("csxmb"));

    // The file was saved from csxmb and has the extension vxcs, yet the rows must go to qtxmf: the
    // table shown decides, not the file.
    s.feetablekind = 3;  // the other-items tab is shown
    ASSERT_TRUE(loadfeegridfile(s, 3, file)) << told().toStdString();
    EXPECT_EQ(rows(measures.arg("qtxmf")), csxmb);
    EXPECT_EQ(rows(measures.arg("csxmb")), csxmb);
    // Recalculated: the copied rate rows have amounts and the table's total
    // is the other-items variable.
    const double total = d().scalar("SELECT je FROM qtxmf WHERE syid = 3 AND hj <> 0").toDouble();
    // A nonzero hj marks the total row, so the rows with hj = 0 are the ones it adds up.
    EXPECT_MONEY_EQ(total, d().scalar("SELECT sum(je) FROM qtxmf WHERE syid = 3 AND hj = 0").toDouble());
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM xtbl WHERE glid = 3 AND bl = 'qtf'").toDouble(), total);
    // The grid shows the table with each row's key.
    const grid::GridData& g = *s.window.mstj(11);
    EXPECT_EQ(g.text(g.fixedRows(), 2), "安全文明施工费");
    // The key of this table is its rowid, kept in column 21.
    EXPECT_EQ(g.text(g.fixedRows(), 21),
              rows("SELECT rowid FROM qtxmf WHERE syid = 3 AND id = 1").first());
}

TEST_F(FeeGridFiles, FeeFileTakesTheClassRateAndIsRecalculated) {
    // Rate 5 is the one for 一类 and is what the saved file will hold. The load below runs with 二类,
    // so a rate of 4 can only have been picked from st.
    d().execute("UPDATE hzb SET st = '5[一类]|4[二类]', fl = 5 WHERE glid = 3 AND syid = 0 AND bl = 'sj'");
    xsjfb(s, 0);
    const QString file = save(13, QStringLiteral("默认.vxjf"));
    // Leaves out fl, which is meant to change from 5 to 4, so the rest can be compared for
    // equality.
    const QString summary =
        QStringLiteral("SELECT id, LayerID, bl, mc, gs, hj, st FROM hzb WHERE glid = 3 AND syid = ? ORDER BY id");
    const QStringList original = rows(summary, {0});

    s.feesummaryfile = 1;
    s.projectclass = QStringLiteral("二类");
    ASSERT_TRUE(loadfeegridfile(s, 5, file)) << told().toStdString();
    EXPECT_EQ(rows(summary, {1}), original);
    EXPECT_EQ(rows("SELECT fl FROM hzb WHERE glid = 3 AND syid = 1 AND bl = 'sj'"), QStringList{"4"});
    // Recalculated: the total row is the sum of rows 1 to 5.
    const double total = d().scalar("SELECT je FROM hzb WHERE glid = 3 AND syid = 1 AND bl = 'zzj'").toDouble();
    EXPECT_MONEY_EQ(total, d().scalar("SELECT sum(je) FROM hzb WHERE glid = 3 AND syid = 1 AND id < 6").toDouble());
    EXPECT_EQ(s.window.mstj(13)->rowCount() - s.window.mstj(13)->fixedRows(), 6);
}

TEST_F(FeeGridFiles, ProjectSummaryWithKindColumnKeepsKindsAndTotals) {
    xsxmb(s);
    const QString file = save(18, QStringLiteral("项目.xmb"));
    const QString summary = QStringLiteral("SELECT id, LayerID, syid, mc, gs, lb, hj FROM xmb WHERE glid = 3 ORDER BY id");
    const QStringList original = rows(summary);
    ASSERT_EQ(original.size(), 8);
    // Wipes the kinds and total marks after saving, so getting them back proves that they were
    // read from the file.
    d().execute("UPDATE xmb SET lb = NULL, hj = 0 WHERE glid = 3");
    ASSERT_TRUE(loadfeegridfile(s, 6, file)) << told().toStdString();
    EXPECT_EQ(rows(summary), original);
    // Recalculated: 工程费用小计 is F1+F2+F3.
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM xmb WHERE glid = 3 AND id = 4").toDouble(),
                    d().scalar("SELECT sum(je) FROM xmb WHERE glid = 3 AND id < 4").toDouble());
}

TEST_F(FeeGridFiles, OlderProjectSummaryGetsKindsFromItsNames) {
    ASSERT_TRUE(loadfeegridfile(s, 6, test::fixture("fee_grids/summary_layout20.xmb"))) << told().toStdString();
    // The kind lb follows the name: 工程费用小计 becomes 小计, 静态投资合计 becomes 合计 with hj -1, 各项费用比例
    // becomes 比例, and a name with none of these words becomes 其他.
    EXPECT_EQ(rows("SELECT id, syid, mc, gs, sl, lb, hj, note FROM xmb WHERE glid = 3 ORDER BY id"),
              QStringList({"1|1|建筑工程费|jzzj||其他|0|甲", "2|2|工程费用小计|F1|2|小计|0|",
                           "3|3|静态投资合计|F2||合计|-1|", "4|4|各项费用比例|||比例|0|"}));
}

TEST_F(FeeGridFiles, FailedStoreChangesNothing) {
    const QString summary = QStringLiteral("SELECT id, mc, gs FROM hzb WHERE glid = 3 AND syid = 0 ORDER BY id");
    const QStringList before = rows(summary);
    xsjfb(s, 0);
    grid::GridData& g = *s.window.mstj(13);
    const int shown = g.rowCount();
    gj::test::runtriggers(d());
    // Makes the database refuse one particular row, so the store fails through an insert and not
    // through a check made beforehand.
    d().execute("CREATE TRIGGER refuse BEFORE INSERT ON hzb WHEN NEW.mc = '坏行' "
                "BEGIN SELECT RAISE(ABORT, '坏行不能写入'); END");
    // The refused row is the last one, so the test also covers a store that has already written
    // the rows before it.
    g.setText(g.rowCount() - 1, 2, QStringLiteral("坏行"));

    EXPECT_FALSE(openfilename(s, 5));
    EXPECT_EQ(rows(summary), before);
    EXPECT_EQ(g.rowCount(), shown);
    // The grid is put back too: the last row shows the stored name again, not the edited 坏行.
    EXPECT_EQ(g.text(g.rowCount() - 1, 2), "工程造价");
    EXPECT_TRUE(told().contains("读入表格文件未能完成，数据未作修改")) << told().toStdString();

    // A file the loader refuses changes neither grid nor table.
    test::prompts().clear();
    EXPECT_FALSE(loadfeegridfile(s, 5, test::fixture("grid/truncated.vxjf")));
    EXPECT_EQ(rows(summary), before);
    EXPECT_EQ(g.text(g.rowCount() - 1, 2), "工程造价");
    // The prompts were cleared just before, so this counts the refused file alone: one message,
    // not several.
    EXPECT_EQ(test::prompts().texts().size(), 1);
}

TEST_F(FeeGridFiles, OtherKindsDoNothing) {
    const QStringList before = rows("SELECT count(*) FROM zjb");
    // Only 1, 3, 5 and 6 are kinds of grid file; these are the gaps between them and both ends.
    for (int kind : {0, 2, 4, 7}) EXPECT_FALSE(openfilename(s, kind)) << kind;
    EXPECT_EQ(rows("SELECT count(*) FROM zjb"), before);
    // No template was copied into this session, so even a valid kind must be turned down.
    project::ProjectSession none{1};
    EXPECT_FALSE(openfilename(none, 1));
}

// The demo files shipped in the program folder load into the demo unit and
// it recalculates without a fault; the default-summary and program files
// equal the template's own.
TEST_F(FeeGridFiles, ShippedDemoFilesLoadIntoTheDemoUnit) {
    // Gives the recalculation a 分部分项 amount to start from.
    d().execute("INSERT INTO tjb (glid, bg, lb, lbid, gcl, hj, rgf, scrgf) VALUES (3, 1, '工程', 0, 1, 123456.78, 30000, 33000)");
    const QString summary = QStringLiteral("SELECT LayerID, bl, mc, gs, fl, hj FROM hzb WHERE glid = 3 AND syid = 0 ORDER BY id");
    const QStringList defaultsummary = rows(summary);
    const QStringList program = rows(kProgram, {"1"});
    struct Case {
        const char* file;
        int kind;
        int feetablekind;
    } cases[] = {
        {"子目取费/演示建筑工程.vxzj", 1, 1},
        {"取费文件/演示建筑装饰定额/演示定额预算取费.vxjf", 5, 1},
        {"取费文件/演示建筑装饰定额/演示默认取费.vxjf", 5, 1},
        {"措施文件/演示措施项目.vxcs", 3, 1},
        {"措施文件/演示其他项目.vxqt", 3, 3},
        {"取费文件/演示项目汇总.xmb", 6, 1},
    };
    s.curfeefile = 1;
    // The order matters: both kind 5 files go into the same fee summary, the later replacing the
    // earlier. 演示默认取费 has to come second for the comparison with the template's summary to hold.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Both measure files are loaded as kind 3; this field sends them to different tables.
        s.feetablekind = c.feetablekind;
        ASSERT_TRUE(loadfeegridfile(s, c.kind, test::dataBuild() + QLatin1Char('/') + QString::fromUtf8(c.file)));
        EXPECT_TRUE(told().isEmpty()) << told().toStdString();
    }
    EXPECT_EQ(rows(summary), defaultsummary);
    EXPECT_EQ(rows(kProgram, {"1"}), program);
    const FeeRunReport r = recalcunitfees(s);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.badformulas.isEmpty()) << r.badformulas.join(" | ").toStdString();
    // 分部分项 123456.78 reaches the project total through the default summary.
    const double zzj = d().scalar("SELECT je FROM xtbl WHERE glid = 3 AND bl = 'zzj'").toDouble();
    // The total has to exceed the amount put in, since the summary adds fees to it. The exact
    // figure is left open, but the variable and the summary row must agree on it.
    EXPECT_GT(zzj, 123456.78);
    EXPECT_MONEY_EQ(d().scalar("SELECT je FROM hzb WHERE glid = 3 AND syid = 0 AND bl = 'zzj'").toDouble(), zzj);
}
