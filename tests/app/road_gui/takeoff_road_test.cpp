// 导入算量软件数据 as a cost engineer uses it: a takeoff database chosen in
// the file dialog replaces the sheets of the open project with the measured
// bills and quota items, priced from the libraries.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QSet>
#include <QTabWidget>
#include <cmath>

#include "app/forms/program_dialogs.h"
#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "exchange/foreign/import_report.h"
#include "road_fixture.h"
#include "sheet/row_insert.h"
#include "exchange/takeoff/takeoff_database.h"
#include "support/escape_at_call.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"
#include "support/statement_steps.h"
#include "../../exchange/takeoff/takeoff_fixture.h"

namespace gj::test {
namespace {

class TakeoffRoad : public RoadFixture {
protected:
    QStringList sheet(qint64 unit, int bg) {
        return rowsof(*session()->projectdb,
                      QStringLiteral("SELECT lb, coalesce(deh, ''), mc, gcl FROM tjb WHERE glid = ? AND bg = ? "
                                     "AND lbid > 0 ORDER BY syid"),
                      {unit, bg});
    }
};

// Quota items of other libraries, each named in 定额信息 by its number: a
// copy of the power library whose name is part of the project library's
// file name (演示建筑 in 演示建筑装饰定额), met while the project's library
// is open; the power library; a copy whose item name holds "^",
// which the item keeps; and a library that is not there, whose items are
// written as measured and which is told once.
QString withotherlibraries(const QString& file) {
    const QString libraries = programFolder() + QStringLiteral("/定额文件/");
    const QString power = libraries + QStringLiteral("电力预算 建筑工程(2001).dde");
    EXPECT_TRUE(QFile::copy(power, libraries + QStringLiteral("演示建筑.dde")));
    EXPECT_TRUE(QFile::copy(power, libraries + QStringLiteral("带符号.dde")));
    for (const char* name : {"演示建筑.dde", "带符号.dde"})
        QFile(libraries + QString::fromUtf8(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        db::Database marked;
        marked.open(libraries + QStringLiteral("带符号.dde"), db::OpenMode::ReadWrite);
        marked.execute(QStringLiteral("UPDATE deb SET mc = '人工回填土^夯填' WHERE deh = 'YT1-2'"));
    }
    db::Database t;
    t.open(file, db::OpenMode::ReadWrite);
    t.executeScript(QStringLiteral(
        "INSERT INTO \"定额信息\" VALUES (3, '电力预算 建筑工程(2001)');"
        "INSERT INTO \"定额信息\" VALUES (4, '演示建筑');"
        "INSERT INTO \"定额信息\" VALUES (5, '带符号');"
        "INSERT INTO \"定额信息\" VALUES (6, '没有的定额库');"
        "INSERT INTO \"分部分项\" VALUES (1, 3, '01', '001001002', '010101003001', 'YT2-1', '4', '基础(部分名)', '10m3', 0.2);"
        "INSERT INTO \"分部分项\" VALUES (1, 3, '01', '001001003', '010101003001', 'YT1-1', '3', '挖沟槽(电力)', '100m3', 0.5);"
        "INSERT INTO \"分部分项\" VALUES (1, 3, '01', '001001004', '010101003001', 'YT1-2', '5', '回填(算量名)', '100m3', 0.4);"
        "INSERT INTO \"分部分项\" VALUES (1, 3, '01', '001001005', '010101003001', 'X9-9', '6', '无库子目一', 'm3', 2);"
        "INSERT INTO \"分部分项\" VALUES (1, 3, '01', '001001006', '010101003001', 'X9-8', '6', '无库子目二', 'm3', 3);"));
    return file;
}

TEST_F(TakeoffRoad, ATakeoffDatabaseReplacesTheSheetsOfTheOpenProject) {
    startwithnewproject(QStringLiteral("算量导入"));
    if (HasFatalFailure()) return;
    const QList<qint64> old = typebillwithquotas(QStringLiteral("010101002"), 10, {{QStringLiteral("A1-1"), 10}});
    ASSERT_EQ(old.size(), 3) << prompts().texts().join('\n').toStdString();
    const qint64 unit = *session()->curunit;
    const QString ownlibrary = session()->libraries.quotalibpath;
    ASSERT_TRUE(ownlibrary.endsWith(QStringLiteral("演示建筑装饰定额.dde"))) << ownlibrary.toStdString();

    common::setFileChooser(std::make_unique<OneFile>(withotherlibraries(takeofffile())));
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    // The window shows each sheet as it is filled, and 分部分项 at the end.
    QList<int> tabs;
    QObject::connect(window()->sstab1(0), &QTabWidget::currentChanged, [&](int tab) { tabs << tab; });
    click(QStringLiteral("miFsl"));
    common::setFileChooser(nullptr);
    ASSERT_EQ(prompts().texts().value(0), QStringLiteral("是否导入算量数据到当前工程中,选择是替换,否退出"));
    EXPECT_TRUE(tabs.contains(2)) << "措施项目 was not shown while it was filled";
    EXPECT_EQ(window()->sstab1(0)->currentIndex(), 1);

    // The typed bill and its quota are gone with their resources.
    db::Database& d = *session()->projectdb;
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE id IN (?, ?)"), {old[1], old[2]}).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ?"), {old[2]}).toInt(), 0);
    // Sheet 1: the division, and each bill (its code whole, its name as
    // measured) with its quota item in quota units, priced.
    const QStringList rows = sheet(unit, 1);
    EXPECT_TRUE(rows.contains(QStringLiteral("清单|010101003001|挖沟槽土方(算量)|150"))) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("清单|011102003001|块料楼地面|120"))) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("子目|A1-5|人工挖沟槽|1.5"))) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("子目|A6-8|地砖楼地面|1.2"))) << rows.join('\n').toStdString();
    EXPECT_FALSE(rows.join('\n').contains(QStringLiteral("010101002")));
    EXPECT_GT(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = ? AND deh = 'A1-5'"), {unit}).toDouble(), 0);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT count(*) FROM hlb WHERE id = (SELECT id FROM tjb WHERE glid = ? AND "
                                      "deh = 'A1-5')"),
                       {unit})
                  .toInt(),
              0);
    // Sheet 10: the measure division with its quota item.
    const QStringList measures = sheet(unit, 10);
    EXPECT_TRUE(measures.join('\n').contains(QStringLiteral("|A10-1|综合脚手架|5"))) << measures.join('\n').toStdString();
    // Each row under its own parent.
    const auto parentof = [&](const char* deh) {
        return d.scalar(QStringLiteral("SELECT p.mc FROM tjb c JOIN tjb p ON p.id = c.dwxs WHERE c.glid = ? AND "
                                       "c.deh = ?"),
                        {unit, QString::fromLatin1(deh)})
            .toString();
    };
    EXPECT_EQ(parentof("A1-5"), QStringLiteral("挖沟槽土方(算量)"));
    EXPECT_EQ(parentof("A6-8"), QStringLiteral("块料楼地面"));
    EXPECT_EQ(parentof("010101003001"), QStringLiteral("土石方工程"));
    EXPECT_EQ(parentof("A10-1"), QStringLiteral("脚手架工程"));
    EXPECT_EQ(session()->cursheet, 1);
    // The sheet grid shows what the database holds.
    EXPECT_GE(sheet1().findRow(QStringLiteral("A1-5"), 2, 2), 0);

    // Items of the other libraries are priced from their own library, with
    // its resources; the project's own library is open again afterwards.
    const auto labour = [&](const char* deh) {
        return rowsof(d, QStringLiteral("SELECT h.cjid FROM hlb h JOIN tjb t ON t.id = h.id WHERE t.glid = ? AND t.deh = ? "
                                        "AND h.cjlb = 1"),
                      {unit, QString::fromLatin1(deh)});
    };
    for (const char* deh : {"YT1-1", "YT2-1", "YT1-2"}) {
        SCOPED_TRACE(deh);
        EXPECT_TRUE(labour(deh).contains(QStringLiteral("R0001"))) << labour(deh).join(' ').toStdString();
        EXPECT_GT(d.scalar(QStringLiteral("SELECT hj FROM tjb WHERE glid = ? AND deh = ?"), {unit, QString::fromLatin1(deh)})
                      .toDouble(),
                  0);
    }
    EXPECT_TRUE(rows.contains(QStringLiteral("子目|YT1-1|挖沟槽(电力)|0.5"))) << rows.join('\n').toStdString();
    // A library name holding "^" keeps it.
    EXPECT_TRUE(rows.contains(QStringLiteral("子目|YT1-2|人工回填土^夯填|0.4"))) << rows.join('\n').toStdString();
    // The missing library's items as measured, unpriced, and the library told once.
    EXPECT_TRUE(rows.contains(QStringLiteral("子目|X9-9|无库子目一|2"))) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("子目|X9-8|无库子目二|3"))) << rows.join('\n').toStdString();
    EXPECT_EQ(labour("X9-9"), QStringList{});
    const QString told = prompts().texts().join('\n');
    EXPECT_EQ(told.count(QStringLiteral("定额库[没有的定额库]不存在")), 1) << told.toStdString();
    EXPECT_EQ(session()->libraries.quotalibpath, ownlibrary);
    EXPECT_FALSE(labour("A1-5").isEmpty());
    EXPECT_FALSE(labour("A1-5").contains(QStringLiteral("R0001"))) << "the project's own library prices its items";
}

