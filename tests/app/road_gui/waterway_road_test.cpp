// The demo waterway region (水运): a program folder whose region file is the
// shipped sysd.sys alone (the rest of the shipped data comes in at start,
// but no region file before it), the quick wizard's 演示水运工程 on the
// library 演示水运工程定额, and through the program's own commands the
// conversion dialog 子目换算 that a typed quota opens there, with its
// conditions, dredging inputs and special condition, and the offshore
// conversion (外海/内港) the template's settings offer.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QDialogButtonBox>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "app/forms/program_dialogs.h"
#include "support/cut_cells.h"
#include "conversions/forms/forhs1.h"
#include "conversions/forms/frmwhhs.h"
#include "demo_estimate.h"

namespace gj::test {
namespace {

class WaterwayRoad : public DemoEstimate {
protected:
    void SetUp() override {
        // The user's folder for the waterway region: its region file only.
        ASSERT_TRUE(QFile::copy(dataBuild() + QStringLiteral("/sysd.sys"), programFolder() + QStringLiteral("/sysd.sys")));
        DemoEstimate::SetUp();
        // The dialogs the row engine opens, installed as main installs them.
        app::installprogramdialogs();
    }

    // The program started in that folder; the quick wizard offers the
    // waterway library and template, and makes the project from it.
    void startwaterway() {
        top = startwaterwayproject();
        ASSERT_NE(top, 0);
        EXPECT_EQ(session()->libraries.quotalibname, QStringLiteral("演示水运工程定额"));
        unit = *session()->curunit;
    }

    // A quota typed after `at` with its quantity; the conversion dialog the
    // code opens is handed to `convert` (and closed after it).
    qint64 typeconverted(const char* code, double quantity, const std::function<void(conversions::Forhs1*)>& convert) {
        const qint64 id = newrow(1, top, "miEinsert");
        whilemodal([&] { typeat(1, rowat(1, id), 2, QString::fromLatin1(code)); },
                   [&](QWidget* w) {
                       auto* d = dynamic_cast<conversions::Forhs1*>(w);
                       ASSERT_TRUE(d) << w->metaObject()->className();
                       convert(d);
                   });
        typeat(1, rowat(1, id), 8, QString::number(quantity));
        return id;
    }
    // The quota library chosen on the status band, as the user picks it.
    void chooselibrary(const QString& name) {
        QComboBox* dek = nullptr;
        for (QComboBox* c : main()->statusBar()->findChildren<QComboBox*>())
            if (c->placeholderText() == QStringLiteral("选择定额库")) dek = c;
        ASSERT_TRUE(dek);
        const int i = dek->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        dek->setCurrentIndex(i);
        emit dek->textActivated(name);
        settle();
        ASSERT_EQ(session()->libraries.quotalibname, name);
    }
    // 子目标准换算 from the edit menu on item `id`; its dialog handed to
    // `convert`, which ends it.
    void convertagain(qint64 id, const std::function<void(conversions::Forhs1*)>& convert) {
        selectat(1, rowat(1, id), 2);
        whilemodal([&] { click(QStringLiteral("miEhs")); },
                   [&](QWidget* w) {
                       auto* d = dynamic_cast<conversions::Forhs1*>(w);
                       ASSERT_TRUE(d) << w->metaObject()->className();
                       convert(d);
                   });
    }
    static void confirm(conversions::Forhs1* d) {
        auto* buttons = d->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Ok));
        buttons->button(QDialogButtonBox::Ok)->click();
    }
    // The actual value typed into row `row` of the 步距换算 tab.
    void typeactual(conversions::Forhs1* d, int row, const QString& value) {
        d->tabs()->setCurrentIndex(1);
        settle();
        grid::GridData& rules = d->rulegrid();
        rules.setCurrentCell(row, 5);
        ASSERT_TRUE(rules.editCell(row, 5, value)) << row;
    }
    double field(qint64 id, const char* name) {
        return number(QStringLiteral("SELECT %1 FROM tjb WHERE id = %2").arg(QLatin1String(name)).arg(id));
    }
    double line(qint64 id, const char* code, const char* name) {
        return number(QStringLiteral("SELECT %1 FROM hlb WHERE id = %2 AND cjid = '%3'")
                          .arg(QLatin1String(name))
                          .arg(id)
                          .arg(QLatin1String(code)));
    }
};

