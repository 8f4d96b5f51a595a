// 勘察及设计费计算 as a window: it needs dl.sjk, shows the sheet's tables and
// values, runs the chains on the user's edits and asks on closing whether
// to store the fees in the project.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "platform/db/database.h"
#include "platform/files/program_folder.h"
#include "platform/grid/grid_data.h"
#include "platform/grid/grid_view.h"
#include "project/project_session.h"
#include "project/settings_tables.h"
#include "support/project_db.h"
#include "support/test_support.h"
#include "tools/command_hooks.h"
#include "tools/designfees/design_fees.h"
#include "tools/forms/frmsjf.h"

namespace gj::tools {
namespace {

using S = DesignFeeSheet;

// Tests that need a project get it from project(), which keeps the session in s. The windows take
// only a raw pointer to it, so s has to outlive them. It does, because they are locals of the test
// body and are destroyed before the fixture.
class FrmsjfTest : public ::testing::Test {
protected:
    std::unique_ptr<project::ProjectSession> s;

    // The hooks are global to the process, so one left installed here would still be set when the
    // next test starts.
    void TearDown() override { resetcommandhooks(); }

    // Each window takes over its own connection, so a test that opens several windows calls this
    // once for each.
    static std::unique_ptr<db::Database> feedatabase() {
        auto d = std::make_unique<db::Database>();
        d->open(test::dataBuild() + QStringLiteral("/dl.sjk"), db::OpenMode::ReadOnly);
        return d;
    }
    // The returned pointer stays valid until the fixture ends or this is called again, since
    // either one replaces or frees s. Unit 3 is made current here, and that is why the closing
    // test looks for the stored fees under unit 3.
    project::ProjectSession* project() {
        s = std::make_unique<project::ProjectSession>(0);
        test::templatecopy(*s, QStringLiteral("演示送电线路"));
        s->projectpath = s->projectdb->path();
        s->curunit = 3;
        s->loadsettings();
        // All five variables are entered at 0 first, and then zjf alone is raised to 3000000.
        for (const char* v : {"zjf", "jzjf", "sbf", "jsbf", "tshj"}) s->fees.jrbl(QString::fromLatin1(v), 0.0);
        s->fees.rebl(QStringLiteral("zjf"), 3000000.0);
        return s.get();
    }
    // QLineEdit::setText does not emit editingFinished, so the signal is raised by name to act as
    // a user leaving the box.
    static void type(QLineEdit* box, const QString& text) {
        box->setText(text);
        QMetaObject::invokeMethod(box, "editingFinished");
    }
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so it
    // is raised here as well.
    static void choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
    }
};

TEST_F(FrmsjfTest, WithoutTheFeeDatabaseItSaysSoAndOpensNothing) {
    installfrmsjf(nullptr);
    ASSERT_TRUE(commandhooks().frmsjf);
    commandhooks().frmsjf();
    EXPECT_EQ(test::prompts().texts(), QStringList{kNoDesignFeeFile});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A file of that name that is no database: the same, with the reason.
    QFile junk(test::programFolder() + QStringLiteral("/dl.sjk"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    // Closing flushes the text to disk, so the hook that runs next finds the junk content and not
    // an empty file.
    junk.close();
    // Without this the message from the first call would still be in the list and the count below
    // would be 2.
    test::prompts().clear();
    commandhooks().frmsjf();
    ASSERT_EQ(test::prompts().texts().size(), 1);
    EXPECT_TRUE(test::prompts().firsttext().startsWith(kNoDesignFeeFile + QLatin1Char('\n')));
}

TEST_F(FrmsjfTest, TheWindowShowsTheSheetAndItsEditsRunTheChains) {
    Frmsjf w(feedatabase(), nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("勘察及设计费计算"));
    ASSERT_EQ(w.tabs()->count(), 4);
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("勘察计算-复杂程度赋分"));
    EXPECT_EQ(w.tabs()->tabText(3), QStringLiteral("工程设计费计算"));
    EXPECT_EQ(w.combo1()->count(), 3);
    EXPECT_EQ(w.combo1()->currentText(), QStringLiteral("1-火电"));
    EXPECT_EQ(w.text1(S::Q1)->text(), QStringLiteral("1"));
    EXPECT_EQ(w.text1(S::P9)->text(), kDefaultDesignAmount);
    EXPECT_EQ(w.grid1(0)->grid()->text(0, S::kCategory), QStringLiteral("因素分类"));

    choose(w.combo1(), 2);
    // The combo index counts from 0 and powertype from 1, so index 2 gives 3.
    EXPECT_EQ(w.sheet().powertype, 3);
    EXPECT_EQ(w.combo2()->count(), 3);
    EXPECT_EQ(w.combo2()->currentText(), QStringLiteral("110kV"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("ratio"))->text(), QStringLiteral("15%"));
    EXPECT_EQ(w.text1(S::SurveyTotal)->text(), QStringLiteral("2760.00"));

    type(w.text1(S::Q1), QStringLiteral("2"));
    // The box holds the formula while valuetext gives its result: 1200*2 becomes 2400.00.
    EXPECT_EQ(w.text1(S::P4)->text(), QStringLiteral("1200*2"));
    EXPECT_EQ(w.valuetext(S::P4), QStringLiteral("2400.00"));
    EXPECT_EQ(w.valuetext(S::P8), QStringLiteral("4140.00"));

    // A grade picked in the complexity grid: its score, the grade pair, the base.
    grid::GridData& c = *w.grid1(0)->grid();
    ASSERT_TRUE(c.beginEdit(1, S::kGrade));
    EXPECT_EQ(c.comboList(), kGrades);
    c.commitEdit(QStringLiteral("II"));
    EXPECT_EQ(c.text(1, S::kScore), QStringLiteral("10"));
    // This is a straight-line interpolation for a score of 25 between the bounds 20 and 40: 360 /
    // 20 = 18 for each point, times 5 is 90, plus 1200 gives 1290.
    EXPECT_EQ(w.text1(S::P0)->text(), QStringLiteral("(1560-1200)/(40-20)*(25-20)+1200"));
    EXPECT_EQ(w.valuetext(S::P0), QStringLiteral("1290.00"));
    // The subtotal row and the hidden columns are not edited.
    EXPECT_FALSE(c.beginEdit(5, S::kScore));
    // The base price table takes only a capacity class.
    grid::GridData& b = *w.grid1(1)->grid();
    EXPECT_FALSE(b.beginEdit(3, S::kLowerCol));
    ASSERT_TRUE(b.beginEdit(1, S::kBaseNote));
    b.commitEdit(QStringLiteral("220kV"));
    // The score 25 and its bounds stay as they were; only the two prices change, from 1200 and
    // 1560 to 1500 and 1950.
    EXPECT_EQ(w.text1(S::P0)->text(), QStringLiteral("(1950-1500)/(40-20)*(25-20)+1500"));

    // Without a project closing asks nothing.
    w.reject();
    EXPECT_TRUE(test::prompts().texts().isEmpty()) << test::prompts().texts().join('\n').toStdString();
}

TEST_F(FrmsjfTest, ClosingAsksAndOnlyYesStores) {
    project::ProjectSession* p = project();
    {
        // The inner block destroys this window before the database is read and before the next
        // window opens on the same session.
        Frmsjf w(feedatabase(), p);
        choose(w.combo1(), 1);
        w.check1(1)->setChecked(true);
        // The design total typed over is what the unit gets.
        w.text1(S::DesignTotal)->setText(QStringLiteral("123456"));
        // The answer has to be set before reject(), because the question is asked and answered
        // inside that call.
        test::prompts().answer(ui::Answer::No);
        w.reject();
        ASSERT_EQ(test::prompts().shown().size(), 1);
        EXPECT_EQ(test::prompts().shown().first().text, kStoreDesignFees);
        EXPECT_EQ(test::prompts().shown().first().style, ui::Style::QuestionInformation);
    }
    // After No the setting is absent altogether, not stored as an empty text.
    EXPECT_FALSE(project::readxtxx(*p->projectdb, QStringLiteral("电力类别")).has_value());
    EXPECT_EQ(project::readxtbl(*p->projectdb, 3, QStringLiteral("SJF")), 0.0);
    {
        // The choices are made again because the new window starts without those of the refused
        // one.
        Frmsjf w(feedatabase(), p);
        choose(w.combo1(), 1);
        w.check1(1)->setChecked(true);
        w.text1(S::DesignTotal)->setText(QStringLiteral("123456"));
        test::prompts().answer(ui::Answer::Yes);
        w.reject();
    }
    EXPECT_EQ(project::readxtxx(*p->projectdb, QStringLiteral("电力类别")), QStringLiteral("2-变电"));
    // One flag for each check box in index order: box 0 was left off and box 1 was ticked, hence
    // 0|1.
    EXPECT_EQ(project::readxtxx(*p->projectdb, QStringLiteral("是否计算勘察")), QStringLiteral("0|1"));
    EXPECT_EQ(project::readxtbl(*p->projectdb, 3, QStringLiteral("SJF")), 123456.0);
    EXPECT_EQ(project::readxtbl(*p->projectdb, 3, QStringLiteral("KCF")), 0.0);
    // The session's parser must carry the new amount too, not just the database.
    EXPECT_EQ(p->parser.constant(QStringLiteral("sjf")), 123456.0);

    // This depends on the Yes above: a fresh window on the same session has to come up with the
    // stored type and ticks.
    Frmsjf again(feedatabase(), p);
    EXPECT_EQ(again.combo1()->currentText(), QStringLiteral("2-变电"));
    EXPECT_TRUE(again.check1(1)->isChecked());
    EXPECT_FALSE(again.check1(0)->isChecked());
}

}  // namespace
}  // namespace gj::tools