// A takeoff brings quota items with a mix list (A6-8) and with a mix list
// and a step rule (A5-9), which typed into a cell open 子目换算. Imported,
// from a takeoff database and from a takeoff text alike, every item goes in
// as the library has it, without a dialog, and the import runs to its end
// with no key pressed; the items keep the library's composition for the
// conversion panel to convert later.
TEST_F(TakeoffRoad, MixAndStepQuotasGoInAsTheLibraryHasThemWithoutADialog) {
    startwithnewproject(QStringLiteral("算量换算"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 10, {{QStringLiteral("A1-1"), 10}}).size(), 3);
    // The program's own dialogs answer the row engine, as they do for a person.
    app::installprogramdialogs();
    session()->rowengine.dialogs = sheet::defaultrowenginedialogs();
    const qint64 unit = *session()->curunit;
    const QString database = takeofffile();
    {
        db::Database t;
        t.open(database, db::OpenMode::ReadWrite);
        t.execute(QStringLiteral("INSERT INTO \"分部分项\" VALUES (1, 3, '11', '002001002', '011102003001', 'A5-9', '', "
                                 "'刚性防水', '100m2', 0.8)"));
    }
    const QString text = tempDir() + QStringLiteral("/换算.tkq");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("A6-8|120|\r\nA5-9|80|\r\nA6-8|60|\r\n");
    }
    // The lines of a quota in the library (code and amount), and the lines
    // of an item's resources with those codes.
    const auto library = [&](const char* deh) {
        QStringList lines = rowsof(*session()->libraries.quotalibdb,
                                   QStringLiteral("SELECT cjid, sl FROM decjb WHERE deh = ?"), {QString::fromLatin1(deh)});
        lines.sort();
        return lines;
    };
    const auto composition = [&](qint64 id, const QStringList& of) {
        QSet<QString> codes;
        for (const QString& line : of) codes << line.section(QLatin1Char('|'), 0, 0);
        QStringList lines;
        for (const QString& line : rowsof(*session()->projectdb, QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = ?"), {id}))
            if (codes.contains(line.section(QLatin1Char('|'), 0, 0))) lines << line;
        lines.sort();
        return lines;
    };
    const struct {
        const char* what;
        QString file;
        bool asked;  // the question before a takeoff database replaces the sheets
        int items;   // A6-8 and A5-9 items brought
    } cases[] = {{"takeoff database", database, true, 2}, {"takeoff text", text, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = rowsof(*session()->projectdb, QStringLiteral("SELECT id FROM tjb"));
        common::setFileChooser(std::make_unique<OneFile>(c.file));
        prompts().clear();
        if (c.asked) prompts().answer(ui::Answer::Yes);
        const QStringList dialogs = dialogsshown([&] { click(QStringLiteral("miFsl")); });
        common::setFileChooser(nullptr);
        EXPECT_EQ(dialogs, QStringList{}) << "a dialog came up during the import";
        EXPECT_EQ(prompts().pendingAnswers(), 0);
        // Each item as the library has it: its composition unconverted.
        int items = 0;
        for (const char* deh : {"A6-8", "A5-9"})
            for (const QString& id : rowsof(*session()->projectdb,
                                            QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND bg = 1 AND deh = ?"),
                                            {unit, QString::fromLatin1(deh)})) {
                if (before.contains(id)) continue;
                ++items;
                SCOPED_TRACE(deh);
                EXPECT_EQ(composition(id.toLongLong(), library(deh)), library(deh));
                EXPECT_GT(number(id.toLongLong(), "hj"), 0);
            }
        EXPECT_EQ(items, c.items);
    }
}

// A takeoff database whose bills share their codes (its eight rows written
// again and again: every bill 010101003001 or 011102003001), into the bill
// sheet: each bill keeps the code the file gives it, and the import's work
// grows with its rows, not with the bills already in the sheet. Counted in
// SQLite's steps: twice the rows, at most 2.3 times the work.
TEST_F(TakeoffRoad, BillsOfOneCodeCostWorkInProportionToTheirRows) {
    startwithnewproject(QStringLiteral("算量同码清单"));
    if (HasFatalFailure()) return;
    // Each import into a new project of its own, its sheet holding the top
    // row, a bill and a quota item typed.
    const auto steps = [&](int copies) -> qint64 {
        newproject(QStringLiteral("算量同码清单%1").arg(copies));
        EXPECT_EQ(typebillwithquotas(QStringLiteral("010101002"), 10, {{QStringLiteral("A1-1"), 10}}).size(), 3);
        const qint64 unit = *session()->curunit;
        const QString file = takeofffile();
        {
            db::Database t;
            t.open(file, db::OpenMode::ReadWrite);
            db::Transaction tx(t);
            for (int k = 1; k < copies; ++k)
                t.execute(QStringLiteral("INSERT INTO \"分部分项\" SELECT * FROM \"分部分项\" WHERE rowid <= 8"));
            tx.commit();
        }
        common::setFileChooser(std::make_unique<OneFile>(file));
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        const StatementSteps counted(*session()->projectdb);
        click(QStringLiteral("miFsl"));
        common::setFileChooser(nullptr);
        EXPECT_EQ(rowsof(*session()->projectdb,
                         QStringLiteral("SELECT deh, count(*) FROM tjb WHERE glid = ? AND bg = 1 AND lb = '清单' "
                                        "GROUP BY deh ORDER BY deh"),
                         {unit}),
                  (QStringList{QStringLiteral("010101003001|%1").arg(copies),
                               QStringLiteral("011102003001|%1").arg(copies)}));
        return counted.steps();
    };
    const qint64 small = steps(250);
    const qint64 large = steps(500);
    ASSERT_GT(small, 0);
    EXPECT_LT(double(large) / double(small), 2.3) << small << " steps for 2,000 rows, " << large << " for 4,000";
}

// No to the question, or Esc pressed while the rows go in (after both
// sheets were cleared in the import's transaction), leaves the project as
// it was: its sheets, and every row of its working copy.
// No, Esc midway, or memory running out midway: the project as it was.
TEST_F(TakeoffRoad, NoOrEscapeLeavesTheProjectAsItWas) {
    startwithnewproject(QStringLiteral("算量不导入"));
    if (HasFatalFailure()) return;
    const QList<qint64> old = typebillwithquotas(QStringLiteral("010101002"), 10, {{QStringLiteral("A1-1"), 10}});
    ASSERT_EQ(old.size(), 3);
    const qint64 unit = *session()->curunit;
    const QStringList before = sheet(unit, 1), measures = sheet(unit, 10);
    const QString file = takeofffile();
    common::setFileChooser(std::make_unique<OneFile>(file));
    prompts().clear();
    prompts().answer(ui::Answer::No);
    click(QStringLiteral("miFsl"));
    EXPECT_EQ(sheet(unit, 1), before);

    const QString all = QStringLiteral("SELECT * FROM tjb ORDER BY id");
    const QStringList rows = rowsof(*session()->projectdb, all);
    int measured = 0;
    {
        db::Database t;
        t.open(file, db::OpenMode::ReadOnly);
        measured = t.scalar(QStringLiteral("SELECT count(*) FROM \"分部分项\"")).toInt();
    }
    ASSERT_GE(measured, 4);
    {
        // Esc at the middle of the rows the import takes from the file
        // (the bar's other passes count the sheets' rows).
        EscapeAtCall esc([&](int value, int maximum) { return maximum > 2 && maximum <= measured && value == maximum / 2; });
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miFsl"));
        EXPECT_TRUE(esc.pressed);
        EXPECT_TRUE(esc.ended);
    }
    EXPECT_EQ(prompts().lasttext(), exchange::kImportStopped);
    EXPECT_EQ(sheet(unit, 1), before);
    EXPECT_EQ(sheet(unit, 10), measures);
    EXPECT_EQ(rowsof(*session()->projectdb, all), rows);
    {
        // Memory running out there: told, and taken back as the stop is.
        MemoryOutAtCall out([&](int value, int maximum) { return maximum > 2 && maximum <= measured && value == maximum / 2; });
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miFsl"));
        EXPECT_TRUE(out.thrown);
        EXPECT_TRUE(out.ended);
    }
    common::setFileChooser(nullptr);
    EXPECT_EQ(prompts().lasttext(), QStringLiteral("内存不足，未能读入文件[%1]，算量数据未能导入，工程未作任何改动。")
                                        .arg(QFileInfo(file).fileName()));
    EXPECT_EQ(sheet(unit, 1), before);
    EXPECT_EQ(sheet(unit, 10), measures);
    EXPECT_EQ(rowsof(*session()->projectdb, all), rows);
    {
        // The same for a takeoff text file: memory running out at its
        // second entry.
        const QString text = tempDir() + QStringLiteral("/钢筋.tkq");
        QFile::remove(text);
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("takeoff/钢筋.tkq")), text));
        common::setFileChooser(std::make_unique<OneFile>(text));
        MemoryOutAtCall out(2);
        prompts().clear();
        click(QStringLiteral("miFsl"));
        common::setFileChooser(nullptr);
        EXPECT_TRUE(out.thrown);
        EXPECT_EQ(prompts().lasttext(), QStringLiteral("内存不足，未能读入文件[钢筋.tkq]，算量数据未能导入，工程未作任何改动。"));
        EXPECT_EQ(sheet(unit, 1), before);
        EXPECT_EQ(rowsof(*session()->projectdb, all), rows);
    }
    // And the next import goes in.
    common::setFileChooser(std::make_unique<OneFile>(file));
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miFsl"));
    common::setFileChooser(nullptr);
    EXPECT_NE(sheet(unit, 1), before);
}

