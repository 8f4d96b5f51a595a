// The dialog 材料二次搬运费 over the demo template and a writable copy of the
// demo quota library: button states, lists, edits in place and the compute.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "../../sheet/detail_edits/detail_edits_fixture.h"
#include "conversions/forms/frmcljs.h"

namespace gj::test {
namespace {

// Drives the dialog through its own handlers, without an event loop. The button indexes follow
// from the texts the tests expect: 0 computes, 1 cancels, 2 adds, 3 deletes and 4 creates the
// tables.
class FrmcljsDialog : public DetailEditFixture {
protected:
    void SetUp() override {
        DetailEditFixture::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it has to be
        // checked before openquotas() builds on the result.
        if (HasFatalFailure()) return;
        openquotas();
    }
    QStringList enabled(conversions::Frmcljs& w) {
        QStringList out;
        for (int i = 0; i < 5; ++i)
            if (w.button(i)->isEnabled()) out << w.button(i)->text();
        return out;
    }
    QStringList items(QListWidget* l) {
        QStringList out;
        for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
        return out;
    }
    // List 0 holds the quotas and list 1 the materials of the current quota, so a test clicks a
    // quota before one of its materials.
    void click(conversions::Frmcljs& w, int list, int row) {
        w.list(list)->setCurrentRow(row);
        w.clicklist(list);
    }
    // setText() sends no key event, so the handler is called by hand. The default key stands for
    // ordinary typing; Key_Return asks for the entered code to replace the selected one.
    void type(conversions::Frmcljs& w, int box, const QString& text, int key = Qt::Key_A) {
        w.box(box)->setText(text);
        w.keyreleased(box, key);
    }
};

TEST_F(FrmcljsDialog, ButtonsFollowTheTablesAndTheLists) {
    conversions::Frmcljs w(*s, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("材料二次搬运费"));
    EXPECT_EQ(enabled(w), (QStringList{"取消", "创建"}));
    w.cmdqd(4);
    EXPECT_EQ(enabled(w), (QStringList{"计算(&J)", "取消", "增加", "创建"}));
    w.cmdqd(4);  // the tables exist now: creating fails
    EXPECT_EQ(enabled(w), (QStringList{"计算(&J)", "取消", "增加"}));

    // Quota list active: codes checked against the library.
    type(w, 1, QStringLiteral("X-9"));
    // X-9 is not in the library and gives the first prompt; of the two adds of A1-21 the first
    // succeeds silently and the second gives the duplicate prompt.
    w.cmdqd(2);
    type(w, 1, QStringLiteral("A1-21"));
    w.cmdqd(2);
    w.cmdqd(2);
    EXPECT_EQ(prompts().texts(), (QStringList{"定额号不正确!", "增加的定额已存在!"}));
    EXPECT_EQ(items(w.list(0)), QStringList{QStringLiteral("A1-21\\自卸汽车运土方 运距1km以内")});
    // Material list active.
    prompts().clear();
    // The tag property tells the dialog which list the add button works on; "1" means the
    // materials.
    w.setProperty("tag", QStringLiteral("1"));
    type(w, 2, QStringLiteral("020101"));
    type(w, 0, QStringLiteral("2.5"));
    type(w, 4, QStringLiteral("1.02"));
    w.cmdqd(2);
    w.cmdqd(2);
    EXPECT_EQ(prompts().texts(), QStringList{QStringLiteral("增加的材料已存在!")});
    EXPECT_EQ(items(w.list(1)), QStringList{QStringLiteral("020101\\水泥")});

    // A second opening lists what is stored; clicks fill the boxes.
    conversions::Frmcljs again(*s, nullptr);
    // 创建 is off from the start because the tables exist, and 删除 stays off until a list row is
    // clicked.
    EXPECT_EQ(enabled(again), (QStringList{"计算(&J)", "取消", "增加"}));
    ASSERT_EQ(again.list(0)->count(), 1);
    click(again, 0, 0);
    EXPECT_EQ(again.box(1)->text(), QStringLiteral("A1-21"));
    EXPECT_TRUE(again.button(3)->isEnabled());
    click(again, 1, 0);
    EXPECT_EQ(again.box(2)->text(), QStringLiteral("020101"));
    EXPECT_EQ(again.box(0)->text(), QStringLiteral("2.5"));
    EXPECT_EQ(again.box(4)->text(), QStringLiteral("1.02"));
    // Enter with a code the library lacks changes nothing; a word is no density.
    type(again, 1, QStringLiteral("没有"), Qt::Key_Return);
    type(again, 0, QStringLiteral("x"));
    EXPECT_EQ(items(again.list(0)), QStringList{QStringLiteral("A1-21\\自卸汽车运土方 运距1km以内")});
    EXPECT_EQ(again.library().factors(QStringLiteral("A1-21"), QStringLiteral("020101")).density, QStringLiteral("2.5"));
    // Return with a code the library has replaces the selected material in place: 020101 becomes
    // 020102 and the list keeps its single row.
    type(again, 2, QStringLiteral("020102"), Qt::Key_Return);
    EXPECT_EQ(items(again.list(1)), QStringList{QStringLiteral("020102\\水泥")});

    if (const QString gallery = qEnvironmentVariable("GUJIA_GALLERY"); !gallery.isEmpty()) {
        again.show();
        QTest::qWait(50);
        again.grab().save(gallery + QStringLiteral("/frmcljs.png"));
    }

    // Deleting asks first; No keeps the material.
    click(again, 1, 0);
    prompts().clear();
    // The answer must be set before cmdqd(3) asks. Because No keeps the material, the second call
    // asks the same question again, which is why the text is expected twice.
    prompts().answer(ui::Answer::No);
    again.cmdqd(3);
    prompts().answer(ui::Answer::Yes);
    again.cmdqd(3);
    EXPECT_EQ(prompts().texts(), (QStringList{"是否删除当前[A1-21]定额的[020102]材料?", "是否删除当前[A1-21]定额的[020102]材料?"}));
    EXPECT_EQ(again.list(1)->count(), 0);
    EXPECT_TRUE(again.library().materials(QStringLiteral("A1-21")).isEmpty());
}

TEST_F(FrmcljsDialog, ComputingSetsTheQuantityAndCloses) {
    row(20, 1, 3, kBill, 6, QStringLiteral("子目"), QStringLiteral("材料二次搬运"), 1);
    // The sheet line gets the same quota code that is added to the dialog below, and the result is
    // read from this line's gcl at the end.
    d().execute(QStringLiteral("UPDATE tjb SET debh = 'A1-21' WHERE id = 20"));
    resource(kQuota, QStringLiteral("020101"), QStringLiteral("水泥"), 2, 0.5, 20);
    conversions::Frmcljs w(*s, nullptr);
    w.cmdqd(4);
    type(w, 1, QStringLiteral("A1-21"));
    w.cmdqd(2);
    w.setProperty("tag", QStringLiteral("1"));
    type(w, 2, QStringLiteral("020101"));
    type(w, 0, QStringLiteral("2"));
    w.cmdqd(2);
    w.variants()->setEditText(QString());
    w.cmdqd(0);
    // result() is Rejected on a dialog that was never finished, so Accepted shows that computing
    // closed it, although it was never shown.
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // 5 × 20 kg × 2 × loss 1.
    EXPECT_DOUBLE_EQ(number(20, QStringLiteral("gcl")), 200);
}

}  // namespace
}  // namespace gj::test
