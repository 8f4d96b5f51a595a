// "选择工程条件": the options shown and the tag handed back.
#include <QRadioButton>

#include "conversions/forms/frmautode.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// Numbers run from 1 while the dialog's options count from 0, so option(i) is expected to show
// 条件(i+1) and to answer with the tag D-(i+1).
std::vector<sheet::ConditionOption> options(int n) {
    std::vector<sheet::ConditionOption> o;
    for (int i = 1; i <= n; ++i) o.push_back({QStringLiteral("条件%1").arg(i), QStringLiteral("D-%1").arg(i)});
    return o;
}

TEST(Frmautode, ShowsAtMostSixOptionsAndHidesTheRest) {
    const struct {
        int given, shown;
    } cases[] = {{2, 2}, {6, 6}, {8, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        conversions::Frmautode d;
        d.setoptions(options(c.given));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("选择工程条件"));
        for (int i = 0; i < 6; ++i) {
            // The dialog is never shown here, so isVisible() would be false for each button;
            // isHidden() tells just the explicitly hidden ones.
            EXPECT_EQ(!d.option(i)->isHidden(), i < c.shown) << i;
            EXPECT_EQ(d.option(i)->text(), i < c.shown ? QStringLiteral("条件%1").arg(i + 1) : QString()) << i;
        }
    }
}

TEST(Frmautode, OkGivesTheChosenTagAndCancelNone) {
    conversions::Frmautode d;
    d.setoptions(options(3));
    d.option(2)->setChecked(true);
    d.accept();
    EXPECT_EQ(d.tag(), QStringLiteral("D-3"));
    d.reject();
    EXPECT_EQ(d.tag(), QString());
    // A reused dialog with fewer options never answers with a hidden one.
    d.setoptions(options(6));
    d.option(5)->setChecked(true);
    // The sixth option is checked when the list shrinks to two, so the choice must fall back to
    // the first option and accept() answers D-1.
    d.setoptions(options(2));
    d.accept();
    EXPECT_EQ(d.tag(), QStringLiteral("D-1"));
}

}  // namespace
}  // namespace gj::test