// With no project open, the rows go into a new project named after the
// file: Esc pressed while they go in leaves no project file (nor the
// temporary one it was built in) and a file of that name byte for byte as
// it was, and so does a failure; an import that completes leaves the file holding the rows, open
// in a window.
TEST_F(TakeoffRoad, IntoANewProjectTheFileIsMadeOnlyWhenTheImportCompletes) {
    startwithnewproject(QStringLiteral("算量新工程"));
    if (HasFatalFailure()) return;
    for (QMdiSubWindow* sub : main()->mdiArea()->subWindowList()) delete sub;
    for (int slot = 0; slot < project::WindowSlots::kSlotCount; ++slot)
        if (app::windowslots().taken(slot)) app::windowslots().releaseslot(slot);
    settle();
    ASSERT_FALSE(session());

    const QString file = takeofffile();
    int measured = 0;
    {
        db::Database t;
        t.open(file, db::OpenMode::ReadOnly);
        measured = t.scalar(QStringLiteral("SELECT count(*) FROM \"分部分项\"")).toInt();
    }
    ASSERT_GE(measured, 4);
    const QDir projects(files::ProgramFolder::home() + QStringLiteral("/我的工程文件"));
    const QString made = projects.filePath(QStringLiteral("教学楼.vxqd"));
    const auto leftover = [&] {
        return projects.entryList({QStringLiteral("*教学楼*")}, QDir::Files | QDir::Hidden | QDir::System);
    };
    const auto stopmidway = [&](ui::Answer replace) {
        EscapeAtCall esc([&](int value, int maximum) { return maximum > 2 && maximum <= measured && value == maximum / 2; });
        prompts().clear();
        prompts().answer(replace);
        click(QStringLiteral("miFsl"));
        EXPECT_TRUE(esc.pressed);
        EXPECT_TRUE(esc.ended);
        EXPECT_EQ(prompts().texts().value(prompts().texts().size() - 1), exchange::kNewProjectStopped)
            << prompts().texts().join('\n').toStdString();
        EXPECT_FALSE(session()) << "a window opened on a project that was not made";
    };
    common::setFileChooser(std::make_unique<OneFile>(file));

    // No file of that name: none is made.
    QFile::remove(made);
    stopmidway(ui::Answer::Yes);
    EXPECT_EQ(leftover(), QStringList{});
    {
        // Nor when memory runs out midway through the rows (the pass the
        // import runs, not the new project's opening before it).
        MemoryOutAtCall out([&](int value, int maximum) {
            return ui::StoppableRun::current() && maximum > 2 && maximum <= measured && value == maximum / 2;
        });
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miFsl"));
        EXPECT_TRUE(out.thrown);
        EXPECT_EQ(prompts().lasttext(), QStringLiteral("内存不足，未能读入文件[%1]，算量数据未能导入，工程未作任何改动。")
                                            .arg(QFileInfo(file).fileName()));
        EXPECT_FALSE(session());
        EXPECT_EQ(leftover(), QStringList{});
    }

    // A file of that name, which the user agreed to replace, stays as it was.
    projects.mkpath(QStringLiteral("."));
    const QByteArray mine = "SQLite format 3\0 not replaced";
    {
        QFile f(made);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    stopmidway(ui::Answer::Yes);
    {
        QFile f(made);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), mine);
    }
    EXPECT_EQ(leftover(), QStringList{QStringLiteral("教学楼.vxqd")});

    // A template that cannot be used fails the import the same way.
    const QString templatefile = files::ProgramFolder::home() + QStringLiteral("/模板文件/演示清单计价.vxqd");
    QByteArray shipped;
    {
        QFile t(templatefile);
        ASSERT_TRUE(t.open(QIODevice::ReadWrite));
        shipped = t.readAll();
        t.resize(0);
        t.write("no project");
    }
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miFsl"));
    // The question, then the failure.
    ASSERT_EQ(prompts().texts().size(), 2) << prompts().texts().join('\n').toStdString();
    EXPECT_TRUE(prompts().texts()[1].startsWith(QStringLiteral("工程文件未能生成："))) << prompts().texts()[1].toStdString();
    EXPECT_FALSE(session());
    {
        QFile f(made);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), mine);
    }
    EXPECT_EQ(leftover(), QStringList{QStringLiteral("教学楼.vxqd")});
    {
        QFile t(templatefile);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(shipped);
    }

    // Completed, the file holds the rows and a window works on it.
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miFsl"));
    common::setFileChooser(nullptr);
    ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(QFileInfo(session()->projectpath).canonicalFilePath(), QFileInfo(made).canonicalFilePath());
    // The window's lock stands beside the file; the temporary file is gone.
    EXPECT_EQ(leftover().filter(QStringLiteral("importing")), QStringList{}) << leftover().join(' ').toStdString();
    db::Database saved;
    saved.open(made, db::OpenMode::ReadOnly);
    const QStringList rows = rowsof(saved, QStringLiteral("SELECT lb, coalesce(deh, ''), mc, gcl FROM tjb WHERE bg = 1 "
                                                         "AND lbid > 0 ORDER BY syid"));
    EXPECT_TRUE(rows.contains(QStringLiteral("子目|A1-5|人工挖沟槽|1.5"))) << rows.join('\n').toStdString();
    EXPECT_TRUE(sheet(*session()->curunit, 1).contains(QStringLiteral("子目|A1-5|人工挖沟槽|1.5")));
}

