// An item is priced by the fee file it names, walked as a cost engineer
// walks it over a bill project the quick wizard made: a quota moved to a
// new sub-item fee file in its 取费 cell, that file's rates typed on the
// fee-program tab, a rate typed as text, and fee files picked on the fee
// tab that are damaged or of another kind. The figures are checked in the
// window, as stored, after 汇总计算 and in the file saved.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <functional>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "app/forms/frmfs.h"
#include "calc/forms/fee_file_view.h"
#include "conversions/forms/adjustment_dialogs.h"
#include "conversions/forms/frmnewzj.h"
#include "demo_estimate.h"
#include "platform/numbers/numbers.h"
#include "support/one_file.h"

using namespace gj;

namespace {

class FeeFileRoad : public test::DemoEstimate {
protected:
    // The program's own start installs these dialogs (main.cpp).
    void SetUp() override {
        DemoEstimate::SetUp();
        conversions::installadjustmentdialogs();
    }
    void TearDown() override {
        common::setFileChooser(nullptr);
        DemoEstimate::TearDown();
    }

    // A bill project: 010101002 (20 m3) with A1-2 typed under it. The id of
    // A1-2.
    qint64 excavation() {
        startwithnewproject(QStringLiteral("取费道路"));
        if (HasFatalFailure()) return 0;
        unit = *session()->curunit;
        const QList<qint64> ids =
            typebillwithquotas(QStringLiteral("010101002"), 20, {{QStringLiteral("A1-2"), 20}});
        EXPECT_EQ(ids.size(), 3) << test::prompts().texts().join('\n').toStdString();
        if (ids.size() != 3) return 0;
        top = ids[0];
        return ids[2];
    }

    // A visible button of the project window by its caption.
    QPushButton* windowbutton(const QString& caption, const QString& tip = {}) {
        for (QPushButton* b : window()->findChildren<QPushButton*>())
            if (b->text() == caption && b->isVisible() && (tip.isEmpty() || b->toolTip() == tip)) return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    // The lower tab of the fee programs, on the row `id` of sheet 1.
    calc::FeeProgramPanel* feeprogramtab(qint64 id) {
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        selectat(1, rowat(1, id), 2);
        auto* panel = window()->findChild<calc::FeeProgramPanel*>();
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        QTabWidget* lower = window()->sstab1(1);
        lower->setCurrentIndex(lower->indexOf(panel->parentWidget()));
        settle();
        return panel;
    }

    // 新建 on the fee-program tab: a general fee file named `name`; its id.
    int newfeefile(const QString& name) {
        whilemodal([&] { windowbutton(QStringLiteral("新建(&N)"))->click(); },
                   [&](QWidget* m) {
                       auto* d = qobject_cast<conversions::Frmnewzj*>(m);
                       ASSERT_NE(d, nullptr);
                       d->findChild<QLineEdit*>(QStringLiteral("Text1(0)"))->setText(name);
                       d->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
                   });
        settle();
        return int(number(QStringLiteral("SELECT id FROM fylist WHERE mc = '%1' AND glid = %2").arg(name).arg(unit)));
    }

    // The list of a cell opened and the entry that starts with `entry`
    // clicked with the mouse.
    void pickfromlist(int n, int row, int col, const QString& entry) {
        selectat(n, row, col);
        grid::GridView* view = window()->mstj(n);
        view->edit(view->cellIndex(row, col));
        settle();
        auto* combo = view->viewport()->findChild<QComboBox*>();
        ASSERT_TRUE(combo) << "no list in grid " << n << " row " << row << " column " << col;
        combo->showPopup();
        settle();
        int at = -1;
        for (int i = 0; i < combo->count() && at < 0; ++i)
            if (combo->itemText(i).section(QLatin1Char('\t'), 0, 0).trimmed() == entry) at = i;
        ASSERT_GE(at, 0) << entry.toStdString();
        QAbstractItemView* popup = combo->view();
        const QModelIndex index = popup->model()->index(at, 0);
        popup->scrollTo(index);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(index).center());
        settle();
    }

