// Commands pressed in the window as a new user presses them (mouse on the
// cell, toolbar, keys, dialog buttons), offscreen: each does in the window
// what its function does, or says why it did nothing, and the project
// file holds what the window shows.
#include <QTabWidget>

#include "road_fixture.h"
#include "support/modal_dialog.h"

namespace gj::test {
namespace {

class PressedRoad : public RoadFixture {
protected:
    QString text(const QString& sql, const QVariantList& params = {}) {
        return session()->projectdb->scalar(sql, params).toString();
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        return session()->projectdb->scalar(sql, params).toInt();
    }
    // A click of the left button on a cell of grid n, where the user sees it.
    void clickcell(int n, int row, int col) {
        grid::GridView* view = window()->mstj(n);
        ASSERT_TRUE(view && view->isVisible()) << "grid " << n << " is not shown";
        const QModelIndex at = view->cellIndex(row, col);
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        settle();
    }
    // The sheet row whose name cell reads `name`.
    int sheetrow(const QString& name) { return sheet1().findRow(name, 2, 4); }
    // The lower tab captioned `caption` of the sheet tab shown.
    void showlowertab(const QString& caption) {
        QTabWidget* lower = window()->sstab1(1);
        for (int i = 0; i < lower->count(); ++i)
            if (lower->tabText(i) == caption && lower->isTabVisible(i)) {
                lower->setCurrentIndex(i);
                settle();
                return;
            }
        ADD_FAILURE() << "no lower tab " << caption.toStdString();
    }
};

// On the bill template's own headings, 插入 on the 分项 垫层 (no bill under
// it) says why it adds nothing, whether the sheet or the fee panel below it
// was clicked last; a quota code typed into the heading's code cell is
// refused and the heading keeps its chapter code.
TEST_F(PressedRoad, InsertOnAHeadingSaysWhyWhicheverGridWasClickedLast) {
    startwithnewproject(QStringLiteral("插入"), QStringLiteral("演示清单计价"), true);
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const int heading = sheetrow(QStringLiteral("1.1.2.2 垫层"));
    ASSERT_GE(heading, 2);
    const qint64 id = rowid(heading);
    const int rows = sheet1().rowCount();
    const int records = count(QStringLiteral("SELECT count(*) FROM tjb"));
    const QString refused = QStringLiteral("请先增加清单后才可以增加子目！");

    clickcell(1, heading, 2);
    prompts().clear();
    click(QStringLiteral("miEinsert"));
    EXPECT_EQ(prompts().texts(), QStringList{refused});

    // The fee panel under the sheet is clicked, then the heading's code cell
    // again (the sheet's cursor never left it).
    showlowertab(QStringLiteral("工程取费及费用设置"));
    clickcell(6, window()->mstj(6)->grid()->fixedRows(), 2);
    clickcell(1, heading, 2);
    prompts().clear();
    click(QStringLiteral("miEinsert"));
    EXPECT_EQ(prompts().texts(), QStringList{refused});
    EXPECT_EQ(sheet1().rowCount(), rows);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tjb")), records);

    // The code typed next goes into the heading's own cell: refused.
    prompts().clear();
    typeinto(heading, 2, QStringLiteral("A1-1"));
    EXPECT_EQ(prompts().texts(),
              QStringList{QStringLiteral("[分项]行不能输入定额[A1-1]：请先用“插入”在清单下增加子目行，"
                                         "再在子目行输入定额编号。")});
    EXPECT_EQ(sheet1().text(rowof(id), 2), QStringLiteral("010404"));
    EXPECT_EQ(sheet1().text(rowof(id), 4), QStringLiteral("1.1.2.2 垫层"));
    EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}), QStringLiteral("010404"));
    EXPECT_EQ(text(QStringLiteral("SELECT lb FROM tjb WHERE id = ?"), {id}), QStringLiteral("分项"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM hlb WHERE id = ?"), {id}), 0);

    // A chapter code typed there is the heading's to keep.
    prompts().clear();
    typeinto(rowof(id), 2, QStringLiteral("010405"));
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT deh FROM tjb WHERE id = ?"), {id}), QStringLiteral("010405"));
}

}  // namespace
}  // namespace gj::test