TEST_F(TakeoffRoad, AFileWithoutAUsableRowIsToldAndClearsNothing) {
    startwithnewproject(QStringLiteral("算量无数据"));
    if (HasFatalFailure()) return;
    const QList<qint64> old = typebillwithquotas(QStringLiteral("010101002"), 10, {{QStringLiteral("A1-1"), 10}});
    ASSERT_EQ(old.size(), 3);
    click(QStringLiteral("miFSave"));
    const qint64 unit = *session()->curunit;
    const QStringList before = sheet(unit, 1);
    const QStringList measures = sheet(unit, 10);
    ASSERT_TRUE(before.join('\n').contains(QStringLiteral("010101002")));

    // Every value of the file is a word where numbers belong.
    const QString file = takeofffile();
    {
        db::Database t;
        t.open(file, db::OpenMode::ReadWrite);
        t.execute(QStringLiteral("UPDATE \"分部分项\" SET bg = 'abc', lbid = 'abc', zj = 'abc', syid = 'abc', "
                                 "debh = 'abc', deh = 'abc', deid = 'abc', mc = 'abc', dw = 'abc', gcl = 'abc'"));
        t.execute(QStringLiteral("UPDATE \"定额信息\" SET \"编号\" = 'abc', \"定额库\" = 'abc'"));
    }
    common::setFileChooser(std::make_unique<OneFile>(file));
    prompts().clear();
    click(QStringLiteral("miFsl"));  // no question is asked: no answer is scripted
    common::setFileChooser(nullptr);

    // Told once, before any question, with the rows it could not use.
    ASSERT_EQ(prompts().texts().size(), 1) << prompts().texts().join('\n').toStdString();
    const QString told = prompts().texts().value(0);
    EXPECT_TRUE(told.contains(QStringLiteral("没有可以导入的数据，工程未作改动"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("8行数据不能使用"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("表[分部分项]第1行：bg[abc]不是1或2"))) << told.toStdString();
    EXPECT_EQ(sheet(unit, 1), before);
    EXPECT_EQ(sheet(unit, 10), measures);

    // The project file on disk keeps the typed rows after a save.
    click(QStringLiteral("miFSave"));
    db::Database saved;
    saved.open(session()->projectpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(rowsof(saved,
                     QStringLiteral("SELECT lb, coalesce(deh, ''), mc, gcl FROM tjb WHERE glid = ? AND bg = 1 "
                                    "AND lbid > 0 ORDER BY syid"),
                     {unit}),
              before);
}

TEST_F(TakeoffRoad, RowsThatCannotBeUsedAreLeftOutAndListed) {
    startwithnewproject(QStringLiteral("算量部分数据"));
    if (HasFatalFailure()) return;
    const qint64 unit = *session()->curunit;
    const QString file = takeofffile();
    {
        db::Database t;
        t.open(file, db::OpenMode::ReadWrite);
        t.execute(QStringLiteral("UPDATE \"分部分项\" SET gcl = 'abc' WHERE deh = 'A6-8'"));
        t.execute(QStringLiteral("UPDATE \"分部分项\" SET bg = 7 WHERE deh = 'A10-1'"));
    }
    common::setFileChooser(std::make_unique<OneFile>(file));
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miFsl"));
    common::setFileChooser(nullptr);

    const QString told = prompts().texts().join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("第5行：工程量[abc]不是数值"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("第8行：bg[7]不是1或2"))) << told.toStdString();
    const QString rows = sheet(unit, 1).join('\n');
    EXPECT_TRUE(rows.contains(QStringLiteral("子目|A1-5|人工挖沟槽|1.5"))) << rows.toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("A6-8"))) << rows.toStdString();
    EXPECT_FALSE(sheet(unit, 10).join('\n').contains(QStringLiteral("A10-1")));
}