// 绞吸挖泥船挖泥 (S1-1) typed as 50,000 m3 (5 万m3). The code opens 子目换算
// with the quota's two conditions, its special condition and its dredging
// inputs. Shore pipe 300 m, floating 200 m, underwater 100 m, discharge
// height 5 m (standard 3 m), a layer 1.0 m thick (standard cut 1.5 m), two
// booster stations, 泥泵吸口加格栅 (× 1.05) ticked, OK:
//   equivalent length 300 + 1.67 × 200 + 1.14 × 100 + 50 × (5 − 3) = 848 m,
//   length part 848 × 0.05 / 100 − 0.25 = 0.174, thickness part
//   0.75 × (1.5 / 1.0 − 1) = 0.38, factor 1.05 × 1.554 = 1.6317;
// every line but the tug (拖轮 0.3) × 1.6317: 人工 4 → 6.5268, the dredger
// 1.2 → 1.95804 ship shifts; each pipe and station line 1.5 × 1.95804 =
// 2.93706 shifts, the pipes by their hundreds of metres (3, 2, 1). A unit
// at quota prices: labour 6.5268 × 80 = 522.14, material 3.2634 × 8.50 =
// 27.74, machines 90,543.59.
TEST_F(WaterwayRoad, ATypedDredgingQuotaOpensItsConversionAndThePipeRulePricesIt) {
    startwaterway();
    if (HasFatalFailure()) return;
    const qint64 id = typeconverted("S1-1", 50000, [&](conversions::Forhs1* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("子目换算[S1-1]"));
        grid::GridData& conditions = d->conditionsgrid();
        QStringList listed;
        for (int r = 1; r < conditions.rowCount(); ++r)
            if (!conditions.text(r, 2).isEmpty()) listed << conditions.text(r, 2);
        EXPECT_EQ(listed, (QStringList{"挖黏土(硬塑)", "挖淤泥(流动)"}));
        ASSERT_TRUE(d->specialcheck()->isVisibleTo(d));
        EXPECT_EQ(d->specialcheck()->text(), QStringLiteral("泥泵吸口加格栅"));
        grid::GridData& rules = d->rulegrid();
        const QList<std::pair<const char*, const char*>> inputs = {{"岸管长度(m)", "300"}, {"浮管长度(m)", "200"},
                                                                   {"水下管长度(m)", "100"}, {"排高(m)", "5"},
                                                                   {"泥层总厚(m)", "1.0"}, {"泵站数(座)", "2"}};
        ASSERT_EQ(rules.rowCount(), inputs.size() + 1);
        d->tabs()->setCurrentIndex(1);
        settle();
        for (int r = 1; r < rules.rowCount(); ++r) {
            EXPECT_EQ(rules.text(r, 1), QString::fromUtf8(inputs[r - 1].first));
            rules.setCurrentCell(r, 5);
            ASSERT_TRUE(rules.editCell(r, 5, QString::fromUtf8(inputs[r - 1].second))) << r;
        }
        d->specialcheck()->setChecked(true);
        settle();
        auto* buttons = d->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Ok));
        buttons->button(QDialogButtonBox::Ok)->click();
        settle();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(field(id, "gcl"), 5);
    EXPECT_EQ(data(1).text(rowat(1, id), 2), QStringLiteral("S1-1换"));
    const double factor = 1.05 * 1.554;
    EXPECT_NEAR(line(id, "RG001", "shl"), 4 * factor, 1e-9);
    EXPECT_NEAR(line(id, "JX101", "shl"), 1.2 * factor, 1e-9);
    EXPECT_NEAR(line(id, "JX105", "shl"), 0.1 * factor, 1e-9);
    EXPECT_DOUBLE_EQ(line(id, "JX103", "shl"), 0.3);
    const double pipe = 1.5 * 1.2 * factor;
    for (const auto& [code, hundreds] : {std::pair{"JX201", 3.0}, std::pair{"JX202", 2.0}, std::pair{"JX203", 1.0},
                                         std::pair{"JX204", 1.0}, std::pair{"JX205", 1.0}}) {
        EXPECT_NEAR(line(id, code, "shl"), pipe, 1e-9) << code;
        EXPECT_NEAR(line(id, code, "xs"), hundreds, 1e-9) << code;
    }
    EXPECT_EQ(text(QStringLiteral("SELECT nr FROM hsb WHERE id = %1 AND lb = 5").arg(id)),
              QStringLiteral("300\\200\\100\\5\\1.0\\2\\"));
    EXPECT_EQ(text(QStringLiteral("SELECT nr FROM hsb WHERE id = %1 AND lb = 6").arg(id)), QStringLiteral("1"));
    EXPECT_MONEY_EQ(field(id, "rgf"), 522.14);
    EXPECT_MONEY_EQ(field(id, "clf"), 27.74);
    EXPECT_MONEY_EQ(field(id, "jxf"), 90543.59);
}

