// A cost engineer's first power-line project, through the program's own
// commands: the quick wizard makes it from the power-line demo template,
// the tools of the 编辑 menu and the earthwork page's button add the
// generated items, and 勘察及设计费计算 (from the other items' 计算 cell and
// from the menu) keeps its state in the project and gives the unit its fees.
#include <QCheckBox>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"
#include "road_fixture.h"
#include "tools/designfees/design_fees.h"
#include "tools/forms/frmsjf.h"
#include "tools/generators/generated_rows.h"

namespace gj::test {
namespace {

using tools::DesignFeeSheet;

class PowerLineRoad : public RoadFixture {
protected:
    db::Database& d() { return *session()->projectdb; }
    QList<qint64> unitids() {
        QList<qint64> out;
        for (db::Recordset rs = d().query(QStringLiteral("SELECT stid FROM gcgl ORDER BY stid")); !rs.eof(); rs.moveNext())
            out << rs.field(0).toLongLong();
        return out;
    }
    // The items added under a heading of a sheet as the user sees them, as
    // "code|quantity".
    QStringList itemsunder(int sheet, qint64 heading) {
        QStringList out;
        grid::GridData& g = *session()->window.mstj(sheet);
        const int first = tools::gridrowof(g, heading);
        if (first < 0) return out;
        for (int r = first + 1; r <= std::max(first, g.subtreeEnd(first)); ++r) {
            if (g.text(r, 3) != QStringLiteral("子目")) continue;
            const qint64 id = g.text(r, g.colCount() - 1).toLongLong();
            if (id <= 3002) continue;  // the template's own rows
            out << g.text(r, 2) + QLatin1Char('|') +
                       num::plainText(num::roundHalfEven(
                           d().scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {id}).toDouble(), 6));
        }
        return out;
    }
    // 生成土方定额 pressed on the page 土方计算 of 工程信息.
    void pressearthwork() {
        window()->sstab1(0)->setCurrentIndex(0);
        settle();
        QTreeWidget* pages = window()->tree1(0);
        const QList<QTreeWidgetItem*> found = pages->findItems(QStringLiteral("土方计算"), Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        pages->setCurrentItem(found.first());
        emit pages->itemClicked(found.first(), 0);
        settle();
        auto* earthwork = window()->findChild<QPushButton*>(QStringLiteral("Command4"));
        ASSERT_TRUE(earthwork && earthwork->isVisible());
        earthwork->click();
        settle();
    }
    // Runs `open`, which brings up 勘察及设计费计算; `act` works in it while
    // it is up, then the window is closed (its own question is answered by
    // the queued answer).
    bool withfeewindow(const std::function<void()>& open, const std::function<void(tools::Frmsjf*)>& act) {
        bool seen = false;
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* w = qobject_cast<tools::Frmsjf*>(modal);
            if (modal && !w) {
                ADD_FAILURE() << "opened " << modal->metaObject()->className();
                modal->close();
                return;
            }
            if (seen || !w) return;
            seen = true;
            settle();
            act(w);
            if (w->isVisible()) w->reject();
        });
        driver.start();
        open();
        driver.stop();
        settle();
        return seen;
    }
};

