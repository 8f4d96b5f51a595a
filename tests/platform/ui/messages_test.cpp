/*
 * Checks the message functions on two levels. The Messages tests call tell and ask, which go to
 * whichever prompter is installed: a recording one that hands out prepared answers, or none at
 * all. The MessageBoxPrompter tests call the real prompter directly and work its QMessageBox from
 * a callback while the prompt call is still blocked. The installed prompter is shared by the whole
 * program, so a test that replaces it has to put it back.
 */
#include "platform/ui/messages.h"

#include <gtest/gtest-spi.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/message_box_prompter.h"
#include "support/modal_dialog.h"
#include "support/test_support.h"

using gj::ui::Answer;
using gj::ui::Style;

namespace {

TEST(Messages, TellAndAskRecordStyleTextAndTitle) {
    auto& p = gj::test::prompts();
    gj::ui::tell(QStringLiteral("对不起！你要打开的文件不存在！"), Style::Exclamation);
    gj::ui::tell(QStringLiteral("完成"));
    // Answers are queued before the questions and used in the same order: Yes goes to the first
    // ask, Cancel to the second.
    p.answer(Answer::Yes);
    p.answer(Answer::Cancel);
    EXPECT_EQ(gj::ui::ask(QStringLiteral("是否覆盖"), Style::Question, QStringLiteral("提示")), Answer::Yes);
    EXPECT_EQ(gj::ui::ask(QStringLiteral("是否保存"), Style::YesNoCancel), Answer::Cancel);

    // Both tells and both asks are recorded in call order, at 0 and 1, then 2 and 3. The size is
    // asserted first because the lines below index the list.
    ASSERT_EQ(p.shown().size(), 4);
    EXPECT_EQ(p.shown()[0].style, Style::Exclamation);
    EXPECT_EQ(p.shown()[1].style, Style::Information);
    EXPECT_EQ(p.shown()[0].title, gj::ui::defaultTitle());
    EXPECT_EQ(p.shown()[2].title, QStringLiteral("提示"));
    EXPECT_EQ(p.shown()[3].style, Style::YesNoCancel);
    EXPECT_EQ(p.lasttext(), QStringLiteral("是否保存"));
}

TEST(Messages, AnUnscriptedQuestionFailsTheTest) {
    // The macro accepts exactly one failure containing the given text. The inner comparison must
    // therefore hold, or it would add a second one: an unscripted question is reported and still
    // answered No.
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(gj::ui::ask(QStringLiteral("未准备的问题")), Answer::No),
        "unscripted question box");
}

TEST(Messages, WithoutAPrompterQuestionsAreAnsweredCautiously) {
    // Taking the prompter out hands it to the test, which returns it at the end for the tests that
    // follow.
    auto previous = gj::ui::setPrompter(nullptr);
    // The answer is the one that does least: No where there is no cancel button, Cancel where
    // there is one.
    EXPECT_EQ(gj::ui::ask(QStringLiteral("删除？")), Answer::No);
    EXPECT_EQ(gj::ui::ask(QStringLiteral("保存？"), Style::YesNoCancel), Answer::Cancel);
    gj::ui::setPrompter(std::move(previous));
}

// The program's prompter shows a real box; the test presses a button on it.
Answer pressOnNextBox(Style style, QMessageBox::StandardButton button, QString* shownText,
                      QString* buttonCaption) {
    gj::ui::MessageBoxPrompter prompter;
    Answer answer = Answer::No;
    // The first callable blocks inside prompt until the box closes; the second runs while the box
    // is up. The answer is therefore set only after the click.
    const bool shown = gj::test::whenmodal<QMessageBox>(
        [&] { answer = prompter.prompt(style, QStringLiteral("<b>不是富文本</b>"), QStringLiteral("标题")); },
        [&](QMessageBox* box) {
            *shownText = box->text();
            if (auto* b = box->button(button)) {
                *buttonCaption = b->text();
                b->click();
            } else {
                // A box without the wanted button is still closed, so that prompt can return. The
                // caption then stays empty and the caller's comparison fails.
                box->reject();
            }
        });
    EXPECT_TRUE(shown) << "no box came up";
    return answer;
}

TEST(MessageBoxPrompter, ButtonsGiveTheirAnswers) {
    const struct {
        Style style;
        QMessageBox::StandardButton button;
        Answer answer;
        // UTF-8 text, including the & that marks the shortcut key, which the button's text keeps.
        const char* caption;
    } cases[] = {
        {Style::Question, QMessageBox::Yes, Answer::Yes, "是(&Y)"},
        {Style::QuestionExclamation, QMessageBox::No, Answer::No, "否(&N)"},
        {Style::YesNoCancel, QMessageBox::Cancel, Answer::Cancel, "取消"},
        {Style::Information, QMessageBox::Ok, Answer::Ok, "确定"},
    };
    for (const auto& c : cases) {
        QString text, caption;
        EXPECT_EQ(pressOnNextBox(c.style, c.button, &text, &caption), c.answer);
        // The tags arrive in the box unchanged, neither stripped nor escaped.
        EXPECT_EQ(text, QStringLiteral("<b>不是富文本</b>"));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }
}

// A short message under the program's long title: the box is as wide as
// the whole title and the title bar's icon and buttons beside it, so that
// the window system does not cut the title ("估价 工… 价系统"); a long
// message still widens the box as before.
TEST(MessageBoxPrompter, TheBoxIsWideEnoughForItsWholeTitle) {
    const QString title = QStringLiteral("估价 工程造价计价系统");
    const QString shorttext = QStringLiteral("你已成功导入数据！");
    const QString longtext =
        QStringLiteral("共成功导入子目！计[12]条，其中补充子目[3]条，未找到定额的子目[2]条，请逐条核对");
    for (const QString& text : {shorttext, longtext}) {
        gj::ui::MessageBoxPrompter prompter;
        int width = 0, textwidth = 0, titlewidth = 0;
        const bool shown =
            gj::test::whenmodal<QMessageBox>([&] { prompter.prompt(Style::Information, text, title); },
                                             [&](QMessageBox* box) {
                                                 // Lets the box finish its layout before it is
                                                 // measured; measuring happens here because the box
                                                 // is only up during the prompt.
                                                 QApplication::processEvents();
                                                 width = box->width();
                                                 textwidth = box->fontMetrics().horizontalAdvance(text);
                                                 titlewidth = box->fontMetrics().horizontalAdvance(title);
                                             });
        ASSERT_TRUE(shown);
        // The caption and room for an icon and three title-bar buttons.
        EXPECT_GE(width, titlewidth + 150) << text.toStdString();
        // The demand stops at 400 pixels, as a longer message may wrap: a text of 700 pixels asks
        // for 400, one of 150 for 150.
        EXPECT_GE(width, std::min(textwidth, 400)) << text.toStdString();
    }
}

}  // namespace