// 外海/内港 of the conversion panel, offered by the template's 外海设置, on
// 绞吸挖泥船挖泥 (its conversion dialog left with 取消) and 抓斗挖泥船挖泥:
// 外海 sets labour to 1.1 and every machine by the ship shift (艘班) to
// 1.25; the bulldozer on shore (台班) keeps 1. A unit of S1-1 at quota
// prices: labour 4 × 80 × 1.1 = 352.00, machines (1.2 × 28,000 + 0.6 ×
// 1,800 + 0.3 × 3,200) × 1.25 + 0.1 × 800 = 44,630.00. 内港 (from the edit
// menu's 外海及内海换算) sets them back to 320.00 and 35,720.00.
TEST_F(WaterwayRoad, OffshoreRaisesLabourAndShipShiftsOfEveryItemAndInlandSetsThemBack) {
    startwaterway();
    if (HasFatalFailure()) return;
    const auto cancel = [](conversions::Forhs1* d) { d->reject(); };
    const qint64 cutter = typeconverted("S1-1", 50000, cancel);
    const qint64 grab = typeconverted("S1-2", 20000, cancel);
    EXPECT_MONEY_EQ(field(cutter, "rgf"), 320.00);
    EXPECT_MONEY_EQ(field(cutter, "jxf"), 35720.00);
    const auto offshore = [&](bool sea) {
        return [this, sea](QWidget* w) {
            ASSERT_TRUE(qobject_cast<conversions::Frmwhhs*>(w)) << w->metaObject()->className();
            auto* place = w->findChild<QRadioButton*>(QStringLiteral("Option1(%1)").arg(sea ? 1 : 0));
            ASSERT_TRUE(place);
            place->click();
            settle();
            EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Text2(0)"))->text(), sea ? "1.1" : "1");
            EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Text2(1)"))->text(), sea ? "1.25" : "1");
            prompts().answer(ui::Answer::Yes);
            w->findChild<QPushButton*>(QStringLiteral("cmdqd(0)"))->click();
            settle();
        };
    };
    selectat(1, rowat(1, cutter), 2);
    lowerpage(QStringLiteral("子目换算"));
    auto* button = window()->findChild<QAbstractButton*>(QStringLiteral("cmdqd(6)"));
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("外海/内港"));
    whilemodal([&] { button->click(); }, offshore(true));
    EXPECT_EQ(prompts().shown().value(0).text, QStringLiteral("是否对相关子目按[外港 人工系数=1.1机械系数=1.25]进行换算吗?"));
    for (qint64 id : {cutter, grab}) {
        EXPECT_DOUBLE_EQ(line(id, "RG001", "xs"), 1.1) << id;
        EXPECT_DOUBLE_EQ(line(id, "JX103", "xs"), 1.25) << id;
        EXPECT_DOUBLE_EQ(line(id, "JX102", "xs"), 1.25) << id;
    }
    EXPECT_DOUBLE_EQ(line(cutter, "JX105", "xs"), 1);
    EXPECT_DOUBLE_EQ(line(cutter, "CL001", "xs"), 1);
    EXPECT_MONEY_EQ(field(cutter, "rgf"), 352.00);
    EXPECT_MONEY_EQ(field(cutter, "jxf"), 44630.00);
    // S1-2: 5 × 80 × 1.1 = 440.00; (1.5 × 15,000 + 3 × 1,500 + 1.5 × 3,200 + 0.5 × 1,800) × 1.25 = 40,875.00.
    EXPECT_MONEY_EQ(field(grab, "rgf"), 440.00);
    EXPECT_MONEY_EQ(field(grab, "jxf"), 40875.00);

    prompts().clear();
    whilemodal([&] { click(QStringLiteral("miEhs2")); }, offshore(false));
    EXPECT_EQ(prompts().shown().value(0).text, QStringLiteral("是否对相关子目按[内港 人工系数=1机械系数=1]进行换算吗?"));
    EXPECT_MONEY_EQ(field(cutter, "rgf"), 320.00);
    EXPECT_MONEY_EQ(field(cutter, "jxf"), 35720.00);
    EXPECT_MONEY_EQ(field(grab, "jxf"), 32700.00);
}