    // The row of the fee-program grid named `name` (column 2).
    int programrow(const QString& name) {
        grid::GridData& g = data(6);
        const int r = g.findRow(name, g.fixedRows(), 2);
        EXPECT_GE(r, 0) << name.toStdString();
        return r;
    }
    // A rate typed into the fee-program grid, on the line named `name`.
    // With a quota item current on the sheet the program asks whether the
    // item is to get a program of its own: no, the program shown is edited.
    void typerate(const QString& name, const QString& rate) {
        const int r = programrow(name);
        if (r < 0) return;
        const bool item = data(1).text(data(1).currentRow(), 3) == QStringLiteral("子目");
        if (item) test::prompts().answer(ui::Answer::No);
        typeat(6, r, fieldcolumn(6, "fl1"), rate);
        if (item) {
            EXPECT_EQ(test::prompts().pendingAnswers(), 0) << "no question asked";
        }
        test::prompts().clear();
    }

    // What sheet 1 shows of row `id` in the column of `field`.
    QString shown(qint64 id, const char* field) {
        const int col = int(number(
            QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = '%1'").arg(QLatin1String(field))));
        const int row = rowat(1, id);
        EXPECT_GT(col, 0) << field;
        EXPECT_GE(row, 0) << id;
        return col > 0 && row >= 0 ? data(1).text(row, col) : QString();
    }
    double stored(qint64 id, const char* field) {
        return number(QStringLiteral("SELECT %1 FROM tjb WHERE id = %2").arg(QLatin1String(field)).arg(id));
    }
    // 汇总计算 on 分部分项.
    void summarise() {
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEzjs"));
    }
    QStringList told(const QString& part) { return test::prompts().texts().filter(part); }

    // The unit's fee summary as stored, and what its grid shows.
    QStringList summaryrows() {
        return test::rowsof(*session()->projectdb,
                            QStringLiteral("SELECT bl, mc, gs, fl FROM hzb WHERE glid = ? AND syid = ? ORDER BY id"),
                            {unit, session()->feesummaryfile});
    }
    QStringList summaryshown() {
        QStringList out;
        grid::GridData& g = data(13);
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) out << g.text(r, 1) + "|" + g.text(r, 2);
        return out;
    }
    // The fee tab (费用汇总) after 汇总计算: its rows as stored and shown,
    // the fee-file combo, the unit's 工程造价.
    struct FeeTab {
        QStringList rows, shown;
        QString combo;
        double total = 0;
        bool operator==(const FeeTab&) const = default;
        friend void PrintTo(const FeeTab& t, std::ostream* os) {
            *os << "combo " << t.combo.toStdString() << ", total " << t.total << ", rows "
                << t.rows.join(QLatin1Char(';')).toStdString() << ", shown " << t.shown.join(QLatin1Char(';')).toStdString();
        }
    };
    FeeTab feetab() {
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        auto* panel = window()->findChild<calc::FeeSummaryPanel*>();
        return {summaryrows(), summaryshown(), panel ? panel->imagecombo()->currentText() : QString(), total()};
    }
    // A file written into the folder the fee-file picker opens on.
    QString feefolder() {
        return test::programFolder() + QStringLiteral("/取费文件/演示建筑装饰定额");
    }
    // "..." (选择工程取费文件) on the fee tab; `act` works the picker.
    void pickfeefile(const std::function<void(app::Frmfs*)>& act) {
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        QPushButton* b = windowbutton(QStringLiteral("..."), QStringLiteral("选择工程取费文件"));
        ASSERT_NE(b, nullptr);
        whilemodal([&] { b->click(); },
                   [&](QWidget* m) {
                       auto* f = qobject_cast<app::Frmfs*>(m);
                       ASSERT_NE(f, nullptr);
                       act(f);
                   });
        settle();
    }
    // A file of the picker's list clicked.
    static void pick(app::Frmfs* f, const QString& name) {
        const auto found = f->file1()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        f->file1()->setCurrentItem(found.first());
        QApplication::processEvents();
    }
    static void ok(app::Frmfs* f) { f->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click(); }
};

// A1-2 moved from fee file 1 to a new fee file 3 in its 取费 cell is priced
// by file 3 at once: its 管理费 and 利润 are file 3's rates of the same base,
// its 综合单价 and 合价 follow, so does the bill; 汇总计算 and 保存 keep it.
// A rate edit of file 3 afterwards reaches it too.
TEST_F(FeeFileRoad, AnItemMovedToAnotherFeeFileIsPricedByIt) {
    const qint64 item = excavation();
    if (HasFatalFailure() || !item) return;
    const qint64 billid = qint64(number(QStringLiteral("SELECT dwxs FROM tjb WHERE id = %1").arg(item)));
    summarise();
    const double q = stored(item, "gcl");
    const double glf1 = stored(item, "glf"), lr1 = stored(item, "lr"), dj1 = stored(item, "dj");
    ASSERT_GT(glf1, 0);
    ASSERT_GT(lr1, 0);

    // File 3, a copy of the program shown, with 管理费 20 % and 利润 8 %.
    feeprogramtab(item);
    const double glfrate1 = num::val(data(6).text(programrow(QStringLiteral("企业管理费")), fieldcolumn(6, "fl1")));
    const double lrrate1 = num::val(data(6).text(programrow(QStringLiteral("利润")), fieldcolumn(6, "fl1")));
    ASSERT_GT(glfrate1, 0);
    ASSERT_GT(lrrate1, 0);
    const int file = newfeefile(QStringLiteral("土方取费"));
    ASSERT_EQ(file, 3);
    ASSERT_EQ(session()->curfeefile, 3);
    // Its program from the shipped one (打开), then its own rates.
    common::setFileChooser(
        std::make_unique<test::OneFile>(test::programFolder() + QStringLiteral("/子目取费/演示建筑工程.vxzj")));
    windowbutton(QStringLiteral("打开(&O)"))->click();
    settle();
    ASSERT_GT(number(QStringLiteral("SELECT count(*) FROM zjb WHERE fy = '3' AND glid = %1").arg(unit)), 5);
    typerate(QStringLiteral("企业管理费"), QStringLiteral("20"));
    typerate(QStringLiteral("利润"), QStringLiteral("8"));

    // The item names file 3 in its 取费 cell.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const int feecol = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'fy'")));
    ASSERT_GT(feecol, 0);
    pickfromlist(1, rowat(1, item), feecol, QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT fy FROM tjb WHERE id = %1").arg(item)), QStringLiteral("3"));

    // The same base at the rates of file 3: 管理费 and 利润 in proportion
    // (by hand: 直接费 3,149.24 × 1.25 = 3,936.55 at 15 % and 10 %, × 1.28 =
    // 4,031.03 at 20 % and 8 %; 合价 × 0.2 = 806.21).
    const double glf3 = glf1 * 20 / glfrate1;
    const double lr3 = lr1 * 8 / lrrate1;
    const double dj3 = dj1 - glf1 - lr1 + glf3 + lr3;
    const double hj3 = dj3 * q;
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(stored(item, "glf"), glf3, 0.011);
        EXPECT_NEAR(stored(item, "lr"), lr3, 0.011);
        EXPECT_NEAR(stored(item, "dj"), dj3, 0.011);
        EXPECT_NEAR(stored(item, "hj"), hj3, 0.011 * q + 0.005);
        EXPECT_NEAR(num::val(shown(item, "dj")), dj3, 0.011);
        EXPECT_NEAR(num::val(shown(item, "hj")), hj3, 0.011 * q + 0.005);
        // The bill: its quantity × its unit price from the item's total.
        const double bq = stored(billid, "gcl");
        EXPECT_MONEY_EQ(stored(billid, "hj"), num::roundHalfAway(bq * num::roundHalfAway(stored(item, "hj") / bq, 2), 2));
    };
    check("at once");
    summarise();
    check("after 汇总计算");
    click(QStringLiteral("miFSave"));
    {
        db::Database saved;
        saved.open(session()->projectpath, db::OpenMode::ReadOnly);
        EXPECT_EQ(test::rowsof(saved, QStringLiteral("SELECT fy, dj, hj FROM tjb WHERE id = ?"), {item}),
                  QStringList{QStringLiteral("3|%1|%2").arg(num::plainText(stored(item, "dj")),
                                                           num::plainText(stored(item, "hj")))});
        EXPECT_NEAR(saved.scalar(QStringLiteral("SELECT dj FROM tjb WHERE id = ?"), {item}).toDouble(), dj3, 0.011);
    }

    // 管理费 of file 3 made 25 %: the item follows at 汇总计算.
    feeprogramtab(item);
    ASSERT_EQ(session()->curfeefile, 3);
    typerate(QStringLiteral("企业管理费"), QStringLiteral("25"));
    summarise();
    const double glf25 = glf1 * 25 / glfrate1;
    EXPECT_NEAR(stored(item, "glf"), glf25, 0.011);
    EXPECT_NEAR(stored(item, "dj"), dj3 - glf3 + glf25, 0.011);
    EXPECT_NEAR(num::val(shown(item, "dj")), dj3 - glf3 + glf25, 0.011);
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

// A1-2 stands on fee file 1; fee file 3 (made with 新建 and 打开 on the
// fee-program tab) is the program shown when 20 is typed into its 企业管理费
// and 是 is said to 单独取费. The item's own new program is the program the
// rate was typed into, with the 20: file 3 is back at 15, file 1 keeps 15,
// and A1-2 is priced at 20 % at once, after 汇总计算 and in the file saved.
TEST_F(FeeFileRoad, ARateTypedForAnItemLivesInItsOwnCopyOfTheProgramShown) {
    const qint64 item = excavation();
    if (HasFatalFailure() || !item) return;
    summarise();
    const double glf1 = stored(item, "glf"), lr1 = stored(item, "lr"), dj1 = stored(item, "dj");
    ASSERT_GT(glf1, 0);
    feeprogramtab(item);
    const double rate1 = num::val(data(6).text(programrow(QStringLiteral("企业管理费")), fieldcolumn(6, "fl1")));
    ASSERT_EQ(rate1, 15);
    ASSERT_EQ(num::val(data(6).text(programrow(QStringLiteral("利润")), fieldcolumn(6, "fl1"))), 10);
    ASSERT_EQ(newfeefile(QStringLiteral("土方取费")), 3);
    common::setFileChooser(
        std::make_unique<test::OneFile>(test::programFolder() + QStringLiteral("/子目取费/演示建筑工程.vxzj")));
    windowbutton(QStringLiteral("打开(&O)"))->click();
    settle();
    ASSERT_EQ(session()->curfeefile, 3);
    // File 3 differs from file 1 in its 利润, so that the copy shows which
    // program it was made from.
    typerate(QStringLiteral("利润"), QStringLiteral("9"));
    ASSERT_EQ(text(QStringLiteral("SELECT fy FROM tjb WHERE id = %1").arg(item)), QStringLiteral("1"));

    // A1-2 current, file 3 shown: 20 typed, 是.
    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    typeat(6, programrow(QStringLiteral("企业管理费")), fieldcolumn(6, "fl1"), QStringLiteral("20"));
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("是否把当前子目设置为单独取费!")});
    const QString own = text(QStringLiteral("SELECT fy FROM tjb WHERE id = %1").arg(item));
    ASSERT_FALSE(own == QStringLiteral("1") || own == QStringLiteral("3")) << own.toStdString();
    const auto rates = [&](const QString& file) {
        return text(QStringLiteral("SELECT group_concat(fl1, '/') FROM (SELECT fl1 FROM zjb WHERE glid = %1 AND fy = '%2' "
                                   "AND dh IN ('glf', 'lr') ORDER BY dh)")
                        .arg(unit)
                        .arg(file));
    };
    // glf / lr of each program.
    EXPECT_EQ(rates(own), QStringLiteral("20/9"));
    EXPECT_EQ(rates(QStringLiteral("3")), QStringLiteral("15/9"));
    EXPECT_EQ(rates(QStringLiteral("1")), QStringLiteral("15/10"));
    // The panel shows the item's own program with the rate typed.
    EXPECT_EQ(session()->curfeefile, own.toInt());
    EXPECT_EQ(data(6).text(programrow(QStringLiteral("企业管理费")), fieldcolumn(6, "fl1")), QStringLiteral("20"));