// A takeoff database whose quota items lost their bills (the bills' rows
// are gone from the file, 10 divisions and 20 quota items on sheet 1 left):
// the sheet refuses each item, since no bill stands above it, and the
// import says so once, with the number of rows it left out, not in a box
// for every row; the divisions and the measures go in.
TEST_F(TakeoffRoad, QuotaItemsThatLostTheirBillAreToldOnceWithTheirNumber) {
    startwithnewproject(QStringLiteral("算量无清单"));
    if (HasFatalFailure()) return;
    // The sheet's top row, which the import keeps (with rows of its own
    // under it, which the import replaces).
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 10, {{QStringLiteral("A1-1"), 10}}).size(), 3);
    const qint64 unit = *session()->curunit;
    const QString file = takeofffile();
    {
        db::Database t;
        t.open(file, db::OpenMode::ReadWrite);
        db::Transaction tx(t);
        for (int k = 1; k < 10; ++k)
            t.execute(QStringLiteral("INSERT INTO \"分部分项\" SELECT * FROM \"分部分项\" WHERE rowid <= 8"));
        t.execute(QStringLiteral("DELETE FROM \"分部分项\" WHERE lbid = 2"));
        tx.commit();
        ASSERT_EQ(t.scalar(QStringLiteral("SELECT count(*) FROM \"分部分项\" WHERE bg = 1 AND lbid = 3")).toInt(), 20);
    }
    common::setFileChooser(std::make_unique<OneFile>(file));
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miFsl"));
    common::setFileChooser(nullptr);

    // The question, then one box for what was left out.
    const QStringList told = prompts().texts();
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_EQ(told[0], exchange::kTakeoffIntoOpen);
    EXPECT_EQ(told[1].count(sheet::kNeedBill), 1) << told[1].toStdString();
    EXPECT_TRUE(told[1].contains(sheet::kNeedBill + QStringLiteral("（20行未导入）"))) << told[1].toStdString();
    const QString rows = sheet(unit, 1).join('\n');
    EXPECT_EQ(sheet(unit, 1).filter(QStringLiteral("土石方工程")).size(), 10) << rows.toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("子目"))) << rows.toStdString();
    EXPECT_EQ(sheet(unit, 10).filter(QStringLiteral("|A10-1|综合脚手架|5")).size(), 10);
}