// The rule dialog over a building quota in the waterway region (the
// library 演示建筑装饰定额 chosen on the status band): 水泥砂浆找平层 A6-1,
// 20 mm, typed as 200 m2, its 步距换算 row (base 20, step 5, content 90,
// the id of A6-2 每增减5mm in the library). 子目标准换算 with the actual
// value 20 changes nothing, and the item stays A6-1 at 2,133.00 a 100 m2
// (1,845.65 and its 管理费 172.41 and 利润 114.94, 15 % and 10 % of labour
// and machines). With 30: two steps of A6-2 merged into the item, 普工
// 3.14 + 2 × 0.47 = 4.08 …, its adjustment and management-fee lines kept:
// labour 1,420.02, material 1,012.165 (shown 1,012.16, a half to the even
// digit), machines 85.6632, so 2,517.84 a 100 m2, 管理费 225.85 and 利润
// 150.57 on 1,505.68: 2,894.26 (the parts unrounded give the 2,894.27 of a
// hand sum), 5,035.68 for the 200 m2.
TEST_F(WaterwayRoad, TheStepTabMergesItsStepsWhateverFormItsContentTakes) {
    startwaterway();
    if (HasFatalFailure()) return;
    chooselibrary(QStringLiteral("演示建筑装饰定额"));
    if (HasFatalFailure()) return;
    const qint64 id = typeconverted("A6-1", 200, [](conversions::Forhs1* d) { d->reject(); });
    const QString kept = QStringLiteral("SELECT cjid, shl FROM hlb WHERE id = %1 AND cjid IN ('cltz', 'jxtz', 'glf') "
                                        "ORDER BY cjid").arg(id);
    const QStringList adjustments = rowsof(*session()->projectdb, kept);
    EXPECT_EQ(adjustments, (QStringList{"cltz|0.001", "glf|172.41", "jxtz|-0.0016"}));
    const auto unitprice = [&] { return field(id, "dj") + field(id, "glf") + field(id, "lr"); };
    EXPECT_MONEY_EQ(unitprice(), 2133.00);

    // The base value: nothing to convert, nothing marked.
    convertagain(id, [&](conversions::Forhs1* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("子目换算[A6-1]"));
        grid::GridData& rules = d->rulegrid();
        ASSERT_EQ(rules.rowCount(), 2);
        EXPECT_EQ(QStringList({rules.text(1, 2), rules.text(1, 3), rules.text(1, 4)}), (QStringList{"20", "5", "90"}));
        typeactual(d, 1, QStringLiteral("20"));
        confirm(d);
    });
    EXPECT_EQ(data(1).text(rowat(1, id), 2), QStringLiteral("A6-1"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM hsb WHERE id = %1").arg(id)), 0);
    EXPECT_MONEY_EQ(unitprice(), 2133.00);

    convertagain(id, [&](conversions::Forhs1* d) {
        typeactual(d, 1, QStringLiteral("30"));
        confirm(d);
    });
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(data(1).text(rowat(1, id), 2), QStringLiteral("A6-1换"));
    EXPECT_EQ(text(QStringLiteral("SELECT nr FROM hsb WHERE id = %1 AND lb = 5").arg(id)), QStringLiteral("30\\"));
    for (const auto& [code, amount] : {std::pair{"000101", 3.14 + 2 * 0.47}, std::pair{"000102", 5.83 + 2 * 0.87},
                                       std::pair{"402007", 2.02 + 2 * 0.51}, std::pair{"302002", 0.34 + 2 * 0.09},
                                       std::pair{"402009", 0.1}, std::pair{"020501", 0.6}})
        EXPECT_NEAR(line(id, code, "shl"), amount, 1e-9) << code;
    EXPECT_EQ(rowsof(*session()->projectdb, kept), adjustments);
    EXPECT_MONEY_EQ(field(id, "rgf"), 1420.02);
    EXPECT_MONEY_EQ(field(id, "clf"), 1012.16);
    EXPECT_MONEY_EQ(field(id, "jxf"), 85.66);
    EXPECT_MONEY_EQ(field(id, "dj"), 2517.84);
    EXPECT_MONEY_EQ(field(id, "glf"), 225.85);
    EXPECT_MONEY_EQ(field(id, "lr"), 150.57);
    EXPECT_MONEY_EQ(unitprice(), 2894.26);
    EXPECT_MONEY_EQ(field(id, "hj"), 5035.68);
    recalculate();
    EXPECT_MONEY_EQ(field(id, "hj"), 5035.68);
    EXPECT_MONEY_EQ(num::val(data(1).text(rowat(1, id), 10)), 5035.68);
}

// 修改子目换算 over 绞吸挖泥船挖泥 (S1-1, 50,000 m3) converted with 挖黏土(硬塑)
// (machines × 1.10) ticked, 不直接调整定额消耗量 ticked (the factor goes into
// the lines' coefficient) and a shore pipe of 1,000 m: length part
// 1000 × 0.05 / 100 − 0.25 = 0.25, factor 1.25 on every line but the tug.
// A unit's machines: dredger 1.2 × 1.25 × 28,000 × 1.1 = 46,200.00, anchor
// boat 0.75 × 1,800 × 1.1 = 1,485.00, tug 0.3 × 3,200 × 1.1 = 1,056.00,
// bulldozer 0.125 × 800 × 1.1 = 110.00, the pipe 1.5 × 1.5 shifts × 25 by
// its ten hundreds of metres = 562.50: 49,413.50. Opened again the dialog
// shows every choice, the box included, and OK unchanged keeps 49,413.50
// (read as a factor on the consumption, the dredger's 1.65 shifts would
// lengthen the pipe line: 49,469.75).
TEST_F(WaterwayRoad, AConversionOpenedAgainShowsItsChoicesAndOkUnchangedChangesNothing) {
    startwaterway();
    if (HasFatalFailure()) return;
    const auto firstchoices = [&](conversions::Forhs1* d) {
        grid::GridData& conditions = d->conditionsgrid();
        ASSERT_EQ(conditions.text(1, 2), QStringLiteral("挖黏土(硬塑)"));
        conditions.userMouseUp(1, 2, Qt::LeftButton);
        settle();
        auto* direct = d->findChild<QCheckBox*>(QStringLiteral("Check6"));
        ASSERT_TRUE(direct);
        direct->setChecked(true);
        typeactual(d, 1, QStringLiteral("1000"));
        confirm(d);
    };
    const qint64 id = typeconverted("S1-1", 50000, firstchoices);
    const QString lines = QStringLiteral("SELECT cjid, shl, xs FROM hlb WHERE id = %1 ORDER BY cjid").arg(id);
    const QStringList converted = rowsof(*session()->projectdb, lines);
    EXPECT_DOUBLE_EQ(line(id, "JX101", "xs"), 1.1);
    EXPECT_MONEY_EQ(field(id, "jxf"), 49413.50);

    convertagain(id, [&](conversions::Forhs1* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改子目换算[S1-1]"));
        EXPECT_EQ(d->conditionsgrid().check(1, 0), grid::CheckState::Ticked);
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("Texhs4"))->text().toDouble(), 1.1);
        auto* direct = d->findChild<QCheckBox*>(QStringLiteral("Check6"));
        ASSERT_TRUE(direct);
        EXPECT_TRUE(direct->isChecked());
        EXPECT_EQ(d->rulegrid().text(1, 5), QStringLiteral("1000"));
        confirm(d);
    });
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_EQ(rowsof(*session()->projectdb, lines), converted);
    EXPECT_MONEY_EQ(field(id, "jxf"), 49413.50);
    EXPECT_EQ(data(1).text(rowat(1, id), 2), QStringLiteral("S1-1换"));
}

