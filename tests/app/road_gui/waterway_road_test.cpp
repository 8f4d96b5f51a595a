// The demo waterway region (水运): a program folder whose region file is the
// shipped sysd.sys alone (the rest of the shipped data comes in at start,
// but no region file before it), the quick wizard's 演示水运工程 on the
// library 演示水运工程定额, and through the program's own commands the
// conversion dialog 子目换算 that a typed quota opens there, with its
// conditions, dredging inputs and special condition, and the offshore
// conversion (外海/内港) the template's settings offer.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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
        bool seen = false;
        QTimer driver;
        onwizard(driver, [&](app::Frmxd* w) {
            seen = true;
            EXPECT_EQ(w->combo1(4)->currentText(), QStringLiteral("演示水运工程"));
            makeinwizard(w, QStringLiteral("进港航道疏浚"), QStringLiteral("演示水运工程"), false);
        });
        startprogram({QStringLiteral("gujia")});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(seen);
        ASSERT_TRUE(session()) << prompts().texts().join('\n').toStdString();
        EXPECT_EQ(app::appstate().region.regioncode, QStringLiteral("5"));
        EXPECT_EQ(session()->libraries.quotalibname, QStringLiteral("演示水运工程定额"));
        showatroadsize();
        unit = *session()->curunit;
        window()->sstab1(0)->setCurrentIndex(1);
        settle();
        click(QStringLiteral("miEgc"));
        top = idat(1, data(1).currentRow());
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