TEST_F(PowerLineRoad, EachGeneratorAddsItsItemsAndTheFeeWindowKeepsItsState) {
    startwithnewproject(QStringLiteral("演示送电线路一期"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    project::ProjectSession& s = *session();
    ASSERT_EQ(s.curunit, 3);
    window()->sstab1(0)->setCurrentIndex(1);
    settle();

    // Each generator tells what it added; a second run what it replaced.
    prompts().clear();
    click(QStringLiteral("miEysjs"));
    EXPECT_EQ(itemsunder(10, 3002), (QStringList{"A10-92|0.5184", "A10-93|15.552", "A10-94|0.864", "A10-93|90",
                                                  "A10-94|5", "A10-92|0.37422", "A10-93|11.2266"}));
    EXPECT_EQ(prompts().texts(), QStringList{"已生成工地运输定额7条。"});
    prompts().clear();
    click(QStringLiteral("miEysjs"));
    EXPECT_EQ(itemsunder(10, 3002).size(), 7);
    EXPECT_EQ(prompts().texts(), QStringList{"已生成工地运输定额7条。\n上次生成的7条运输定额已删除。"});
    prompts().clear();
    click(QStringLiteral("miEgjjs"));
    EXPECT_EQ(itemsunder(1, 2002), QStringList{"A3-21|2"});
    click(QStringLiteral("miEzcjs"));
    EXPECT_TRUE(itemsunder(10, 3002).contains(QStringLiteral("A4-2|0.126")));
    EXPECT_EQ(prompts().texts(), (QStringList{"已生成钢筋制作子目1条。", "已生成主材子目1条。"}));
    prompts().clear();

    // 生成土方定额 on the earthwork page of the project information.
    pressearthwork();
    if (HasFatalFailure()) return;
    const QStringList generated = itemsunder(10, 3002);
    for (const char* item : {"A1-10|0.6846", "A1-25|1.2", "A1-5|0.96", "A10-92|0.5184", "A4-2|0.126"})
        EXPECT_TRUE(generated.contains(QString::fromUtf8(item))) << item << "\n" << generated.join('\n').toStdString();
    EXPECT_EQ(generated.size(), 11);
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();

    // Without the marked material (its mark taken off), 自动根据主材生成子目
    // removes its earlier item and says why it adds none.
    ASSERT_EQ(s.projectdb->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE yslb = 5 AND debh IS NOT NULL AND gcl <> 0 "
                                                 "AND lb <> '子目'")).toInt(), 1);
    s.projectdb->execute(QStringLiteral("UPDATE tjb SET debh = NULL WHERE yslb = 5 AND lb <> '子目'"));
    window()->sstab1(0)->setCurrentIndex(2);
    settle();
    click(QStringLiteral("miEzcjs"));
    EXPECT_FALSE(itemsunder(10, 3002).contains(QStringLiteral("A4-2|0.126")));
    EXPECT_EQ(prompts().texts(), QStringList{"没有生成主材子目：本单位工程没有标明生成定额的主材（带定额编号且工程量不为0的主材行）。\n"
                                             "上次生成的1条已删除。"});
    prompts().clear();

    // 勘察设计费 of the other items: its 计算 cell opens the fee window.
    window()->sstab1(0)->setCurrentIndex(3);
    settle();
    QAction* otheritems = window()->abar1(1)->findChild<QAction*>(QStringLiteral("feetable3"));
    ASSERT_TRUE(otheritems);
    otheritems->trigger();
    settle();
    grid::GridData& fees = *s.window.mstj(11);
    const int feerow = fees.findRow(QStringLiteral("勘察设计费"), 1, 2);
    ASSERT_GE(feerow, 0);
    ASSERT_EQ(fees.text(feerow, 4), QStringLiteral("计算"));
    double survey = 0;
    prompts().answer(ui::Answer::Yes);
    EXPECT_TRUE(withfeewindow([&] { fees.userCellButton(feerow, 5); },
                              [&](tools::Frmsjf* w) {
                                  EXPECT_EQ(w->windowTitle(), QStringLiteral("勘察及设计费计算"));
                                  EXPECT_EQ(w->tabs()->count(), 4);
                                  w->combo1()->setCurrentIndex(2);
                                  QMetaObject::invokeMethod(w->combo1(), "activated", Q_ARG(int, 2));
                                  w->text1(DesignFeeSheet::Q1)->setText(QStringLiteral("3.2"));
                                  QMetaObject::invokeMethod(w->text1(DesignFeeSheet::Q1), "editingFinished");
                                  w->text1(DesignFeeSheet::Q2)->setText(QStringLiteral("3.2"));
                                  QMetaObject::invokeMethod(w->text1(DesignFeeSheet::Q2), "editingFinished");
                                  w->tabs()->setCurrentIndex(2);
                                  w->check1(0)->setChecked(true);
                                  settle();
                                  // What a user sees on each page, under GUJIA_GALLERY.
                                  if (const QString folder = qEnvironmentVariable("GUJIA_GALLERY"); !folder.isEmpty())
                                      for (int page = 0; page < w->tabs()->count(); ++page) {
                                          w->tabs()->setCurrentIndex(page);
                                          settle();
                                          w->grab().save(folder + QStringLiteral("/frmsjf_%1.png").arg(page));
                                      }
                                  survey = w->sheet().K;
                                  EXPECT_EQ(w->text1(DesignFeeSheet::SurveyTotal)->text(),
                                            num::format(survey, QStringLiteral("0.00")));
                              }));
    // 3.2 km at grade I of 110kV (1200 a km) for both stages, 15 % preparation.
    EXPECT_DOUBLE_EQ(survey, 8832);
    ASSERT_FALSE(prompts().shown().isEmpty());
    EXPECT_EQ(prompts().shown().last().text, tools::kStoreDesignFees);
    EXPECT_EQ(project::readxtxx(d(), QStringLiteral("电力类别")), QStringLiteral("3-送电"));
    EXPECT_EQ(project::readxtbl(d(), 3, QStringLiteral("KCF")), 8832.0);
    EXPECT_EQ(project::readxtbl(d(), 3, QStringLiteral("SJF")), 0.0);
    // The other items show the survey fee.
    EXPECT_EQ(num::val(fees.text(feerow, 10)), 8832.0);

    // From the menu the window opens again as it was left.
    prompts().answer(ui::Answer::No);
    EXPECT_TRUE(withfeewindow([&] { click(QStringLiteral("mifsjf")); },
                              [&](tools::Frmsjf* w) {
                                  EXPECT_EQ(w->combo1()->currentText(), QStringLiteral("3-送电"));
                                  EXPECT_EQ(w->text1(DesignFeeSheet::Q1)->text(), QStringLiteral("3.2"));
                                  EXPECT_TRUE(w->check1(0)->isChecked());
                                  EXPECT_FALSE(w->check1(1)->isChecked());
                                  EXPECT_EQ(w->valuetext(DesignFeeSheet::P8), QStringLiteral("8832.00"));
                                  EXPECT_GE(w->width(), w->minimumSizeHint().width());
                              }));
}