// The library gives every resource of its dredging quotas an empty
// three-materials class (SCBH ''): no main material. S1-1 and S1-2 typed
// (their conversion dialogs left with 取消), 汇总计算, and 工料机汇总 →
// 主要材料 clicked: it lists nothing of theirs, no 主材 box is ticked, the
// labour, the wire rope and the ships stand as no main material in the
// summary and the price list, and 主材定额价合计 is 0.
TEST_F(WaterwayRoad, AnEmptyClassOfTheLibraryMakesNoMainMaterial) {
    startwaterway();
    if (HasFatalFailure()) return;
    const auto cancel = [](conversions::Forhs1* d) { d->reject(); };
    const qint64 cutter = typeconverted("S1-1", 50000, cancel);
    typeconverted("S1-2", 20000, cancel);
    recalculate();
    EXPECT_TRUE(prompts().texts().isEmpty()) << prompts().texts().join('\n').toStdString();
    EXPECT_MONEY_EQ(field(cutter, "jxf"), 35720.00);

    window()->sstab1(0)->setCurrentIndex(4);
    settle();
    QTreeWidget* tree = window()->tree1(5);
    const QList<QTreeWidgetItem*> nodes = tree->findItems(QStringLiteral("主要材料"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(nodes.size(), 1);
    tree->setCurrentItem(nodes[0]);
    emit tree->itemClicked(nodes[0], 0);
    settle();
    grid::GridData& g = data(12);
    QStringList listed;
    for (int r = g.fixedRows(); r < g.rowCount(); ++r)
        if (!g.text(r, 1).isEmpty()) listed << g.text(r, 1);
    EXPECT_EQ(listed, QStringList{});

    const QStringList codes = {"RG001", "CL001", "JX101", "JX102", "JX103", "JX104", "JX105", "JX106"};
    const QString where = QStringLiteral("cjid IN ('%1')").arg(codes.join(QStringLiteral("','")));
    EXPECT_EQ(number(QStringLiteral("SELECT count(DISTINCT cjid) FROM rcj WHERE ") + where), codes.size());
    for (const char* table : {"rcj", "cjb"})
        EXPECT_EQ(text(QStringLiteral("SELECT group_concat(cjid) FROM %1 WHERE coalesce(zc, 0) <> 0 AND ")
                           .arg(QLatin1String(table)) +
                       where),
                  QString())
            << table;
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM hlb WHERE typeof(sdc) NOT IN ('integer', 'null')")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT je FROM xtbl WHERE glid = %1 AND bl = 'dezc'").arg(unit)), 0);
}

