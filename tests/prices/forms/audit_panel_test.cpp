// The audit panel: its defaults, and 开始审查 into the audit list (grid 17)
// with the restore command enabled.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "../../sheet/code_entry/code_entry_fixture.h"
#include "conversions/command_hooks.h"
#include "prices/forms/audit_panel.h"

namespace gj::test {
namespace {

// Adds nothing to the fixture; the type only gives these tests their own suite name.
class AuditPanelTest : public CodeEntryFixture {};

TEST_F(AuditPanelTest, DefaultsAndTheListItFills) {
    prices::AuditPanel panel;
    const prices::AuditOptions o = panel.options();
    EXPECT_EQ(o.scope, QStringLiteral("子目"));
    EXPECT_TRUE(o.baseprices && o.contents && !o.onlyproblems);
    EXPECT_EQ(panel.findChild<QComboBox*>(QStringLiteral("Combo1(2)"))->count(), 8);

    ASSERT_EQ(enter(3, QStringLiteral("A2-1")).outcome, sheet::CodeEntryOutcome::Filled);
    // Raises the stored value behind the audit's back, which makes the mismatch reported in column
    // 11 below.
    d().execute(QStringLiteral("UPDATE hlb SET dedj = dedj + 10 WHERE id = ?"), {kItem});
    bool enabled = false;
    conversions::commandhooks().enablerestore = [&](bool on) { enabled = on; };
    const prices::AuditResult r = panel.start(*s);
    // The hook holds a reference to a local variable, so it must be cleared before the test ends.
    conversions::resetcommandhooks();
    EXPECT_TRUE(enabled);
    grid::GridData& list = g(17);
    // One header row plus one row for each finding.
    ASSERT_EQ(list.rowCount(), 1 + static_cast<int>(r.rows.size()));
    EXPECT_EQ(list.colCount(), 13);
    EXPECT_TRUE(list.isColHidden(0));
    EXPECT_TRUE(list.isColHidden(1));
    const int row = list.findRow(QString::number(kItem), 1, 0);
    // Row 0 is the header, so only a positive row is a finding.
    ASSERT_GT(row, 0);
    EXPECT_TRUE(list.text(row, 11).startsWith(QStringLiteral("1.基价不相等:")));
    EXPECT_EQ(list.check(row, 12), grid::CheckState::Ticked);
    EXPECT_TRUE(list.isBold(row, 8));
    // Limits typed into the panel reach the audit as conditions.
    panel.findChild<QLineEdit*>(QStringLiteral("Text3(0)"))->setText(QStringLiteral("1e12"));
    panel.findChild<QCheckBox*>(QStringLiteral("Check2(2)"))->setChecked(true);
    EXPECT_TRUE(panel.start(*s).rows.empty());
    // A second start replaces the earlier findings: with none left, only the header row remains.
    EXPECT_EQ(list.rowCount(), 1);
}

}  // namespace
}  // namespace gj::test
