// A cost engineer's first power-line project, through the program's own
// commands: the quick wizard makes it from the power-line demo template,
// the tools of the 编辑 menu and the earthwork page's button add the
// generated items, and 勘察及设计费计算 (from the other items' 计算 cell and
// from the menu) keeps its state in the project and gives the unit its fees.
#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "platform/numbers/numbers.h"
#include "project/settings_tables.h"
#include "design_fee_window.h"
#include "road_fixture.h"
#include "support/modal_dialog.h"
#include "support/one_file.h"
#include "tools/designfees/design_fees.h"
#include "tools/forms/frmjdgl.h"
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
    // The page 土方计算 of 工程信息, clicked in its tree.
    void openearthworkpage() {
        window()->sstab1(0)->setCurrentIndex(0);
        settle();
        QTreeWidget* pages = window()->tree1(0);
        const QList<QTreeWidgetItem*> found = pages->findItems(QStringLiteral("土方计算"), Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        pages->setCurrentItem(found.first());
        emit pages->itemClicked(found.first(), 0);
        settle();
    }
    // 生成土方定额 pressed on the page 土方计算 of 工程信息.
    void pressearthwork() {
        openearthworkpage();
        if (HasFatalFailure()) return;
        auto* earthwork = window()->findChild<QPushButton*>(QStringLiteral("Command4"));
        ASSERT_TRUE(earthwork && earthwork->isVisible());
        earthwork->click();
        settle();
    }
    // 新建单位工程 → 演示送电线路 beside the first unit, then the new unit
    // clicked in the tree; its id.
    qint64 addpowerline() {
        const QList<qint64> before = unitids();
        newunitfromtemplate(
            d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {*session()->curunit}).toString(),
            QStringLiteral("演示送电线路"));
        QList<qint64> added = unitids();
        for (qint64 id : before) added.removeAll(id);
        EXPECT_EQ(added.size(), 1);
        if (added.size() != 1) return 0;
        clickunit(d().scalar(QStringLiteral("SELECT mc FROM gcgl WHERE stid = ?"), {added.first()}).toString());
        EXPECT_EQ(session()->curunit, added.first());
        return added.first();
    }
    qint64 idof(qint64 unit, const char* code, const char* kind = "子目") {
        return d().scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND deh = ? AND lb = ? ORDER BY id"),
                          {unit, QString::fromUtf8(code), QString::fromUtf8(kind)})
            .toLongLong();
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
    const QString transport = QStringLiteral("已生成工地运输定额7条，放在[措施项目]表[一、工地运输及辅助工程]之下。");
    click(QStringLiteral("miEysjs"));
    EXPECT_EQ(itemsunder(10, 3002), (QStringList{"A10-92|0.5184", "A10-93|15.552", "A10-94|0.864", "A10-93|90",
                                                  "A10-94|5", "A10-92|0.37422", "A10-93|11.2266"}));
    EXPECT_EQ(prompts().texts(), QStringList{transport});
    prompts().clear();
    click(QStringLiteral("miEysjs"));
    EXPECT_EQ(itemsunder(10, 3002).size(), 7);
    EXPECT_EQ(prompts().texts(), QStringList{transport + QStringLiteral("\n上次生成的7条已删除。")});
    prompts().clear();
    click(QStringLiteral("miEgjjs"));
    EXPECT_EQ(itemsunder(1, 2002), QStringList{"A3-21|2"});
    click(QStringLiteral("miEzcjs"));
    EXPECT_TRUE(itemsunder(10, 3002).contains(QStringLiteral("A4-2|0.126")));
    EXPECT_EQ(prompts().texts(), (QStringList{"已生成钢筋制作子目1条，放在[建筑工程]表[一、基础工程]之下。",
                                              "已生成主材子目1条，放在[措施项目]表[一、工地运输及辅助工程]之下。"}));
    prompts().clear();

    // 生成土方定额 on the earthwork page of the project information: the
    // items go under the earthwork section of the template's foundations
    // (一、基础工程, marked as section 1), each with the volume of its rows
    // in the unit of its quota (100 m3): 68.46, 120 and 96 m3.
    pressearthwork();
    if (HasFatalFailure()) return;
    EXPECT_EQ(itemsunder(1, 2002), (QStringList{"A3-21|2", "A1-10|0.6846", "A1-25|1.2", "A1-5|0.96"}));
    EXPECT_EQ(itemsunder(10, 3002).size(), 8);
    EXPECT_EQ(prompts().texts(), QStringList{"已生成土方定额3条，放在[建筑工程]表[一、基础工程]之下。"});
    prompts().clear();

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
    EXPECT_TRUE(withdesignfeewindow([&] { fees.userCellButton(feerow, 5); },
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
    EXPECT_TRUE(withdesignfeewindow([&] { click(QStringLiteral("mifsjf")); },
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
    // The library tools the README names, as the demo shows them in a quota
    // budget (清单库 only in bill projects, 设备库 only when the product
    // configuration turns it on).
    QStringList tools;
    for (const char* name : {"butqd", "butde", "butjg", "butzc", "butsb", "butbz"})
        if (QAction* a = window()->abar1(0)->findChild<QAction*>(QString::fromLatin1(name)); a && a->isVisible())
            tools << a->text();
    EXPECT_EQ(tools, (QStringList{"定额库", "价格库", "装材库", "标准项"}));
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

    // 生成土方定额 on the page 土方计算 of 工程信息: the page's rows, under the
    // list's first heading of items (1.1.1.1 土方工程: the list marks no
    // earthwork section, and earthwork is the first chapter of the works).
    prompts().clear();
    pressearthwork();
    if (HasFatalFailure()) return;
    EXPECT_EQ(items(first), 3);
    EXPECT_EQ(prompts().texts(), QStringList{"已生成土方定额3条，放在[建筑工程]表[1.1.1.1 土方工程]之下。"});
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
    EXPECT_EQ(prompts().texts(), (QStringList{"已生成工地运输定额7条，放在[措施项目]表[一、工地运输及辅助工程]之下。",
                                              "已生成钢筋制作子目1条，放在[建筑工程]表[一、基础工程]之下。",
                                              "已生成主材子目1条，放在[措施项目]表[一、工地运输及辅助工程]之下。"}));
    EXPECT_EQ(items(added.first()), own + 9);
    EXPECT_EQ(items(first), 3);
    if (!folder.isEmpty()) {
        window()->sstab1(0)->setCurrentIndex(2);
        settle();
        main()->grab().save(folder + QStringLiteral("/66_readme_power_line_unit.png"));
    }
}

// The power line added to a bill project as its second unit: in a bill
// project a quota item needs a bill above it, so 自动统计钢筋制作子目 cannot
// place its fabrication item under the division 一、基础工程 that holds the
// steel of A3-34. It changes nothing and says which refusal it met: A3-34
// keeps its steel (材料费 6,110.48, 合价 18,139.37), where before it lost
// 0.8 t × 3,950 × 2.5625 = 8,097.50 that no item carried. On the bill
// unit's own empty page, 生成土方定额 says there is nothing to generate.
TEST_F(PowerLineRoad, AGeneratorThatCannotPlaceAnItemChangesNothingAndSaysWhy) {
    startwithnewproject(QStringLiteral("清单加线路"));
    if (HasFatalFailure()) return;
    prompts().clear();
    pressearthwork();
    if (HasFatalFailure()) return;
    EXPECT_EQ(prompts().texts(), QStringList{"没有生成土方定额：土方计算表中没有本单位工程的土方。"});

    const qint64 power = addpowerline();
    if (HasFailure()) return;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    const auto count = [&] {
        return d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ?"), {power}).toInt();
    };
    const int rows = count();
    const qint64 foundations = idof(power, "A3-34");
    ASSERT_GT(foundations, 0);
    const auto steelshare = [&] {
        return d().scalar(QStringLiteral("SELECT xs FROM hlb WHERE id = ? AND cjid = '010103'"), {foundations}).toDouble();
    };
    ASSERT_EQ(steelshare(), 1);

    prompts().clear();
    click(QStringLiteral("miEgjjs"));
    EXPECT_EQ(prompts().texts(),
              QStringList{"没有生成钢筋制作子目：A3-21不能放在[分部分项]表[一、基础工程]之下：请先增加清单后才可以增加子目！\n"
                          "工程未作任何改动。"});
    EXPECT_EQ(count(), rows);
    EXPECT_EQ(idof(power, "A3-21"), 0);
    EXPECT_EQ(steelshare(), 1);

    // The saved file: A3-34 with its steel, the unit's sheet with every
    // part: 18,139.37 + 10,368.00 + 34,000.00 (its main materials) +
    // 8,859.38 + 7,056.00 (the brick wall and its door) = 78,422.75.
    const std::unique_ptr<db::Database> file = savedfile();
    const auto saved = [&](const char* sql, qint64 id) {
        return file->scalar(QString::fromUtf8(sql), {id}).toDouble();
    };
    EXPECT_MONEY_EQ(saved("SELECT clf FROM tjb WHERE id = ?", foundations), 6110.48);
    EXPECT_MONEY_EQ(saved("SELECT hj FROM tjb WHERE id = ?", foundations), 18139.37);
    EXPECT_MONEY_EQ(saved("SELECT hj FROM tjb WHERE glid = ? AND bg = 1 AND lb = '工程'", power), 78422.75);
    EXPECT_EQ(saved("SELECT count(*) FROM tjb WHERE glid = ?", power), rows);
}

// 自动根据主材生成子目 over the door of the power line (main material 510002
// at 560, marked to call for A4-2 by 100 m2), typed to 15 m2: A4-2 takes
// 15 × 0.01 = 0.15, and its own main material, 100 m2 per 100 m2 of the
// library, 15 m2 = 8,400.00, as a typed quantity gives it; a new quantity
// of the door (20 m2) carries on to 0.2 and 20 m2 = 11,200.00. The door
// itself stays counted beside the item's material.
TEST_F(PowerLineRoad, AGeneratedItemsQuantityReachesItsOwnMainMaterials) {
    startwithnewproject(QStringLiteral("线路主材"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    const qint64 unit = *session()->curunit;
    const qint64 door = idof(unit, "510002", "主材");
    ASSERT_GT(door, 0);
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    typeinto(rowof(door), 8, QStringLiteral("15"));
    window()->sstab1(0)->setCurrentIndex(2);
    settle();
    prompts().clear();
    click(QStringLiteral("miEzcjs"));
    EXPECT_EQ(prompts().texts(), QStringList{"已生成主材子目1条，放在[措施项目]表[一、工地运输及辅助工程]之下。"});
    const qint64 item = idof(unit, "A4-2");
    ASSERT_GT(item, 0);
    const auto material = [&](const char* field) {
        return d().scalar(QStringLiteral("SELECT %1 FROM tjb WHERE tz = ? AND lb = '主材'").arg(QLatin1String(field)),
                          {QString::number(item)})
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(number(item, "gcl"), 0.15);
    EXPECT_DOUBLE_EQ(material("gcl"), 15);
    EXPECT_MONEY_EQ(material("hj"), 8400.00);

    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    typeinto(rowof(door), 8, QStringLiteral("20"));
    const std::unique_ptr<db::Database> file = savedfile();
    const auto saved = [&](const QString& sql, const QVariant& key) { return file->scalar(sql, {key}).toDouble(); };
    EXPECT_DOUBLE_EQ(saved(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), item), 0.2);
    EXPECT_DOUBLE_EQ(saved(QStringLiteral("SELECT gcl FROM tjb WHERE tz = ? AND lb = '主材'"), QString::number(item)), 20);
    EXPECT_MONEY_EQ(saved(QStringLiteral("SELECT hj FROM tjb WHERE tz = ? AND lb = '主材'"), QString::number(item)),
                    11200.00);
    EXPECT_MONEY_EQ(saved(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), door), 11200.00);
}

// A pit added on 工程信息 → 土方计算 of the power line (基坑, 三类土, depth
// 1.8, 2 × 2): the page shows one pit and the factor of its quota's unit
// (A1-11 goes by 100 m3: 0.01) where the user can change them. One pit is
// (2 + 2×0.3 + 0.33×1.8)² × 1.8 + 0.33² × 1.8³ / 3 = 18.5746464 m3, which
// the page keeps to five places, 18.57465; four typed into 坑数 give
// 74.2986 m3, and 生成土方定额 gives A1-11 the quantity 0.742986 beside the
// template's pits, trench and backfill (68.46, 96 and 120 m3 by 100 m3),
// under the foundations' earthwork section, and says so; a second press
// replaces them and says that too, and a press that cannot place an item
// keeps them as they were.
TEST_F(PowerLineRoad, ANewPitCountsOnePitInItsQuotasUnitAndItsItemCarriesItsVolume) {
    startwithnewproject(QStringLiteral("线路土方"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    openearthworkpage();
    if (HasFatalFailure()) return;
    grid::GridData& page = *session()->window.mstj(0);
    QStringList captions;
    for (int c = 0; c < page.colCount() && !page.isColHidden(c); ++c) captions << page.text(0, c);
    ASSERT_EQ(captions, (QStringList{"基础类型", "特征", "高度", "长度", "宽度", "每坑工程量", "坑数", "工程量", "定额号",
                                     "定额单位系数"}));
    const int before = page.rowCount();
    const int last = before - 1;
    const auto texts = [&page](int r) {
        QStringList out;
        for (int c = 0; c < page.colCount(); ++c) out << page.text(r, c);
        return out;
    };
    const QStringList trench = texts(last);
    // 插入 with the cursor on the page's last row.
    window()->mstj(0)->setCurrentIndex(window()->mstj(0)->cellIndex(last, 0));
    settle();
    click(QStringLiteral("miEinsert"));
    ASSERT_EQ(page.rowCount(), before + 1);
    const int row = page.currentRow();
    ASSERT_EQ(row, before);
    EXPECT_EQ(texts(last), trench);
    EXPECT_EQ(page.text(row, 6), QStringLiteral("1"));
    for (const auto& [col, text] : {std::pair{0, "基坑"}, std::pair{1, "三类土"}, std::pair{2, "1.8"},
                                    std::pair{3, "2"}, std::pair{4, "2"}})
        typeintoview(window()->mstj(0), row, col, QString::fromUtf8(text));
    EXPECT_EQ(page.text(row, 6), QStringLiteral("1"));
    EXPECT_EQ(page.text(row, 5), QStringLiteral("18.57465"));
    EXPECT_EQ(page.text(row, 7), QStringLiteral("18.57465"));
    EXPECT_EQ(page.text(row, 8), QStringLiteral("A1-11"));
    EXPECT_EQ(num::val(page.text(row, 9)), 0.01);
    typeintoview(window()->mstj(0), row, 6, QStringLiteral("4"));
    EXPECT_EQ(page.text(row, 7), QStringLiteral("74.2986"));
    if (const QString folder = qEnvironmentVariable("GUJIA_GALLERY"); !folder.isEmpty())
        main()->grab().save(folder + QStringLiteral("/67_earthwork_page.png"));

    prompts().clear();
    pressearthwork();
    if (HasFatalFailure()) return;
    EXPECT_EQ(prompts().texts(), QStringList{"已生成土方定额4条，放在[建筑工程]表[一、基础工程]之下。"});
    EXPECT_EQ(itemsunder(1, 2002), (QStringList{"A1-10|0.6846", "A1-11|0.742986", "A1-25|1.2", "A1-5|0.96"}));
    prompts().clear();
    pressearthwork();
    EXPECT_EQ(prompts().texts(),
              QStringList{"已生成土方定额4条，放在[建筑工程]表[一、基础工程]之下。\n上次生成的4条已删除。"});

    // A code the library does not know, typed over A1-11: the next press
    // cannot place that item and leaves the items as they were.
    openearthworkpage();
    if (HasFatalFailure()) return;
    typeintoview(window()->mstj(0), row, 8, QStringLiteral("A9-99"));
    prompts().clear();
    pressearthwork();
    EXPECT_EQ(prompts().texts(), QStringList{"没有生成土方定额：A9-99不能放在[建筑工程]表[一、基础工程]之下：定额库中没有这个"
                                             "定额编号。\n工程未作任何改动。"});
    EXPECT_EQ(itemsunder(1, 2002), (QStringList{"A1-10|0.6846", "A1-11|0.742986", "A1-25|1.2", "A1-5|0.96"}));

    const qint64 pits = idof(*session()->curunit, "A1-11");
    const std::unique_ptr<db::Database> file = savedfile();
    const auto saved = [&](const char* field) {
        return file->scalar(QStringLiteral("SELECT %1 FROM tjb WHERE id = ?").arg(QLatin1String(field)), {pits}).toDouble();
    };
    EXPECT_NEAR(saved("gcl"), 0.742986, 1e-12);
    EXPECT_MONEY_EQ(saved("hj"), saved("dj") * 0.742986);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE yslb = -1")).toInt(), 4);
}

// Progress management over a bill project (made from the demo project
// list) with the power line as its second unit, saved: the grid lists
// every unit's rows under that unit's own headings (the power line's after
// its own top row 送电线路本体工程, never inside 1.1.1 土石方工程 of the
// bill unit), and a share of 0.5 typed on the power line's division
// 一、基础工程 reaches its own items: A3-34 2.5625 × 0.5 = 1.28125 and its
// main materials 48 × 0.5 = 24 and 4 × 0.5 = 2, nothing of the other
// division or unit.
TEST_F(PowerLineRoad, ProgressKeepsEachUnitsRowsUnderItsOwnHeadings) {
    startwithnewproject(QStringLiteral("两个单位"), QStringLiteral("演示清单计价"), true);
    if (HasFatalFailure()) return;
    const qint64 bill = *session()->curunit;
    const qint64 power = addpowerline();
    if (HasFailure()) return;
    click(QStringLiteral("miFSave"));
    const QString project = session()->projectpath;
    common::setFileChooser(std::make_unique<OneFile>(project));
    click(QStringLiteral("miFjdgl"));
    tools::Frmjdgl* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<tools::Frmjdgl*>(top); f && f->isVisible()) w = f;
    ASSERT_TRUE(w) << "no progress window";
    const bool divided = whenmodal<tools::Frmnewjd>([&] { w->button(QStringLiteral("新建进度管理(&N)"))->click(); },
                                                    [&](tools::Frmnewjd* dlg) {
                                                        dlg->count()->setText(QStringLiteral("2"));
                                                        dlg->date()->setText(QStringLiteral("2024年11月1日"));
                                                        dlg->unit()->setCurrentText(QStringLiteral("月"));
                                                        dlg->accept();
                                                    });
    ASSERT_TRUE(divided);
    common::setFileChooser(nullptr);

    // 按所有子目调整: the rows of each unit after its own top row.
    w->option(1)->click();
    grid::GridData& g = w->grid();
    const auto unitof = [&](int r) {
        return d().scalar(QStringLiteral("SELECT glid FROM tjb WHERE id = ?"), {g.text(r, 3).toLongLong()}).toLongLong();
    };
    qint64 owner = 0;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (g.text(r, 8) == QStringLiteral("工程")) owner = unitof(r);
        EXPECT_EQ(unitof(r), owner) << g.text(r, 9).toStdString() << " under the top row of another unit";
    }
    const int foundations = g.findRow(QString::number(idof(power, "A3-34")), 1, 3);
    ASSERT_GT(foundations, 0);
    int top = foundations;
    while (top > 1 && g.text(top, 8) != QStringLiteral("工程")) --top;
    EXPECT_EQ(g.text(top, 9), QStringLiteral("送电线路本体工程"));

    // 按章节调整, the first period, 0.5 typed on 一、基础工程 of the power line.
    w->option(0)->click();
    w->selectnode(w->tree()->topLevelItem(0)->child(0));
    const qint64 division = d().scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND mc = '一、基础工程'"), {power})
                                .toLongLong();
    const int row = g.findRow(QString::number(division), 1, 3);
    ASSERT_GT(row, 0);
    typeintoview(w->gridview(), row, 12, QStringLiteral("0.5"));
    if (HasFatalFailure()) return;

    // The progress file.
    db::Database& file = *w->progress();
    const auto period = [&](qint64 id) {
        const QVariant v = file.scalar(QStringLiteral("SELECT \"24年11月\" FROM tjb WHERE id = ?"), {id});
        return v.isNull() ? QStringLiteral("-") : num::plainText(v.toDouble());
    };
    EXPECT_EQ(period(division), QStringLiteral("0.5"));
    EXPECT_EQ(period(idof(power, "A3-34")), QStringLiteral("1.28125"));
    EXPECT_EQ(period(idof(power, "ZC0101", "主材")), QStringLiteral("24"));
    EXPECT_EQ(period(idof(power, "ZC0202", "主材")), QStringLiteral("2"));
    EXPECT_EQ(period(idof(power, "A2-4")), QStringLiteral("-"));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE \"24年11月\" IS NOT NULL")).toInt(), 4);
    EXPECT_GT(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ?"), {bill}).toInt(), 0);
    w->close();
    settle();
}

// 勘察及设计费计算 from the menu: a figure typed into a box and Enter is
// taken and the keyboard moves on, the window stays; only 关闭 or Escape
// closes it. 3.2 km of line at grade I of 110kV (1,200 a km) for both
// stages with 15 % preparation: 8,832.00 in the saved file.
TEST_F(PowerLineRoad, EnterInADesignFeeBoxTakesTheFigureAndOnlyCloseOrEscapeCloses) {
    startwithnewproject(QStringLiteral("勘察设计"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    prompts().answer(ui::Answer::Yes);
    bool stayed = true;
    EXPECT_TRUE(withdesignfeewindow([&] { click(QStringLiteral("mifsjf")); },
                              [&](tools::Frmsjf* w) {
                                  w->combo1()->setCurrentIndex(2);
                                  QMetaObject::invokeMethod(w->combo1(), "activated", Q_ARG(int, 2));
                                  w->tabs()->setCurrentIndex(1);
                                  settle();
                                  for (int box : {int(DesignFeeSheet::Q1), int(DesignFeeSheet::Q2)}) {
                                      QLineEdit* e = w->text1(box);
                                      e->setFocus();
                                      e->selectAll();
                                      QTest::keyClicks(e, QStringLiteral("3.2"));
                                      QTest::keyClick(e, Qt::Key_Return);
                                      settle();
                                      stayed = stayed && w->isVisible();
                                      EXPECT_NE(w->focusWidget(), e) << "Enter did not move on from box " << box;
                                  }
                                  w->tabs()->setCurrentIndex(2);
                                  w->check1(0)->click();
                                  settle();
                                  EXPECT_EQ(w->valuetext(DesignFeeSheet::P8), QStringLiteral("8832.00"));
                                  stayed = stayed && w->isVisible();
                                  QTest::keyClick(w, Qt::Key_Escape);
                                  settle();
                                  EXPECT_FALSE(w->isVisible()) << "Escape did not close the window";
                              }));
    EXPECT_TRUE(stayed) << "Enter closed the window";
    ASSERT_FALSE(prompts().shown().isEmpty());
    EXPECT_EQ(prompts().shown().last().text, tools::kStoreDesignFees);
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_MONEY_EQ(file->scalar(QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = 'KCF'"), {*session()->curunit})
                        .toDouble(),
                    8832.00);
}


// 生成土方定额 on a bill project: the quota items stand under the first bill
// of the heading that takes the earthwork (a quota never stands under a
// heading there); without a bill the run is refused naming the heading and
// changes nothing.
TEST_F(PowerLineRoad, OnABillProjectTheEarthworkItemsGoUnderABill) {
    startwithnewproject(QStringLiteral("清单土方"), QStringLiteral("演示清单计价"));
    if (HasFatalFailure()) return;
    const qint64 unit = *session()->curunit;
    // The top row alone first: nothing can take the items.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    const qint64 top = rowid(sheet1().currentRow());
    openearthworkpage();
    if (HasFatalFailure()) return;
    grid::GridData& page = *session()->window.mstj(0);
    const int before = page.rowCount();
    window()->mstj(0)->setCurrentIndex(window()->mstj(0)->cellIndex(std::max(before - 1, page.fixedRows()), 0));
    settle();
    click(QStringLiteral("miEinsert"));
    ASSERT_EQ(page.rowCount(), before + 1);
    const int row = page.currentRow();
    for (const auto& [col, text] : {std::pair{0, "基坑"}, std::pair{1, "三类土"}, std::pair{2, "1.8"},
                                    std::pair{3, "2"}, std::pair{4, "2"}})
        typeintoview(window()->mstj(0), row, col, QString::fromUtf8(text));
    ASSERT_FALSE(page.text(row, 8).isEmpty());
    const QString code = page.text(row, 8);
    const auto generated = [&] {
        return d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND yslb = -1"), {unit}).toInt();
    };
    prompts().clear();
    pressearthwork();
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts()[0].contains(QStringLiteral("请先增加清单后才可以增加子目"))) << prompts().texts()[0].toStdString();
    EXPECT_TRUE(prompts().texts()[0].endsWith(QStringLiteral("工程未作任何改动。"))) << prompts().texts()[0].toStdString();
    EXPECT_EQ(generated(), 0);

    // A bill under the top row: the items go under it.
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    select(rowof(top), 2);
    click(QStringLiteral("miEqd"));
    const qint64 bill = rowid(sheet1().currentRow());
    typeinto(rowof(bill), 2, QStringLiteral("010101004"));
    typeinto(rowof(bill), 8, QStringLiteral("7.2"));
    prompts().clear();
    pressearthwork();
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts()[0].startsWith(QStringLiteral("已生成土方定额"))) << prompts().texts()[0].toStdString();
    EXPECT_GT(generated(), 0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT count(*) FROM tjb WHERE glid = ? AND yslb = -1 AND dwxs <> ?"), {unit, bill})
                  .toInt(),
              0);
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT dwxs FROM tjb WHERE glid = ? AND deh = ? AND yslb = -1"), {unit, code})
                  .toLongLong(),
              bill);
    EXPECT_GT(file->scalar(QStringLiteral("SELECT hj FROM tjb WHERE id = ?"), {bill}).toDouble(), 0);
}

// 生成土方定额 on a bill project: a trench (沟槽) of 一、二类土 1.2 m deep,
// 6.25 m long, 0.8 m wide (0.3 m working space each side) is 10.5 m3 of
// A1-4, which the generator puts under bill 010101004 (typed at 120 m3):
// 0.105 of 100 m3 at 3,136.19 = 329.30. The bill's quantity typed again
// (121) leaves it so, in the sheet, the project and the saved file: what a
// generator writes stays until the user changes it (it had followed the
// bill as 1.21 of 100 m3, 3,794.79).
TEST_F(PowerLineRoad, AGeneratedEarthworkItemKeepsItsQuantityWhenItsBillIsRetyped) {
    startwithnewproject(QStringLiteral("清单土方重录"), QStringLiteral("演示清单计价"));
    if (HasFatalFailure()) return;
    const qint64 unit = *session()->curunit;
    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    click(QStringLiteral("miEgc"));
    const qint64 top = rowid(sheet1().currentRow());
    select(rowof(top), 2);
    click(QStringLiteral("miEqd"));
    const qint64 bill = rowid(sheet1().currentRow());
    typeinto(rowof(bill), 2, QStringLiteral("010101004"));
    typeinto(rowof(bill), 8, QStringLiteral("120"));

    openearthworkpage();
    if (HasFatalFailure()) return;
    grid::GridData& page = *session()->window.mstj(0);
    window()->mstj(0)->setCurrentIndex(window()->mstj(0)->cellIndex(std::max(page.rowCount() - 1, page.fixedRows()), 0));
    settle();
    click(QStringLiteral("miEinsert"));
    const int row = page.currentRow();
    for (const auto& [col, text] : {std::pair{0, "沟槽"}, std::pair{1, "一、二类土"}, std::pair{2, "1.2"},
                                    std::pair{3, "6.25"}, std::pair{4, "0.8"}})
        typeintoview(window()->mstj(0), row, col, QString::fromUtf8(text));
    EXPECT_EQ(page.text(row, 8), QStringLiteral("A1-4"));
    EXPECT_DOUBLE_EQ(num::val(page.text(row, 7)), 10.5);
    prompts().clear();
    pressearthwork();
    ASSERT_EQ(prompts().texts().size(), 1);
    EXPECT_TRUE(prompts().texts()[0].startsWith(QStringLiteral("已生成土方定额"))) << prompts().texts()[0].toStdString();
    const qint64 item = d().scalar(QStringLiteral("SELECT id FROM tjb WHERE glid = ? AND yslb = -1"), {unit}).toLongLong();
    ASSERT_GT(item, 0);
    EXPECT_EQ(d().scalar(QStringLiteral("SELECT dwxs FROM tjb WHERE id = ?"), {item}).toLongLong(), bill);
    const auto figures = [&] {
        return rowsof(d(), QStringLiteral("SELECT deh, round(gcl, 6), round(hj, 2) FROM tjb WHERE id = %1").arg(item));
    };
    const QStringList generated{QStringLiteral("A1-4|0.105|329.3")};
    EXPECT_EQ(figures(), generated);

    window()->sstab1(0)->setCurrentIndex(1);
    settle();
    typeinto(rowof(bill), 8, QStringLiteral("121"));
    EXPECT_DOUBLE_EQ(d().scalar(QStringLiteral("SELECT gcl FROM tjb WHERE id = ?"), {bill}).toDouble(), 121);
    EXPECT_EQ(figures(), generated);
    EXPECT_DOUBLE_EQ(num::val(sheet1().text(rowof(item), 8)), 0.105);
    EXPECT_MONEY_EQ(num::val(sheet1().text(rowof(item), 10)), 329.30);
    click(QStringLiteral("miEzjs"));  // 汇总计算
    EXPECT_EQ(figures(), generated);
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_EQ(rowsof(*file, QStringLiteral("SELECT deh, round(gcl, 6), round(hj, 2) FROM tjb WHERE id = %1").arg(item)),
              generated);
}

// 勘察及设计费计算 from the menu, closed with 是, while 其他项目 or 费用汇总
// is on screen: the page shows the fees the file now holds at once, as
// 汇总计算 would (3.2 km at grade I of 110kV, both stages, 15 %
// preparation: 勘察费 8,832.00).
TEST_F(PowerLineRoad, DesignFeesStoredShowAtOnceOnThePageOnScreen) {
    startwithnewproject(QStringLiteral("设计费即显"), QStringLiteral("演示送电线路"));
    if (HasFatalFailure()) return;
    const qint64 unit = *session()->curunit;
    struct Case {
        const char* page;
        int tab;
    };
    for (const Case& c : {Case{"其他项目", 3}, Case{"费用汇总", 5}}) {
        SCOPED_TRACE(c.page);
        window()->sstab1(0)->setCurrentIndex(c.tab);
        settle();
        if (c.tab == 3) {
            // 其他项目费 among the tables of the tab.
            QAction* otheritems = window()->abar1(1)->findChild<QAction*>(QStringLiteral("feetable3"));
            ASSERT_TRUE(otheritems);
            otheritems->trigger();
            settle();
        }
        const double totalbefore =
            d().scalar(QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND bl = 'zzj'"), {unit}).toDouble();
        prompts().clear();
        prompts().answer(ui::Answer::Yes);
        // The first time the fees are worked out; the second time they are
        // taken off again (设计费 only, none of it ticked), so that each page
        // sees a change.
        const bool first = c.tab == 3;
        EXPECT_TRUE(
            withdesignfeewindow([&] { click(QStringLiteral("mifsjf")); },
                                [&](tools::Frmsjf* w) {
                                    if (first) {
                                        w->combo1()->setCurrentIndex(2);
                                        QMetaObject::invokeMethod(w->combo1(), "activated", Q_ARG(int, 2));
                                        for (int box : {int(DesignFeeSheet::Q1), int(DesignFeeSheet::Q2)}) {
                                            w->text1(box)->setText(QStringLiteral("3.2"));
                                            QMetaObject::invokeMethod(w->text1(box), "editingFinished");
                                        }
                                    }
                                    w->tabs()->setCurrentIndex(2);
                                    w->check1(0)->click();
                                    settle();
                                }));
        ASSERT_FALSE(prompts().shown().isEmpty());
        EXPECT_EQ(prompts().shown().last().text, tools::kStoreDesignFees);
        const double survey = first ? 8832.0 : 0.0;
        EXPECT_EQ(project::readxtbl(d(), unit, QStringLiteral("KCF")), survey);
        EXPECT_EQ(window()->sstab1(0)->currentIndex(), c.tab);
        if (c.tab == 3) {
            grid::GridData& fees = *session()->window.mstj(11);
            const int row = fees.findRow(QStringLiteral("勘察设计费"), 1, 2);
            ASSERT_GE(row, 0);
            EXPECT_MONEY_EQ(num::val(fees.text(row, 10)), survey);
            EXPECT_MONEY_EQ(
                d().scalar(QStringLiteral("SELECT je FROM qtxmf WHERE syid = ? AND bl = 'kcsjf'"), {unit}).toDouble(),
                survey);
        } else {
            // Every line of the summary on screen reads what the file holds,
            // and the total lost the fee again with its tax.
            EXPECT_EQ(summarynotasstored(unit), QStringList{});
            const double totalafter =
                d().scalar(QStringLiteral("SELECT je FROM hzb WHERE glid = ? AND syid = 0 AND bl = 'zzj'"), {unit})
                    .toDouble();
            EXPECT_LT(totalafter, totalbefore - 8832.0);
        }
    }
    const std::unique_ptr<db::Database> file = savedfile();
    EXPECT_MONEY_EQ(file->scalar(QStringLiteral("SELECT je FROM xtbl WHERE glid = ? AND bl = 'KCF'"), {unit}).toDouble(), 0.0);
}

}  // namespace
}  // namespace gj::test