// The shipped waterway template is a dredging job's. The quick wizard
// captions the box of its classes 工程类别:, and the project made from it
// writes no capacity and voltage. The window's tabs name its works 分部分项
// (no building tab), its measures sheet holds its top row alone (no
// scaffold, no formwork), its size is the volume it dredges (疏浚工程量, no
// 建筑面积) and its project summary's index is per m3; the status band
// names its quota library and no bill library; its catalogue holds the
// books of its dredging works and the measures that make 措施项目费, and
// none of the power profile's reports.
TEST_F(WaterwayRoad, TheTemplateIsADredgingJobs) {
    QString caption;
    QStringList classes;
    QTimer driver;
    onwizard(driver, [&](app::Frmxd* w) {
        const auto* label = w->findChild<QLabel*>(QStringLiteral("Label13"));
        caption = label ? label->text() : QString();
        for (int i = 0; i < w->combo1(2)->count(); ++i) classes << w->combo1(2)->itemText(i);
        makeinwizard(w, QStringLiteral("进港航道疏浚"), QStringLiteral("演示水运工程"), false);
    });
    startprogram({QStringLiteral("gujia")});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
    showatroadsize();
    unit = *session()->curunit;
    EXPECT_EQ(classes, (QStringList{"一类", "二类", "三类"}));
    EXPECT_EQ(caption, QStringLiteral("工程类别:"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM xtxx WHERE mc = '容量及电压'")), QStringLiteral("0"));
    EXPECT_FALSE(window()->findChild<QComboBox*>(QStringLiteral("Combo1(4)"))->isVisibleTo(window()));

    QStringList tabs;
    for (int i = 0; i < window()->sstab1(0)->count(); ++i)
        if (window()->sstab1(0)->isTabVisible(i)) tabs << window()->sstab1(0)->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"工程信息", "分部分项", "措施项目", "其他项目", "工料机汇总", "费用汇总", "报表输出",
                                 "项目汇总"}));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(lb || ' ' || mc) FROM tjb WHERE glid = %1 AND bg = 10").arg(unit)),
              QStringLiteral("工程 措施项目"));
    EXPECT_EQ(text(QStringLiteral("SELECT mc FROM gcxx WHERE bl = 'jzmj'")), QStringLiteral("疏浚工程量(m3)"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM gcxx WHERE mc LIKE '%建筑面积%'")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT mc FROM xmb WHERE glid = %1 AND lb = '指标'").arg(unit)),
              QStringLiteral("单位投资(元/m3)"));
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM gcxxtree WHERE mc = '土方计算' OR nr LIKE '%建筑面积%'")),
              QStringLiteral("0"));

    // The status band: the combos as the user sees them.
    QString quotalib, billlib = QStringLiteral("?");
    for (QComboBox* c : main()->statusBar()->findChildren<QComboBox*>()) {
        if (c->placeholderText() == QStringLiteral("选择定额库")) quotalib = c->currentText();
        if (c->placeholderText() == QStringLiteral("选择清单库")) billlib = c->currentText();
    }
    EXPECT_EQ(quotalib, QStringLiteral("演示水运工程定额"));
    EXPECT_EQ(billlib, QString());

    window()->sstab1(0)->setCurrentIndex(6);
    settle();
    QStringList reports;
    for (QTreeWidgetItemIterator it(window()->tree1(6)); *it; ++it) reports << (*it)->text(0);
    for (const char* title : {"疏浚工程预算书", "疏浚工程预算书(带取费)", "措施项目清单计价表", "单位工程费用汇总表",
                              "工料机汇总表"})
        EXPECT_TRUE(reports.contains(QString::fromUtf8(title))) << title;
    for (const char* title : {"电力预算报表", "编制年价差计算表", "费用预算表", "建筑工程预算书",
                              "建筑工程预算书(带取费)", "措施项目预算书(带取费)", "机械台班单价计算表"})
        EXPECT_FALSE(reports.contains(QString::fromUtf8(title))) << title;
}

