// 子目换算 (Forhs) offscreen over the demo library: what it shows for a quota
// with a mix list and a step rule, a double-click, the remembered mixes and
// Enter. With GUJIA_GALLERY=DIR the dialog is also saved as a picture.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "conversions/forms/forhs.h"
#include "sheet/code_entry/code_entry_fixture.h"

namespace gj::test {
namespace {

class ForhsWindow : public CodeEntryFixture {
protected:
    conversions::ForhsState st;

    // The state code entry prepares for A5-9 (a mix list and a step rule).
    void prepare() {
        st.prepare();
        QString rule = QStringLiteral("401007|401001|401002|401003");
        conversions::fillconvchoices(*s, st, rule);
        conversions::fillstepframe(*s, st, QStringLiteral("A5-9"), 85);
    }
};

TEST_F(ForhsWindow, ShowsTheItemsMixMarkedAndTheStepFrame) {
    prepare();
    conversions::Forhs dlg;
    dlg.load(*s, st);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("定额步距换算"));
    EXPECT_TRUE(dlg.mixframe()->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.stepframe()->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.option(1)->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.option(0)->isChecked());
    EXPECT_FALSE(dlg.remembered()->isVisibleTo(&dlg));
    QTableWidget* list = dlg.candidates();
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("401007"));
    EXPECT_EQ(list->item(0, 0)->background().color(), QColor(255, 255, 200));
    EXPECT_NE(list->item(1, 0)->background().color(), QColor(255, 255, 200));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(dlg.mergebox()->isChecked());
    EXPECT_FALSE(dlg.decrementbox()->isChecked());
    EXPECT_EQ(dlg.actual()->toolTip(), QStringLiteral("在此输入你的实际情况,以便进行调整"));

    const QString folder = qEnvironmentVariable("GUJIA_GALLERY");
    if (!folder.isEmpty()) {
        dlg.show();
        QApplication::processEvents();
        dlg.grab().save(folder + QStringLiteral("/forhs_mix_and_step.png"));
        dlg.hide();
    }

    // A double-click takes the candidate into the selected option.
    emit list->cellDoubleClicked(1, 0);
    EXPECT_EQ(dlg.option(0)->text(), QStringLiteral("换算1:401001\\现浇混凝土\\m3"));
    dlg.actual()->setText(QStringLiteral("62"));
    dlg.decrementbox()->setChecked(true);
    dlg.store(st);
    EXPECT_EQ(st.options[0], QStringLiteral("换算1:401001\\现浇混凝土\\m3"));
    EXPECT_EQ(st.actual, QStringLiteral("62"));
    EXPECT_TRUE(st.decrement);
}

TEST_F(ForhsWindow, RememberedMixesAndSearchAndEnterAsOk) {
    s->mixconversions = QStringLiteral("402002\\水泥砂浆\\m3|402003\\混合砂浆\\m3|");
    prepare();
    conversions::Forhs dlg;
    dlg.load(*s, st);
    ASSERT_TRUE(dlg.remembered()->isVisibleTo(&dlg));
    ASSERT_EQ(dlg.remembered()->count(), 2);
    emit dlg.remembered()->activated(1);
    EXPECT_EQ(dlg.option(0)->text(), QStringLiteral("换算1:402003\\混合砂浆\\m3"));

    dlg.search()->setText(QStringLiteral("40201"));
    QTest::keyClick(dlg.search(), Qt::Key_Return);
    ASSERT_EQ(dlg.candidates()->rowCount(), 1);
    EXPECT_EQ(dlg.candidates()->item(0, 0)->text(), QStringLiteral("402010"));

    // Enter in the list closes the dialog as OK does.
    dlg.show();
    QTest::keyClick(dlg.candidates(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
}  // namespace gj::test
