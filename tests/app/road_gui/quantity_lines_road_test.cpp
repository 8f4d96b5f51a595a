// The quantity lines of an item (子目工程量计算 → 工程量计算), driven as the
// user drives them: typed into, inserted, opened by a double-click, summed
// into the item's quantity and money; a typed quantity kept beside a
// graphic calculation; formulas that cannot be worked out told and not
// stored; 撤消 of a quantity expression giving back the figures before it.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "calc/forms/forgs.h"
#include "road_fixture.h"
#include "sheet/detail_edits.h"

namespace gj::test {
namespace {

const QString kBadFormula = sheet::kBadLineFormula;

class QuantityLinesRoad : public RoadFixture {
protected:
    grid::GridView* linesview() { return window()->mstj(9); }
    grid::GridData& lines() { return *session()->window.mstj(9); }
    QPushButton* button(int index) {
        return window()->findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(index));
    }
    // The editor open in a grid's view, null when none is.
    static QLineEdit* openeditor(grid::GridView* view) {
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    void typeintoeditor(grid::GridView* view, const QString& text) {
        QLineEdit* editor = openeditor(view);
        ASSERT_NE(editor, nullptr) << "no editor open";
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    // The column of sheet 1 under a caption of its header rows.
    int sheetcol(const QString& caption) {
        for (int r = 0; r < sheet1().fixedRows(); ++r)
            for (int c = 0; c < sheet1().colCount(); ++c)
                if (sheet1().text(r, c) == caption) return c;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return 0;
    }
    // Formula and value of each line of an item, in line order.
    QStringList storedlines(db::Database& d, qint64 id) {
        QStringList out;
        for (db::Recordset rs =
                 d.query(QStringLiteral("SELECT gs, gcl FROM gcl WHERE id = ? ORDER BY row"), {id});
             !rs.eof(); rs.moveNext())
            out << rs.text(QStringLiteral("gs")) + QLatin1Char('=') +
                       num::plainText(rs.number(QStringLiteral("gcl")));
        return out;
    }
    QStringList shownlines() {
        QStringList out;
        for (int r = lines().fixedRows(); r < lines().rowCount(); ++r)
            out << lines().text(r, 1) + QLatin1Char('=') + lines().text(r, 2);
        return out;
    }
    double stored(db::Database& d, qint64 id, const char* field) {
        return d.scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(field)), {id})
            .toDouble();
    }
    // The bill and its one quota item typed by code; the item's quantity
    // typed as `quantity` into its 工程量 cell.
    QList<qint64> billwithquota(const QString& quota, const QString& quantity) {
        const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101001"), 10, {{quota, 1}});
        if (ids.size() != 3) return ids;
        typeinto(rowof(ids[2]), 8, quantity);
        return ids;
    }
    void openlinesof(qint64 item) {
        select(rowof(item), 4);
        click(QStringLiteral("miEdegcl"));
        settle();
    }
};

// The grid shows its captions and the columns the user types into; a new
// line (插入行) opens for typing, a click and F2 open a line, a double-click
// opens the line clicked; labels, brackets and several lines sum into the
// item's quantity and money, on screen and in the saved file.
TEST_F(QuantityLinesRoad, LinesAreTypedInsertedAndOpenedAndTheirSumPricesTheItem) {
    startwithnewproject(QStringLiteral("工程量行"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = billwithquota(QStringLiteral("A1-1"), QStringLiteral("100"));
    ASSERT_EQ(ids.size(), 3) << prompts().texts().join('\n').toStdString();
    const qint64 bill = ids[1], item = ids[2];
    const QString billname = sheet1().text(rowof(bill), 4);
    ASSERT_DOUBLE_EQ(number(item, "gcl"), 1);
    const double price = number(item, "dj");
    ASSERT_GT(price, 0);
    openlinesof(item);
    EXPECT_EQ(window()->sstab1(1)->tabText(window()->sstab1(1)->currentIndex()),
              QStringLiteral("子目工程量"));

    // Captions over the user's four columns; the graphic record, the line
    // number, the item and the key are not shown.
    EXPECT_EQ((QStringList{lines().text(0, 0), lines().text(0, 1), lines().text(0, 2), lines().text(0, 3)}),
              (QStringList{"图号", "计算式", "工程量", "备注"}));
    for (int c = 0; c < lines().colCount(); ++c) EXPECT_EQ(linesview()->isColumnHidden(c), c > 3) << c;
    // The typed quantity is the item's first line.
    EXPECT_EQ(shownlines(), QStringList{"100=100"});

    // 插入行: a new line after it, open for its formula.
    prompts().clear();
    button(5)->click();
    settle();
    ASSERT_EQ(lines().rowCount(), lines().fixedRows() + 2);
    typeintoeditor(linesview(), QStringLiteral("12.5[长]*(8.4+0.3*2)[宽]*1.8[深]"));
    EXPECT_EQ(shownlines(), (QStringList{"100=100", "12.5[长]*(8.4+0.3*2)[宽]*1.8[深]=202.5"}));
    EXPECT_DOUBLE_EQ(number(item, "gcl"), 3.025);
    EXPECT_MONEY_EQ(number(item, "hj"), num::roundHalfAway(3.025 * price, 2));
    EXPECT_EQ(sheet1().text(rowof(item), 7), QStringLiteral("(302.5)/100"));
    EXPECT_EQ(sheet1().text(rowof(item), 8), QStringLiteral("3.025"));
    // The bill keeps its name.
    EXPECT_EQ(sheet1().text(rowof(bill), 4), billname);

    // A double-click on the first line opens it where it was clicked.
    const int first = lines().fixedRows();
    const QRect cell = linesview()->visualRect(linesview()->cellIndex(first, 1));
    QTest::mouseClick(linesview()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(linesview()->viewport(), Qt::LeftButton, {}, cell.center());
    settle();
    typeintoeditor(linesview(), QStringLiteral("(20+30)*2"));
    EXPECT_EQ(shownlines(), (QStringList{"(20+30)*2=100", "12.5[长]*(8.4+0.3*2)[宽]*1.8[深]=202.5"}));
    EXPECT_EQ(sheet1().text(rowof(bill), 4), billname);

    // F2 on the first line's drawing number opens it.
    linesview()->setCurrentIndex(linesview()->cellIndex(first, 0));
    settle();
    QTest::keyClick(linesview(), Qt::Key_F2);
    settle();
    typeintoeditor(linesview(), QStringLiteral("基础-1"));
    EXPECT_EQ(lines().text(first, 0), QStringLiteral("基础-1"));

    // 插入行 on the second line and a third line with a division.
    linesview()->setCurrentIndex(linesview()->cellIndex(first + 1, 1));
    settle();
    button(5)->click();
    settle();
    typeintoeditor(linesview(), QStringLiteral("45/3"));
    EXPECT_EQ(shownlines(),
              (QStringList{"(20+30)*2=100", "12.5[长]*(8.4+0.3*2)[宽]*1.8[深]=202.5", "45/3=15"}));
    EXPECT_DOUBLE_EQ(number(item, "gcl"), 3.175);

    // 删除行 on the second line.
    linesview()->setCurrentIndex(linesview()->cellIndex(first + 1, 1));
    settle();
    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    button(6)->click();
    settle();
    EXPECT_EQ(shownlines(), (QStringList{"(20+30)*2=100", "45/3=15"}));
    EXPECT_DOUBLE_EQ(number(item, "gcl"), 1.15);

    // A line names the lines above it by number (F1, F2, …); it follows
    // when the line it names changes.
    linesview()->setCurrentIndex(linesview()->cellIndex(first + 1, 1));
    settle();
    button(5)->click();
    settle();
    typeintoeditor(linesview(), QStringLiteral("F1/4+F2"));
    EXPECT_EQ(shownlines(), (QStringList{"(20+30)*2=100", "45/3=15", "F1/4+F2=40"}));
    typeintoview(linesview(), first, 1, QStringLiteral("(20+30)*4"));
    EXPECT_EQ(shownlines(), (QStringList{"(20+30)*4=200", "45/3=15", "F1/4+F2=65"}));
    EXPECT_DOUBLE_EQ(number(item, "gcl"), 2.8);

    std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(storedlines(*file, item), (QStringList{"(20+30)*4=200", "45/3=15", "F1/4+F2=65"}));
    EXPECT_DOUBLE_EQ(stored(*file, item, "gcl"), 2.8);
    EXPECT_MONEY_EQ(stored(*file, item, "hj"), num::roundHalfAway(2.8 * price, 2));
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT mc FROM tjb WHERE id = ?"), {bill}).toString(), billname);
}

// A quantity typed into the item (100m3) stays a line of its own; the
// graphic calculation (不放坡基坑, 55.44 m3) is added beside it with its
// formula worked out, and the item prices the sum.
TEST_F(QuantityLinesRoad, AGraphicResultIsAddedBesideATypedQuantity) {
    startwithnewproject(QStringLiteral("图形计算"));
    if (HasFatalFailure()) return;
    // A1-1 under a bill without a quantity: the item's own quantity has no
    // bill to be a share of.
    const QList<qint64> ids =
        typebillwithquotas(QStringLiteral("010101001"), 0, {{QStringLiteral("A1-1"), 1}});
    ASSERT_EQ(ids.size(), 3) << prompts().texts().join('\n').toStdString();
    const qint64 item = ids[2];
    typeinto(rowof(item), 8, QStringLiteral("(45.6+12.4)*6.2"));
    ASSERT_DOUBLE_EQ(number(item, "gcl"), 3.596);
    const double price = number(item, "dj");
    EXPECT_MONEY_EQ(number(item, "hj"), num::roundHalfAway(3.596 * price, 2));
    openlinesof(item);
    EXPECT_EQ(shownlines(), QStringList{"(45.6+12.4)*6.2=359.6"});

    bool seen = false;
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* w = qobject_cast<calc::Forgs*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || seen) return;
        seen = true;
        settle();
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        const auto found =
            tree->findItems(QStringLiteral("不放坡基坑"), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            ADD_FAILURE() << "no formula 不放坡基坑";
            w->hide();
            return;
        }
        tree->scrollToItem(found[0]);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
        settle();
        auto* view = w->findChild<grid::GridView*>(QStringLiteral("MSFlexGrid1"));
        grid::GridData& vars = *view->grid();
        const QHash<QString, QString> values{{"A", "3.6"}, {"B", "2.4"}, {"C", "0.3"}, {"H", "4.4"}};
        for (int r = 1; r < vars.rowCount(); ++r)
            if (values.contains(vars.text(r, 1).trimmed()))
                typeintoview(view, r, 2, values[vars.text(r, 1).trimmed()]);
        w->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
        settle();
        if (w->isVisible()) {
            ADD_FAILURE() << "计算 left the window open";
            w->hide();
        }
    });
    t.start();
    button(14)->click();
    settle();
    t.stop();
    ASSERT_TRUE(seen) << "图形计算 showed no window";

    EXPECT_EQ(shownlines(), (QStringList{"(45.6+12.4)*6.2=359.6", "(3.6+2*0.3)*(2.4+2*0.3)*4.4=55.44"}));
    EXPECT_EQ(lines().text(lines().fixedRows() + 1, 3), QStringLiteral("不放坡基坑"));
    EXPECT_DOUBLE_EQ(number(item, "gcl"), 4.1504);
    EXPECT_EQ(sheet1().text(rowof(item), 8), QStringLiteral("4.1504"));
    EXPECT_MONEY_EQ(number(item, "hj"), num::roundHalfAway(4.1504 * price, 2));
    EXPECT_EQ(sheet1().text(rowof(item), sheetcol(QStringLiteral("综合合价"))),
              num::plainText(num::roundHalfAway(4.1504 * price, 2)));
    std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(storedlines(*file, item),
              (QStringList{"(45.6+12.4)*6.2=359.6", "(3.6+2*0.3)*(2.4+2*0.3)*4.4=55.44"}));
    EXPECT_DOUBLE_EQ(stored(*file, item, "gcl"), 4.1504);
    EXPECT_MONEY_EQ(stored(*file, item, "hj"), num::roundHalfAway(4.1504 * price, 2));
}

// A quantity typed with five places (A3-19, t, under a bill of 10) keeps
// them as the item's line, and the next line adds to it without the item
// moving by what a line of fewer places would have dropped.
TEST_F(QuantityLinesRoad, ALineKeepsThePlacesOfTheQuantityTyped) {
    startwithnewproject(QStringLiteral("五位小数"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = billwithquota(QStringLiteral("A3-19"), QStringLiteral("0.51096"));
    ASSERT_EQ(ids.size(), 3) << prompts().texts().join('\n').toStdString();
    const qint64 item = ids[2];
    const double price = number(item, "dj");
    EXPECT_DOUBLE_EQ(number(item, "gcl"), 0.51096);
    openlinesof(item);
    EXPECT_EQ(shownlines(), QStringList{"0.51096=0.51096"});
    button(5)->click();
    settle();
    typeintoeditor(linesview(), QStringLiteral("10"));
    EXPECT_EQ(shownlines(), (QStringList{"0.51096=0.51096", "10=10"}));
    EXPECT_EQ(sheet1().text(rowof(item), 8), QStringLiteral("10.51096"));
    std::unique_ptr<db::Database> file = savedfile();
    EXPECT_DOUBLE_EQ(stored(*file, item, "gcl"), 10.51096);
    EXPECT_MONEY_EQ(stored(*file, item, "hj"), num::roundHalfAway(10.51096 * price, 2));
}

// A formula that cannot be worked out, typed into the item's 计算式 or 工程量
// or into a quantity line, is told and nothing is stored: the item keeps
// its quantity and money.
TEST_F(QuantityLinesRoad, AFormulaThatCannotBeWorkedOutIsToldAndNotStored) {
    startwithnewproject(QStringLiteral("坏公式"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = billwithquota(QStringLiteral("A1-1"), QStringLiteral("250"));
    ASSERT_EQ(ids.size(), 3) << prompts().texts().join('\n').toStdString();
    const qint64 bill = ids[1], item = ids[2];
    const double quantity = number(item, "gcl"), money = number(item, "hj"), billmoney = number(bill, "hj");
    ASSERT_DOUBLE_EQ(quantity, 2.5);
    const QString expression = sheet1().text(rowof(item), 7);
    const struct {
        int col;
        const char* text;
    } cases[] = {{7, "12.5*(3+"}, {7, "5/0"}, {8, "12.5*(3+"}, {8, "5/0"}, {8, "2**3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in column " + std::to_string(c.col));
        prompts().clear();
        typeinto(rowof(item), c.col, QString::fromUtf8(c.text));
        EXPECT_EQ(prompts().texts(), QStringList{kBadFormula});
        EXPECT_EQ(sheet1().text(rowof(item), 7), expression);
        EXPECT_EQ(sheet1().text(rowof(item), 8), QStringLiteral("2.5"));
        EXPECT_DOUBLE_EQ(number(item, "gcl"), quantity);
        EXPECT_MONEY_EQ(number(item, "hj"), money);
        EXPECT_MONEY_EQ(number(bill, "hj"), billmoney);
    }
    openlinesof(item);
    const int first = lines().fixedRows();
    for (const char* text : {"12.5*(3+", "5/0"}) {
        SCOPED_TRACE(text);
        prompts().clear();
        typeintoview(linesview(), first, 1, QString::fromUtf8(text));
        EXPECT_EQ(prompts().texts(), QStringList{kBadFormula});
        EXPECT_EQ(shownlines(), QStringList{"250=250"});
        EXPECT_DOUBLE_EQ(number(item, "gcl"), quantity);
        EXPECT_MONEY_EQ(number(item, "hj"), money);
    }
    std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(storedlines(*file, item), QStringList{"250=250"});
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT jsgs FROM tjb WHERE id = ?"), {item}).toString(),
              expression);
    EXPECT_DOUBLE_EQ(stored(*file, item, "gcl"), quantity);
    EXPECT_MONEY_EQ(stored(*file, item, "hj"), money);
    EXPECT_MONEY_EQ(stored(*file, bill, "hj"), billmoney);
}

// A1-21 (1000m3) carries the bill's 303.32196 down; a new expression typed
// into its 计算式 and taken back with 撤消 gives back the expression, the
// quantity and the money it had.
TEST_F(QuantityLinesRoad, UndoOfAQuantityExpressionGivesBackTheFiguresBeforeIt) {
    startwithnewproject(QStringLiteral("撤消计算式"));
    if (HasFatalFailure()) return;
    const QList<qint64> ids = typebillwithquotas(QStringLiteral("010101002"), 1, {});
    ASSERT_EQ(ids.size(), 2) << prompts().texts().join('\n').toStdString();
    const qint64 bill = ids[1];
    select(rowof(bill), 2);
    click(QStringLiteral("miEinsert"));
    const qint64 item = rowid(sheet1().currentRow());
    typeinto(rowof(item), 2, QStringLiteral("A1-21"));
    ASSERT_EQ(sheet1().text(rowof(item), 5), QStringLiteral("1000m3"));
    // The bill's quantity carries down to the item.
    typeinto(rowof(bill), 8, QStringLiteral("303.32196"));
    const QString expression = sheet1().text(rowof(item), 7);
    EXPECT_EQ(expression, QStringLiteral("(303.32196*1)/1000"));
    const double quantity = number(item, "gcl"), money = number(item, "hj"), billmoney = number(bill, "hj");
    EXPECT_DOUBLE_EQ(quantity, 0.3033);
    const int hj = sheetcol(QStringLiteral("综合合价"));
    const QString shownmoney = sheet1().text(rowof(item), hj);
    // 0.3033 at the item's price of 9970.98.
    EXPECT_MONEY_EQ(money, num::roundHalfAway(0.3033 * number(item, "dj"), 2));
    EXPECT_MONEY_EQ(money, 3024.20);

    typeinto(rowof(item), 7, QStringLiteral("300"));
    EXPECT_EQ(sheet1().text(rowof(item), 7), QStringLiteral("(300)/1000"));
    EXPECT_DOUBLE_EQ(number(item, "gcl"), 0.3);
    EXPECT_NE(number(item, "hj"), money);

    prompts().clear();
    prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEundo"));
    EXPECT_EQ(prompts().texts(),
              QStringList{QStringLiteral("是否把[(300)/1000]还原为[(303.32196*1)/1000]?")});
    EXPECT_EQ(sheet1().text(rowof(item), 7), expression);
    EXPECT_EQ(sheet1().text(rowof(item), 8), QStringLiteral("0.3033"));
    EXPECT_EQ(sheet1().text(rowof(item), hj), shownmoney);
    EXPECT_DOUBLE_EQ(number(item, "gcl"), quantity);
    EXPECT_MONEY_EQ(number(item, "hj"), money);
    EXPECT_MONEY_EQ(number(bill, "hj"), billmoney);
    std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT jsgs FROM tjb WHERE id = ?"), {item}).toString(),
              expression);
    EXPECT_DOUBLE_EQ(stored(*file, item, "gcl"), quantity);
    EXPECT_MONEY_EQ(stored(*file, item, "hj"), money);
    EXPECT_MONEY_EQ(stored(*file, bill, "hj"), billmoney);
}

}  // namespace
}  // namespace gj::test