// The project box 外海工程 says where the works are. Ticked, the quota
// items typed afterwards are priced offshore at once (S1-1: labour 4 × 80 ×
// 1.1 = 352.00, ship shifts (1.2 × 28,000 + 0.6 × 1,800 + 0.3 × 3,200) ×
// 1.25 + the bulldozer on shore 0.1 × 800 = 44,630.00), the file keeps
// 是否外海 是, and 外海\内港的换算 opens on 外海 with 1.1 and 1.25.
// Cleared, a quota typed is priced inland again (320.00, 35,720.00) and the
// dialog opens on 内港.
TEST_F(WaterwayRoad, TheOffshoreBoxLeadsTheConversionAndTheItemsTypedAfterIt) {
    startwaterway();
    if (HasFatalFailure()) return;
    window()->sstab1(0)->setCurrentIndex(0);
    settle();
    auto* box = window()->findChild<QCheckBox*>(QStringLiteral("Check5"));
    ASSERT_TRUE(box && box->isVisibleTo(window()));
    EXPECT_EQ(box->text(), QStringLiteral("外海工程"));
    const auto cancel = [](conversions::Forhs1* d) { d->reject(); };
    const auto dialogopenson = [&](bool sea) {
        whilemodal([&] { click(QStringLiteral("miEhs2")); },
                   [&](QWidget* w) {
                       ASSERT_TRUE(qobject_cast<conversions::Frmwhhs*>(w)) << w->metaObject()->className();
                       EXPECT_EQ(w->findChild<QRadioButton*>(QStringLiteral("Option1(1)"))->isChecked(), sea);
                       EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Text2(0)"))->text(), sea ? "1.1" : "1");
                       EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("Text2(1)"))->text(), sea ? "1.25" : "1");
                   });
    };
    for (const bool sea : {true, false}) {
        SCOPED_TRACE(sea ? "外海" : "内港");
        window()->sstab1(0)->setCurrentIndex(0);
        settle();
        box->click();
        settle();
        ASSERT_EQ(box->isChecked(), sea);
        EXPECT_EQ(text(QStringLiteral("SELECT nr FROM xtxx WHERE mc = '是否外海'")), sea ? "是" : "否");
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        const qint64 cutter = typeconverted("S1-1", 50000, cancel);
        EXPECT_MONEY_EQ(field(cutter, "rgf"), sea ? 352.00 : 320.00);
        EXPECT_MONEY_EQ(field(cutter, "jxf"), sea ? 44630.00 : 35720.00);
        EXPECT_DOUBLE_EQ(line(cutter, "JX105", "xs"), 1);
        EXPECT_DOUBLE_EQ(line(cutter, "CL001", "xs"), 1);
        dialogopenson(sea);
    }
}