    // 管理费 at 20 % of the base it had at 15 %, 利润 at 9 % where 10 %.
    const double glf20 = glf1 * 20 / 15, lr9 = lr1 * 9 / 10;
    const double dj20 = dj1 - glf1 - lr1 + glf20 + lr9;
    summarise();
    EXPECT_NEAR(stored(item, "glf"), glf20, 0.011);
    EXPECT_NEAR(stored(item, "dj"), dj20, 0.011);
    EXPECT_NEAR(num::val(shown(item, "dj")), dj20, 0.011);
    click(QStringLiteral("miFSave"));
    db::Database saved;
    saved.open(session()->projectpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(test::rowsof(saved, QStringLiteral("SELECT fy FROM tjb WHERE id = ?"), {item}), QStringList{own});
    EXPECT_EQ(test::rowsof(saved,
                           QStringLiteral("SELECT fy, fl1 FROM zjb WHERE glid = ? AND dh = 'glf' AND fy IN ('1', '3', ?) "
                                          "ORDER BY fy"),
                           {unit, own}),
              (QStringList{QStringLiteral("1|15"), QStringLiteral("3|15"), own + QStringLiteral("|20")}));
    EXPECT_NEAR(saved.scalar(QStringLiteral("SELECT glf FROM tjb WHERE id = ?"), {item}).toDouble(), glf20, 0.011);
}

// A message box waits for the user in an event loop of its own, where the
// window goes on drawing and its timers run: the scripted answers of the
// test prompter, given from such a loop.
class WaitingPrompter : public ui::Prompter {
public:
    explicit WaitingPrompter(ui::Prompter& answers) : m_answers(answers) {}
    ui::Answer prompt(ui::Style style, const QString& text, const QString& title) override {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        return m_answers.prompt(style, text, title);
    }

private:
    ui::Prompter& m_answers;
};

// A rate typed as text (abc) is told once for each run (one message naming
// it once, though the run compiles the fee programs again and again), the
// run completes with the rate counted 0, as a rate of 0 gives it, and
// nothing is told as another program's failure.
TEST_F(FeeFileRoad, ARateTypedAsTextIsToldOnceAndCountsZero) {
    const qint64 item = excavation();
    if (HasFatalFailure() || !item) return;
    feeprogramtab(item);
    typerate(QStringLiteral("企业管理费"), QStringLiteral("0"));
    summarise();
    const double atzero = total();
    const double itematzero = stored(item, "dj");
    ASSERT_GT(atzero, 0);
    EXPECT_MONEY_EQ(stored(item, "glf"), 0);

    const QString problem = QStringLiteral("无法计算");
    std::unique_ptr<ui::Prompter> scripted = ui::setPrompter(nullptr);
    ui::setPrompter(std::make_unique<WaitingPrompter>(*scripted));
    struct Restore {
        std::unique_ptr<ui::Prompter>& scripted;
        ~Restore() { ui::setPrompter(std::move(scripted)); }
    } restore{scripted};
    test::prompts().clear();
    feeprogramtab(item);
    typerate(QStringLiteral("企业管理费"), QStringLiteral("abc"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        test::prompts().clear();
        summarise();
        settle();
        const QStringList messages = told(problem);
        EXPECT_EQ(messages.size(), 1) << test::prompts().texts().join('\n').toStdString();
        // The run compiles the programs more than once: the problem is
        // listed once in its message all the same.
        for (const QString& m : messages) EXPECT_EQ(m.count(QStringLiteral("取费文件 ")), 1) << m.toStdString();
        EXPECT_TRUE(told(QStringLiteral("另一个程序")).isEmpty()) << test::prompts().texts().join('\n').toStdString();
        EXPECT_TRUE(told(QStringLiteral("locked")).isEmpty());
        EXPECT_MONEY_EQ(stored(item, "dj"), itematzero);
        window()->sstab1(0)->setCurrentIndex(5);
        settle();
        EXPECT_MONEY_EQ(total(), atzero);
    }
}

// In the fee-file picker a damaged .vxjf is refused when it is clicked, and
// 确定 then changes nothing: not the fee summary, not the name of the fee
// file, not the total (it took the file clicked before, named after the
// damaged one).
TEST_F(FeeFileRoad, AfterTheFeeFilePickerRefusesAFileOKChangesNothing) {
    const qint64 item = excavation();
    if (HasFatalFailure() || !item) return;
    summarise();
    {
        QFile damaged(feefolder() + QStringLiteral("/损坏.vxjf"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"format\": \"gujia-grid\", \"rows\": [");
    }
    const FeeTab before = feetab();
    ASSERT_GT(before.total, 0);
    ASSERT_FALSE(before.rows.filter(QStringLiteral("工程造价")).isEmpty());
    // The other shipped fee file prices the unit otherwise.
    ASSERT_TRUE(QFile::exists(feefolder() + QStringLiteral("/演示定额预算取费.vxjf")));

    test::prompts().clear();
    bool stayed = false;
    pickfeefile([&](app::Frmfs* f) {
        pick(f, QStringLiteral("演示定额预算取费.vxjf"));
        pick(f, QStringLiteral("损坏.vxjf"));
        EXPECT_EQ(test::prompts().texts().size(), 1) << test::prompts().texts().join('\n').toStdString();
        ok(f);
        stayed = f->isVisible();
    });
    EXPECT_TRUE(stayed) << "确定 took a file";
    summarise();
    EXPECT_EQ(feetab(), before);
    EXPECT_MONEY_EQ(feetab().total, before.total);
}

// A grid file of another kind is refused with a message and changes
// nothing: a project summary and a sub-item fee program renamed .vxjf,
// picked on the fee tab, and a project summary renamed .vxzj, opened on the
// fee-program tab.
TEST_F(FeeFileRoad, AGridFileOfAnotherKindIsRefusedAndChangesNothing) {
    const qint64 item = excavation();
    if (HasFatalFailure() || !item) return;
    summarise();
    const QString home = test::programFolder();
    ASSERT_TRUE(QFile::copy(home + QStringLiteral("/取费文件/演示项目汇总.xmb"), feefolder() + QStringLiteral("/项目汇总.vxjf")));
    ASSERT_TRUE(QFile::copy(home + QStringLiteral("/子目取费/演示建筑工程.vxzj"), feefolder() + QStringLiteral("/子目程序.vxjf")));
    const FeeTab before = feetab();
    ASSERT_FALSE(before.shown.filter(QStringLiteral("工程造价")).isEmpty());

    const struct {
        const char* file;
        const char* kind;
    } picked[] = {{"项目汇总.vxjf", "项目汇总表"}, {"子目程序.vxjf", "子目取费程序"}};
    for (const auto& c : picked) {
        SCOPED_TRACE(c.file);
        test::prompts().clear();
        pickfeefile([&](app::Frmfs* f) {
            pick(f, QString::fromUtf8(c.file));
            ok(f);
        });
        EXPECT_EQ(test::prompts().texts().size(), 1) << test::prompts().texts().join('\n').toStdString();
        EXPECT_TRUE(test::prompts().firsttext().contains(QString::fromUtf8(c.kind))) << test::prompts().firsttext().toStdString();
        EXPECT_TRUE(test::prompts().firsttext().contains(QStringLiteral("取费文件（费用汇总）")));
        EXPECT_EQ(feetab(), before);
        summarise();
        EXPECT_EQ(feetab(), before);
    }

    // 打开(&O) on the fee-program tab, a project summary renamed .vxzj.
    const QString renamed = test::tempDir() + QStringLiteral("/项目汇总.vxzj");
    ASSERT_TRUE(QFile::copy(home + QStringLiteral("/取费文件/演示项目汇总.xmb"), renamed));
    feeprogramtab(item);
    const auto program = [&] {
        return test::rowsof(*session()->projectdb,
                            QStringLiteral("SELECT mc, gs, fl1 FROM zjb WHERE glid = ? AND fy = ? ORDER BY row"),
                            {unit, QString::number(session()->curfeefile)});
    };
    const QStringList programbefore = program();
    ASSERT_FALSE(programbefore.isEmpty());
    const int shownrows = data(6).rowCount();
    const double dj = stored(item, "dj");
    common::setFileChooser(std::make_unique<test::OneFile>(renamed));
    test::prompts().clear();
    windowbutton(QStringLiteral("打开(&O)"))->click();
    settle();
    EXPECT_EQ(test::prompts().texts().size(), 1) << test::prompts().texts().join('\n').toStdString();
    EXPECT_TRUE(test::prompts().firsttext().contains(QStringLiteral("项目汇总表")));
    EXPECT_EQ(program(), programbefore);
    EXPECT_EQ(data(6).rowCount(), shownrows);
    EXPECT_EQ(data(6).text(programrow(QStringLiteral("企业管理费")), 2), QStringLiteral("企业管理费"));
    summarise();
    EXPECT_MONEY_EQ(stored(item, "dj"), dj);
    EXPECT_MONEY_EQ(feetab().total, before.total);
}

// With 子目取费及费用设置 open below the sheet, A1-2 moved from fee file 1
// to file 3 (管理费 20 %, 利润 8 %) in its 取费 cell: the panel shows file
// 3's program with the item's amounts, as a click on the row does. 撤消
// takes the cell back to file 1 and prices the item by it at once, as
// typing 1 would: its 综合单价 and 合价, the bill's, and the panel follow;
// 汇总计算 and 保存 keep them.
TEST_F(FeeFileRoad, ThePanelFollowsTheItemsFeeFileAndUndoPricesItAsTypingDoes) {
    const qint64 item = excavation();
    if (HasFatalFailure() || !item) return;
    const qint64 billid = qint64(number(QStringLiteral("SELECT dwxs FROM tjb WHERE id = %1").arg(item)));
    summarise();
    const double dj1 = stored(item, "dj"), hj1 = stored(item, "hj"), bill1 = stored(billid, "hj");
    ASSERT_GT(dj1, 0);
    calc::FeeProgramPanel* panel = feeprogramtab(item);
    ASSERT_TRUE(panel);
    const QString rate1 = data(6).text(programrow(QStringLiteral("企业管理费")), fieldcolumn(6, "fl1"));
    const QString name1 = panel->imagecombo()->currentText();
    ASSERT_EQ(newfeefile(QStringLiteral("土方取费")), 3);
    common::setFileChooser(
        std::make_unique<test::OneFile>(test::programFolder() + QStringLiteral("/子目取费/演示建筑工程.vxzj")));
    windowbutton(QStringLiteral("打开(&O)"))->click();
    settle();
    typerate(QStringLiteral("企业管理费"), QStringLiteral("20"));
    typerate(QStringLiteral("利润"), QStringLiteral("8"));

    // The item clicked again: the panel shows its file 1.
    feeprogramtab(item);
    clickcell(1, rowat(1, item), 4);
    // What the panel shows: the program's name, its 管理费 rate, and the
    // lines whose 金额 is not the item's stored fee of that line.
    const auto panelshows = [&] {
        QStringList wrong;
        const grid::GridData& g = data(6);
        const int amount = fieldcolumn(6, "je");
        for (int r = g.fixedRows(); amount > 0 && r < g.rowCount(); ++r) {
            bool ok = false;
            const int n = g.text(r, 0).trimmed().toInt(&ok);
            if (!ok || n < 1 || n > 40) continue;
            const double fee = stored(item, QStringLiteral("f%1").arg(n).toLatin1().constData());
            if (std::abs(num::val(g.text(r, amount)) - fee) > 0.005)
                wrong << QStringLiteral("%1 %2|%3").arg(n).arg(g.text(r, amount)).arg(fee, 0, 'f', 2);
        }
        return panel->imagecombo()->currentText() + QLatin1Char(' ') +
               g.text(programrow(QStringLiteral("企业管理费")), fieldcolumn(6, "fl1")) + QLatin1Char(' ') +
               wrong.join(QLatin1Char(','));
    };
    ASSERT_EQ(panelshows(), name1 + QLatin1Char(' ') + rate1 + QLatin1Char(' '));

    const int feecol = int(number(QStringLiteral("SELECT col FROM bg WHERE bgid = 1 AND gs = 'fy'")));
    ASSERT_GT(feecol, 0);
    pickfromlist(1, rowat(1, item), feecol, QStringLiteral("3"));
    ASSERT_EQ(text(QStringLiteral("SELECT fy FROM tjb WHERE id = %1").arg(item)), QStringLiteral("3"));
    const double dj3 = stored(item, "dj");
    ASSERT_GT(dj3, dj1);
    EXPECT_EQ(panelshows(), QStringLiteral("土方取费 20 ")) << "after 3 was picked in the 取费 cell";

    test::prompts().clear();
    test::prompts().answer(ui::Answer::Yes);
    click(QStringLiteral("miEundo"));
    EXPECT_EQ(test::prompts().texts(), QStringList{QStringLiteral("是否把[3]还原为[1]?")});
    EXPECT_EQ(text(QStringLiteral("SELECT fy FROM tjb WHERE id = %1").arg(item)), QStringLiteral("1"));
    const auto byfile1 = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_MONEY_EQ(stored(item, "dj"), dj1);
        EXPECT_MONEY_EQ(stored(item, "hj"), hj1);
        EXPECT_MONEY_EQ(stored(billid, "hj"), bill1);
        EXPECT_MONEY_EQ(num::val(shown(item, "dj")), dj1);
        EXPECT_MONEY_EQ(num::val(shown(item, "hj")), hj1);
        EXPECT_MONEY_EQ(num::val(shown(billid, "hj")), bill1);
    };
    byfile1("at once");
    EXPECT_EQ(panelshows(), name1 + QLatin1Char(' ') + rate1 + QLatin1Char(' ')) << "after 撤消";
    summarise();
    byfile1("after 汇总计算");
    click(QStringLiteral("miFSave"));
    db::Database saved;
    saved.open(session()->projectpath, db::OpenMode::ReadOnly);
    EXPECT_EQ(test::rowsof(saved, QStringLiteral("SELECT fy, dj, hj FROM tjb WHERE id = ?"), {item}),
              QStringList{QStringLiteral("1|%1|%2").arg(num::plainText(dj1), num::plainText(hj1))});
}

}  // namespace
