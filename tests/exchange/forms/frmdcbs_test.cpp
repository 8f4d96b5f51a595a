// 生成招标文件: the boxes as the dialog shows them, and what OK reads of them.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../../conversions/forms/gallery.h"
#include "exchange/forms/frmdcbs.h"
#include "project/project_session.h"
#include "support/project_db.h"
#include "support/test_support.h"

namespace gj::test {
namespace {

// Drives one dialog through three states in turn: as constructed, with box 1 and its sub-options
// ticked, and with box 1 unticked again. The dialog is shared throughout, so each expectation
// rests on the clicks before it.
TEST(Frmdcbs, BoxesCaptionsAndTheirStates) {
    project::ProjectSession s(0);
    newprojectdb(s);
    exchange::Frmdcbs d(s, {});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("生成招标文件"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("把标底文件生成为电子投标文件,直接发送给投标单位进行投标"));
    struct Box {
        int index;
        const char* caption;
        const char* tip;
        bool ticked, enabled;
    };
    // Rows follow the caption numbering, not the index: 6 and 7 are captioned 1.3 and 1.4, so they
    // stand before 3. The index is the one in the object name Check1(n).
    const Box boxes[] = {
        {0, "1.导出定额子目", "导出相关子目", false, true},
        {1, "1.1 保留定额子目工程量", "设置后投标人知道你子目的工程量", false, false},
        {2, "1.2 保留工料机市场", "设置后用投标人知道你的市场价格", false, false},
        {6, "1.3 保留子目换算信息", "选择后投标人知道你是如何换算的", false, false},
        {7, "1.4 保留子目费用调整信息", "选择后投标人知道你是如何进行工程费调整的", false, false},
        {3, "2.保留主要材料", "不删除已选取主要材料信息", true, true},
        {4, "3.保留投标指定材料", "不删除已选取指定材料信息", true, true},
        {5, "4.保留甲供材", "不删除已选取甲供材信息", true, true},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.caption);
        QCheckBox* c = d.check1(b.index);
        EXPECT_EQ(c->objectName(), QStringLiteral("Check1(%1)").arg(b.index));
        EXPECT_EQ(c->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(c->toolTip(), QString::fromUtf8(b.tip));
        EXPECT_EQ(c->isChecked(), b.ticked);
        EXPECT_EQ(c->isEnabled(), b.enabled);
    }
    EXPECT_EQ(d.text1()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.cmdqd(0)->toolTip(), QStringLiteral("确定"));
    EXPECT_EQ(d.cmdqd(1)->toolTip(), QStringLiteral("取消"));
    // Taken before the first click, while the boxes still have their initial states.
    picture(&d, QStringLiteral("frmdcbs"));

    // The sub-options follow box 1; ticked and then left under an unticked
    // box 1, they count for nothing.
    d.check1(0)->click();
    for (int i : {1, 2, 6, 7}) EXPECT_TRUE(d.check1(i)->isEnabled()) << i;
    // Box 1 must be ticked first, because click() does nothing on a disabled check box.
    for (int i : {1, 2, 6, 7}) d.check1(i)->click();
    // Box 3 starts ticked, so this single click clears it; 4 and 5 stay untouched and still read
    // true.
    d.check1(3)->click();
    d.text1()->setText(QStringLiteral("pw"));
    exchange::TenderOptions o = d.options();
    EXPECT_TRUE(o.items && o.quantities && o.marketprices && o.conversions && o.itemfees);
    EXPECT_FALSE(o.mainmaterials);
    EXPECT_TRUE(o.bidmaterials && o.ownersupplied);
    EXPECT_EQ(o.password, QStringLiteral("pw"));
    d.check1(0)->click();
    for (int i : {1, 2, 6, 7}) EXPECT_FALSE(d.check1(i)->isEnabled()) << i;
    o = d.options();
    // Joined with ||, so a single option left true fails the check.
    EXPECT_FALSE(o.items || o.quantities || o.marketprices || o.conversions || o.itemfees);
}

}  // namespace
}  // namespace gj::test