// A takeoff text of 10,000 entries: the first 2,000 are read (1,999 notes
// without "|", which add nothing, and one quota entry), the 8,000 quota
// entries after them are not, and the user is told so with their number.
TEST_F(TakeoffRoad, ATakeoffTextPastItsLimitSaysHowManyEntriesItDidNotRead) {
    startwithnewproject(QStringLiteral("算量文本"));
    if (HasFatalFailure()) return;
    const QList<qint64> typed = typebillwithquotas(QStringLiteral("010101002"), 10, {{QStringLiteral("A1-1"), 10}});
    ASSERT_EQ(typed.size(), 3) << prompts().texts().join('\n').toStdString();
    const QString file = tempDir() + QStringLiteral("/钢筋一万条.tkq");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int k = 1; k <= 10000; ++k)
            f.write(k < 2000 ? QByteArray("说明\r\n") : "A1-5|" + QByteArray::number(k) + "|\r\n");
    }
    common::setFileChooser(std::make_unique<OneFile>(file));
    prompts().clear();
    click(QStringLiteral("miFsl"));
    common::setFileChooser(nullptr);

    ASSERT_EQ(prompts().texts().size(), 1) << prompts().texts().join('\n').toStdString();
    EXPECT_TRUE(prompts().firsttext().contains(QStringLiteral("第2000条以后的8000条数据未读入"))) << prompts().firsttext().toStdString();
    // The 2,000th entry went in (2000 m3 of a quota in 100m3), the 2,001st did not.
    EXPECT_EQ(rowsof(*session()->projectdb,
                     QStringLiteral("SELECT gcl FROM tjb WHERE glid = ? AND bg = 1 AND deh = 'A1-5' AND dwxs = ?"),
                     {*session()->curunit, typed[1]}),
              QStringList{QStringLiteral("20")});
}