// The dredging items' names on the sheet, on a laptop's screen as on a
// desktop's: the 名称 column is as wide as the longest name it shows, so
// "绞吸挖泥船挖泥 1250m3/h 排泥管线500m内" reads whole, where it was cut at
// the 3000 twips the layout gives the column.
TEST_F(WaterwayRoad, TheSheetShowsTheItemsNamesWhole) {
    startwaterway();
    if (HasFatalFailure()) return;
    const qint64 first = typeconverted("S1-1", 50000, [&](conversions::Forhs1* d) { d->reject(); });
    const qint64 second = typeconverted("S1-2", 10000, [&](conversions::Forhs1* d) { d->reject(); });
    grid::GridView* view = window()->mstj(1);
    settle();
    QStyleOptionViewItem option;
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    for (const qint64 id : {first, second}) {
        const int r = rowat(1, id);
        const QModelIndex name = view->cellIndex(r, 4);
        ASSERT_EQ(data(1).text(0, 4) + data(1).text(1, 4), QStringLiteral("名称名称"));
        ASSERT_GT(data(1).text(r, 4).size(), 20);
        view->scrollTo(name);
        view->grab();
        settle();
        EXPECT_GE(view->columnWidth(4), view->itemDelegateForIndex(name)->sizeHint(option, name).width())
            << data(1).text(r, 4).toStdString();
    }
    // Codes and figures, as before, whole too.
    EXPECT_EQ(cutcells(*view), QStringList());
    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty())
        main()->grab().save(gallery + QStringLiteral("/waterway_sheet_names.png"));
}

}  // namespace
}  // namespace gj::test
