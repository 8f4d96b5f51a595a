// The dialog 导入接口设置 of the .prj import as a person sees and uses it:
// captions, presets, unticked boxes, OK and Cancel through the tag, and the
// dialog as the import's chooser.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "exchange/command_hooks.h"
#include "exchange/forms/frmzhwj.h"
#include "support/modal_dialog.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

using exchange::Frmzhwj;

// The dialog is built but never shown, so each caption and state checked here must be in place
// once the constructor returns.
TEST(Frmzhwj, ShowsItsOptionsWithThePresetsAndUntickedBoxes) {
    Frmzhwj w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("导入接口设置"));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Asserted because the next check dereferences the result, and findChild gives null when no
    // child has that object name.
    ASSERT_NE(w.findChild<QLabel*>(QStringLiteral("Label1")), nullptr);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("本电力软件兼容性强,可兼容国内多家电力造价文件格式....."));
    EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    EXPECT_EQ(w.findChild<QGroupBox*>(QStringLiteral("Frame2"))->title(), QStringLiteral("专业类别"));
    EXPECT_EQ(w.findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), QStringLiteral("导入类型"));
    const QStringList specialties = {QStringLiteral("发电"), QStringLiteral("变电"), QStringLiteral("送电")};
    const QStringList kinds = {QStringLiteral("建筑工程"), QStringLiteral("安装工程"), QStringLiteral("调试工程")};
    // The list positions are the option indexes used elsewhere: specialty 2 is 送电, kind 0 is 建筑工程.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.option1(i)->text(), specialties.at(i));
        EXPECT_EQ(w.option2(i)->text(), kinds.at(i));
    }
    const QStringList boxes = {QStringLiteral("导入其他费用"), QStringLiteral("导入勘察设计费"), QStringLiteral("导入费用文件"),
                               QStringLiteral("导入所用费用取费")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.check1(i)->text(), boxes.at(i));
        EXPECT_FALSE(w.check1(i)->isChecked());
    }
    // 发电 and 建筑工程 until the import presets others.
    EXPECT_TRUE(w.option1(0)->isChecked());
    EXPECT_TRUE(w.option2(0)->isChecked());
    // The path alone is passed in: 变电站调试.prj selects 变电 (1) and 调试工程 (2), replacing the initial 0
    // and 0.
    w.preset(exchange::prjpresets(QStringLiteral("/d/变电站调试.prj")));
    EXPECT_TRUE(w.option1(1)->isChecked());
    EXPECT_TRUE(w.option2(2)->isChecked());
    EXPECT_EQ(w.choices().sheet(), 19);
}

// Each case opens the dialog through the installed hook, makes the same changes and leaves by
// another way, so only the way out can explain a different result.
TEST(Frmzhwj, OkAndCancelThroughTheTag) {
    struct Case {
        const char* what;
        int button;  // -1: Escape
        bool taken;
    };
    const Case cases[] = {{"OK", 0, true}, {"Cancel", 1, false}, {"Escape", -1, false}};
    for (const Case& c : cases) {
        // Made anew for each case, so what OK writes cannot reach the next one. 线路.prj presets
        // specialty 2 and kind 1.
        exchange::PrjChoices choices = exchange::prjpresets(QStringLiteral("/d/线路.prj"));
        exchange::installfrmzhwj();
        bool taken = false;
        // The first lambda blocks while the dialog is open; the second works on it meanwhile. The
        // returned flag matters, since without a dialog the inner checks would not run.
        const bool shown = whenmodal<Frmzhwj>([&] { taken = exchange::commandhooks().frmzhwj(choices); },
                                              [&c](Frmzhwj* w) {
                                                  EXPECT_TRUE(w->option1(2)->isChecked()) << "preset 送电";
                                                  // Moves the kind from the preset 1 to 0, giving OK
                                                  // something to hand back and Cancel something to
                                                  // discard.
                                                  w->option2(0)->setChecked(true);
                                                  // The boxes start unticked, so one click ticks each;
                                                  // boxes 2 and 3 come back as feefiles and
                                                  // usedfeefiles.
                                                  w->check1(2)->click();
                                                  w->check1(3)->click();
                                                  if (c.button >= 0)
                                                      w->cmdsd(c.button)->click();
                                                  else
                                                      w->reject();
                                                  EXPECT_FALSE(w->isVisible()) << c.what;
                                                  EXPECT_EQ(w->tag(), c.taken ? QStringLiteral("1") : QString()) << c.what;
                                              });
        EXPECT_TRUE(shown) << c.what;
        EXPECT_EQ(taken, c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(choices.kind, 0);
            EXPECT_EQ(choices.specialty, 2);
            EXPECT_TRUE(choices.feefiles && choices.usedfeefiles);
            EXPECT_FALSE(choices.othercosts || choices.surveysettings);
        } else {
            // Kind 0 was selected in the dialog, yet the caller still holds 1: a refused dialog
            // writes nothing back.
            EXPECT_EQ(choices.kind, 1) << "the presets stay untouched";
            EXPECT_FALSE(choices.feefiles);
        }
    }
    // The installed hook outlives the loop, so it is removed before other tests run.
    exchange::resetcommandhooks();
}

}  // namespace
}  // namespace gj::test