// 导入算量软件数据 brings quota items whose quantity is not the one their
// code entry gives them (1 unit of the quota, or the bill's quantity): each
// row's 合价 is its quantity × its unit price, in the window, in the
// project, after 汇总计算 and in the saved file, and the headings total it.
// Over the quota template a .tkq (the three entries, under 1.1.4 其他
//工程); over the bill template a takeoff database whose A1-5 holds 2.5 where
// its bill of 150 m3 would give 1.5.
TEST_F(TakeoffRoad, ImportedItemsArePricedAtTheQuantityTheyBring) {
    struct Expected {
        const char* code;
        double quantity, price, amount;
    };
    const struct {
        const char* what;
        const char* templatename;
        bool asked;  // the question before a takeoff database replaces the sheets
        QList<Expected> items;
        const char* heading;  // the heading the items stand under, and its total
        double headingtotal;
    } cases[] = {
        {"takeoff text",
         "演示定额预算",
         false,
         {{"A3-21", 2.5, 4947.81, 12369.53}, {"A3-19", 0.85, 5631.68, 4786.93}, {"A2-4", 1.62, 4921.88, 7973.45}},
         "1.1.4 其他工程",
         25129.91},
        {"takeoff database", "演示清单计价", true, {{"A1-5", 2.5, 0, 0}}, "挖沟槽土方(算量)", 0},
    };
    // The quota project as the wizard makes it with the library's project
    // list (its headings); the bill project beside it, whose sheets the
    // import replaces.
    startwithnewproject(QStringLiteral("算量定额"), QStringLiteral("演示定额预算"), true);
    if (HasFatalFailure()) return;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) newproject(QString::fromUtf8(c.what), QString::fromUtf8(c.templatename));
        const qint64 unit = *session()->curunit;
        QString file;
        if (c.asked) {
            file = takeofffile();
            db::Database t;
            t.open(file, db::OpenMode::ReadWrite);
            t.execute(QStringLiteral("UPDATE \"分部分项\" SET gcl = 2.5 WHERE deh = 'A1-5'"));
        } else {
            file = tempDir() + QStringLiteral("/钢筋.tkq");
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("A3-21|2.5|\r\nA3-19|0.85|\r\nA2-4|16.2|\r\n");
        }
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        common::setFileChooser(std::make_unique<OneFile>(file));
        prompts().clear();
        if (c.asked) prompts().answer(ui::Answer::Yes);
        click(QStringLiteral("miFsl"));
        common::setFileChooser(nullptr);

        db::Database& d = *session()->projectdb;
        const auto item = [&](db::Database& db, const char* code) {
            return rowsof(db, QStringLiteral("SELECT id, gcl, dj, hj FROM tjb WHERE glid = ? AND bg = 1 AND deh = ?"),
                          {unit, QString::fromLatin1(code)})
                .value(0)
                .split(QLatin1Char('|'));
        };
        // Each item as stored: its quantity, and its amount quantity × price.
        const auto checkitems = [&](db::Database& db, const char* where) {
            SCOPED_TRACE(where);
            for (const Expected& e : c.items) {
                SCOPED_TRACE(e.code);
                const QStringList r = item(db, e.code);
                ASSERT_EQ(r.size(), 4) << "no item";
                EXPECT_DOUBLE_EQ(r[1].toDouble(), e.quantity);
                if (e.price > 0) {
                    EXPECT_MONEY_EQ(r[2].toDouble(), e.price);
                    EXPECT_MONEY_EQ(r[3].toDouble(), e.amount);
                }
                // The product rounded to the cent.
                EXPECT_NEAR(r[3].toDouble(), r[1].toDouble() * r[2].toDouble(), 0.005 + 1e-6);
                EXPECT_GT(r[3].toDouble(), 0);
            }
            // The heading totals its rows; a bill by its 综合单价, the
            // cents of its rows' total a unit of it, times its quantity.
            const QStringList h =
                rowsof(db, QStringLiteral("SELECT id, hj, lb, gcl, dj FROM tjb WHERE glid = ? AND bg = 1 AND mc = ?"),
                       {unit, QString::fromUtf8(c.heading)})
                    .value(0)
                    .split(QLatin1Char('|'));
            ASSERT_EQ(h.size(), 5) << c.heading;
            const double children =
                db.scalar(QStringLiteral("SELECT sum(hj) FROM tjb WHERE dwxs = ?"), {h[0].toLongLong()}).toDouble();
            if (h[2] == QStringLiteral("清单")) {
                EXPECT_MONEY_EQ(h[4].toDouble(), std::round(children / h[3].toDouble() * 100) / 100);
                EXPECT_MONEY_EQ(h[1].toDouble(), std::round(h[4].toDouble() * h[3].toDouble() * 100) / 100);
            } else {
                EXPECT_MONEY_EQ(h[1].toDouble(), children);
            }
            if (c.headingtotal > 0) {
                EXPECT_MONEY_EQ(h[1].toDouble(), c.headingtotal);
            }
        };
        checkitems(d, "as imported");
        if (HasFatalFailure()) return;
        // The window shows the stored quantity and amount.
        for (const Expected& e : c.items) {
            SCOPED_TRACE(e.code);
            const QStringList r = item(d, e.code);
            const int row = rowof(r[0].toLongLong());
            ASSERT_GE(row, 0);
            EXPECT_DOUBLE_EQ(sheet1().text(row, 8).toDouble(), e.quantity);
            EXPECT_MONEY_EQ(sheet1().text(row, 10).toDouble(), r[3].toDouble());
        }
        click(QStringLiteral("miEzjs"));
        checkitems(d, "after 汇总计算");
        if (HasFatalFailure()) return;
        // The quota unit's 直接工程费 on 费用汇总 is what its items cost.
        if (c.headingtotal > 0) {
            EXPECT_MONEY_EQ(d.scalar(QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND LayerID = '001'"),
                                     {unit})
                                .toDouble(),
                            c.headingtotal);
        }
        click(QStringLiteral("miFSave"));
        db::Database saved;
        saved.open(session()->projectpath, db::OpenMode::ReadOnly);
        checkitems(saved, "saved");
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace gj::test
