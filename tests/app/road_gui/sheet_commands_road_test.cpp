// Commands as the user gives them in the real main window, on one typed
// estimate each: the related items a typed quota offers, ticked and taken
// with 确定; a quota combination typed into the code cell; the rows of the
// fee summary moved with 向上移动 and 向下移动; 另存为 through the menu and
// its save dialog; 生成预算文件 of a quota budget.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include "app/forms/program_dialogs.h"
#include "app/open_project.h"
#include "libraries/forms/related_dialogs.h"
#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"
#include "road_fixture.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"

namespace gj::test {
namespace {

class CommandRoad : public RoadFixture {
protected:
    // The dialogs the program installs at its start (main.cpp).
    void SetUp() override {
        RoadFixture::SetUp();
        app::installprogramdialogs();
    }
    db::Database& d() { return *session()->projectdb; }
    // The children of a row in sheet order.
    QStringList children(qint64 id) {
        return rowsof(d(), QStringLiteral("SELECT deh FROM tjb WHERE dwxs = ? ORDER BY syid, id1"), {id});
    }
    double sumofchildren(qint64 id) {
        return d().scalar(QStringLiteral("SELECT sum(hj) FROM tjb WHERE dwxs = ?"), {id}).toDouble();
    }
};

// 关联相关子目: a quota typed into a new row offers its related items; the
// ticked ones go in with 确定, each linked to the item and priced, and the
// bill and top row take them. A combination typed into the code cell is the
// item's code and prices it from every part, and the bill rolls up at once.
TEST_F(CommandRoad, RelatedItemsAndACombinationTypedIntoTheSheet) {
    startwithnewproject(QStringLiteral("关联子目"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010501003"), 20, {{QStringLiteral("A1-1"), 10}});
    ASSERT_EQ(ids.size(), 3) << prompts().texts().join('\n').toStdString();
    const qint64 top = ids[0], bill = ids[1];

    select(rowof(ids[2]), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 item = rowid(sheet1().currentRow());
    int offered = 0;
    prompts().clear();
    // The dialog is answered from its own loop: nothing is forced out of
    // the sheet's editor while its Enter is still being handled.
    const bool shown = whenmodal<libraries::Frmglde>([&] { typeinto(rowof(item), 2, QStringLiteral("A3-8")); },
                                                     [&](libraries::Frmglde* dialog) {
                                                         offered = dialog->grid().rowCount() - 1;
                                                         dialog->selectall()->click();
                                                         dialog->okbutton()->click();
                                                     });
    ASSERT_TRUE(shown) << "关联相关子目 did not come up";
    ASSERT_GT(offered, 0);
    const QStringList related =
        rowsof(d(), QStringLiteral("SELECT deh FROM tjb WHERE tz = ? AND lb = '子目' ORDER BY id"), {QString::number(item)});
    EXPECT_FALSE(related.isEmpty()) << prompts().texts().join('\n').toStdString();
    for (const QString& code : related) {
        SCOPED_TRACE(code.toStdString());
        const qint64 id =
            d().scalar(QStringLiteral("SELECT id FROM tjb WHERE tz = ? AND deh = ?"), {QString::number(item), code}).toLongLong();
        EXPECT_GT(number(id, "gcl"), 0);
        EXPECT_GT(number(id, "hj"), 0);
    }
    // Every row told is one that was not placed, the others are in.
    const QString told = prompts().texts().join('\n');
    EXPECT_EQ(related.size() + (told.isEmpty() ? 0 : told.count(QLatin1Char('\n'))), offered) << told.toStdString();
    EXPECT_NEAR(number(bill, "hj"), num::roundHalfAway(number(bill, "dj") * 20, 2), 0.005);

    // A combination typed into a new row's code cell.
    select(rowof(item), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 combined = rowid(sheet1().currentRow());
    typeinto(rowof(combined), 2, QStringLiteral("A1-1+A1-2*2"));
    typeinto(rowof(combined), 8, QStringLiteral("0.5"));
    EXPECT_EQ(sheet1().text(rowof(combined), 2), QStringLiteral("A1-1+A1-2*2"));
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT debh FROM tjb WHERE id = ?"), {combined}).toString(), QStringLiteral("A1-1"));
    const double labour = d().scalar(QStringLiteral("SELECT shl FROM hlb WHERE id = ? AND cjid = '000101'"), {combined}).toDouble();
    EXPECT_NEAR(labour, 19.6 + 2 * 31.8, 1e-9) << "labour of A1-1 and twice A1-2";
    EXPECT_GT(number(combined, "hj"), 0);
    // The bill and the top row follow at once, to the cent.
    const double items = sumofchildren(bill);
    EXPECT_NEAR(number(bill, "dj"), num::roundHalfAway(items / 20, 2), 0.005);
    EXPECT_NEAR(number(bill, "hj"), num::roundHalfAway(number(bill, "dj") * 20, 2), 0.005);
    EXPECT_NEAR(number(top, "hj"), sumofchildren(top), 0.005);
}

// 向上移动 and 向下移动 on the measure table, the fee summary and the project
// summary: the selected row changes places with its neighbour and back, and
// every amount and the unit's totals stay as they were.
TEST_F(CommandRoad, FeeAndSummaryRowsMoveWithTheToolsAndTheTotalsStay) {
    startwithnewproject(QStringLiteral("费用行移动"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(typebillwithquotas(QStringLiteral("010101002"), 50, {{QStringLiteral("A1-1"), 50}}).size(), 3);
    const qint64 unit = *session()->curunit;
    const auto variable = [&](const char* name) {
        return project::readxtbl(d(), unit, QLatin1String(name)).value_or(0);
    };
    struct Case {
        int tab;
        const char* amounts;  // the table's rows of the unit, with their amounts
        const char* total;    // whether the row of a key is a total row (合计)
    };
    const Case cases[] = {
        {3, "SELECT mc, je FROM csxmb WHERE syid = ?", "SELECT hj FROM csxmb WHERE rowid = ?"},
        {5, "SELECT mc, je FROM hzb WHERE syid = 0 AND glid = ?", "SELECT hj FROM hzb WHERE stid = ?"},
        {7, "SELECT mc, je FROM xmb WHERE ? > 0", "SELECT hj FROM xmb WHERE stid = ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        window()->sstab1(0)->setCurrentIndex(c.tab);
        settle();
        const double zzj = variable("zzj");
        ASSERT_GT(zzj, 0);
        const int gridno = session()->curgrid;
        grid::GridData& grid = *session()->window.mstj(gridno);
        const int key = grid.colCount() - 1;
        const auto order = [&] {
            QStringList keys;
            for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) keys << grid.text(r, key);
            return keys;
        };
        const auto amounts = [&] {
            QStringList out = rowsof(d(), QString::fromLatin1(c.amounts), {unit});
            out.sort();
            return out;
        };
        const auto istotal = [&](int row) {
            return d().scalar(QString::fromLatin1(c.total), {grid.text(row, key).toLongLong()}).toInt() != 0;
        };
        const int first = grid.fixedRows();
        ASSERT_GT(grid.rowCount(), first + 1);
        ASSERT_FALSE(istotal(first) || istotal(first + 1)) << "the first two rows are to change places";
        const QStringList rows = order(), before = amounts();
        const QString moved = grid.text(first, key);
        grid::GridView* view = window()->mstj(gridno);
        view->setCurrentIndex(view->cellIndex(first, 2));
        settle();
        click(QStringLiteral("miEmove2"));
        EXPECT_EQ(grid.text(first + 1, key), moved) << "moved down";
        EXPECT_EQ(amounts(), before);
        EXPECT_NEAR(variable("zzj"), zzj, 0.005);
        view->setCurrentIndex(view->cellIndex(grid.findRow(moved, first, key), 2));
        settle();
        click(QStringLiteral("miEmove1"));
        EXPECT_EQ(order(), rows) << "back in its place";
        EXPECT_EQ(amounts(), before);
        EXPECT_NEAR(variable("zzj"), zzj, 0.005);
    }
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
}

// 另存为 from the menu: the name typed in its dialog without an extension
// becomes the project file, which holds the typed rows, and the window goes
// on with it; 生成预算文件 then makes the quota budget's budget file beside
// the projects, asking first.
TEST_F(CommandRoad, SaveAsAndTheBudgetFileThroughTheMenu) {
    startwithnewproject(QStringLiteral("未存预算"), QStringLiteral("演示定额预算"));
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    click(QStringLiteral("miEinsert"));
    const qint64 item = rowid(sheet1().currentRow());
    typeinto(rowof(item), 2, QStringLiteral("A1-1"));
    typeinto(rowof(item), 8, QStringLiteral("10"));
    ASSERT_GT(number(item, "hj"), 0);

    const QString typed = tempDir() + QStringLiteral("/定额预算乙");
    const QString written = typed + QStringLiteral(".vxqd");
    common::setFileChooser(std::make_unique<OneFile>(typed));
    click(QStringLiteral("miFSaveAs"));
    common::setFileChooser(nullptr);
    ASSERT_TRUE(QFileInfo::exists(written)) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(session()->projectpath, app::canonicalprojectpath(written));
    // The window's caption is the new file, and the project is named after it.
    ASSERT_NE(window()->parentWidget(), nullptr);
    EXPECT_EQ(window()->parentWidget()->windowTitle(), session()->projectpath);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = 1")).toString(), QStringLiteral("定额预算乙"));
    const double quantity = number(item, "gcl");
    {
        db::Database file;
        file.open(written, db::OpenMode::ReadOnly);
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ? AND deh = 'A1-1'"), {item}).toDouble(), quantity);
        // The file written holds the name the window shows, not the old one.
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = 1")).toString(), QStringLiteral("定额预算乙"));
        EXPECT_EQ(file.scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'ysmc'")).toString(),
                  d().scalar(QStringLiteral("SELECT nr FROM gcxx WHERE bl = 'ysmc'")).toString());
    }
    EXPECT_EQ(window()->tree2()->topLevelItem(0)->text(0), QStringLiteral("定额预算乙"));
    // Typing goes on into the new file's working copy.
    typeinto(rowof(item), 8, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(number(item, "gcl"), quantity * 1.2);

    const QString budget = programFolder() + QStringLiteral("/我的工程文件/定额预算乙.jrys");
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    prompts().answer(ui::Answer::No);
    click(QStringLiteral("miFdcwj"));
    ASSERT_TRUE(QFileInfo::exists(budget)) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(prompts().texts().value(0), QStringLiteral("是否生成预算文件？"));
    db::Database file;
    file.open(budget, db::OpenMode::ReadOnly);
    EXPECT_DOUBLE_EQ(file.scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {item}).toDouble(), quantity * 1.2);
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '计价方式'")).toString(), QStringLiteral("4"));
    EXPECT_EQ(session()->projectdb->path(), session()->workcopypath);
}

}  // namespace
}  // namespace gj::test