// The README's road to the generated items. A project the quick wizard
// makes from 演示送电线路 as it comes (the demo library's project list
// chosen) has the list's headings in place of the template's rows: the
// earthwork page's rows give their items, but the materials the other
// generators work from are not there; 新建单位工程 → 演示送电线路 adds the
// template's unit with them, and in it 自动统计工地运输定额,
// 自动统计钢筋制作子目 and 自动根据主材生成子目 add their items.
TEST_F(PowerLineRoad, TheReadmesRoadAddsTheTemplatesUnitAndGeneratesItsItems) {
    startwithnewproject(QStringLiteral("送电线路"), QStringLiteral("演示送电线路"), true);
    if (HasFatalFailure()) return;
    const qint64 first = *session()->curunit;
    const auto items = [this](qint64 unit) {
        return d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND lb = '子目'"), {unit}).toInt();
    };
    ASSERT_EQ(items(first), 0);
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    prompts().clear();
    click(QStringLiteral("miEysjs"));
    EXPECT_EQ(prompts().texts(), QStringList{"没有生成工地运输定额：本单位工程没有标明运输类别的材料（材料库中带运输类别和单件重量的主材、设备）。"});
    EXPECT_EQ(items(first), 0);

    // 生成土方定额 on the page 土方计算 of 工程信息: the page's rows.
    pressearthwork();
    if (HasFatalFailure()) return;
    EXPECT_EQ(items(first), 3);
    const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
    if (!folder.isEmpty()) {
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        main()->grab().save(folder + QStringLiteral("/65_readme_wizard_project.png"));
    }

    // 新建单位工程 → 演示送电线路 from the unit tree's right-click menu.
    const QList<qint64> before = unitids();
    newunitfromtemplate(d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {first}).toString(),
                        QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    QList<qint64> added = unitids();
    for (qint64 id : before) added.removeAll(id);
    ASSERT_EQ(added.size(), 1);

    // The new unit clicked in the tree, then the generators.
    clickunit(d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {added.first()}).toString());
    if (HasFatalFailure()) return;
    ASSERT_EQ(session()->curunit, added.first());
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const int own = items(added.first());
    prompts().clear();
    click(QStringLiteral("miEysjs"));
    click(QStringLiteral("miEgjjs"));
    click(QStringLiteral("miEzcjs"));
    EXPECT_EQ(prompts().texts(), (QStringList{"已生成工地运输定额7条。", "已生成钢筋制作子目1条。", "已生成主材子目1条。"}));
    EXPECT_EQ(items(added.first()), own + 9);
    EXPECT_EQ(items(first), 3);
    if (!folder.isEmpty()) {
        window()->sstab1(0)->setCurrentIndex(2);
        settle();
        main()->grab().save(folder + QStringLiteral("/66_readme_power_line_unit.png"));
    }
}

}  // namespace
}  // namespace gj::test
