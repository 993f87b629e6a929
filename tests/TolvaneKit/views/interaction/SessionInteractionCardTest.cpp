// The interaction card turns the owner's clicks into answers: one click
// answers a single choice, ticks go out in option order, blank text never
// sends, a callback step shows a plain field and a code a masked one, and a
// long command is cut to 6, 3 or 2 lines by the height the card may take.
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/views/interaction/SessionInteractionCard.h"
#include "TolvaneKit/views/interaction/SessionInteractionCommandText.h"
#include "TolvaneKit/views/interaction/SessionInteractionContextView.h"
#include "TolvaneKit/views/interaction/SessionInteractionOptionRow.h"
#include "TolvaneKit/views/interaction/SessionInteractionTextAnswer.h"

#include <gtest/gtest.h>

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// Three options of which only "b" has a description. multiSelect is left untouched unless asked
// for, so single-choice tests run with the type's own default.
SessionInteraction cardTestPrompt(QString kind, bool multi = false)
{
    SessionInteraction p;
    p.id = "p1";
    p.kind = std::move(kind);
    p.title = "Pick";
    // The numbered lines repeat the options the way a terminal menu would; the first test expects
    // the card to leave them out and show just "Pick one".
    p.prompt = "Pick one\n1. A\n2. B";
    p.options = {{"a", "A", std::nullopt}, {"b", "B", QString("The second")}, {"c", "C", std::nullopt}};
    p.actionable = true;
    p.canCancel = true;
    // Far enough ahead that no test runs into an expired prompt.
    p.expiresAt = "2099-01-01T00:00:00Z";
    if (multi) p.multiSelect = true;
    return p;
}

// Records the answers a card sends, in order. The connected lambda holds this object's address, so
// it must not be copied or moved, and it must live as long as the card can still emit.
struct CardAnswers {
    QList<SessionInteractionAnswer> seen;
    explicit CardAnswers(SessionInteractionCard& card)
    {
        QObject::connect(&card, &SessionInteractionCard::answered, &card,
                         [this](const SessionInteractionAnswer& a) { seen.append(a); });
    }
};

} // namespace

// With a single choice the click is the answer, so there is no Confirm button and no row stays
// ticked.
TEST(SessionInteractionCard, ASingleChoiceAnswersAtOnceAndNeverTicks)
{
    SessionInteractionCard card(cardTestPrompt("confirm"), true, false, false, std::nullopt);
    CardAnswers answers(card);
    ASSERT_EQ(card.optionRows().size(), 3);
    EXPECT_EQ(card.confirmButton(), nullptr);
    QTest::mouseClick(card.optionRows().at(1), Qt::LeftButton);
    ASSERT_EQ(answers.seen.size(), 1);
    // The answer holds an action, one option id and a list of ids. A single choice fills the id,
    // several ticks fill the list, and the other stays empty.
    EXPECT_EQ(answers.seen.first(), (SessionInteractionAnswer{"select", QString("b"), std::nullopt}));
    EXPECT_FALSE(card.optionRows().at(1)->selected());
    // The label holds HTML, so its text is turned back into plain text before comparing.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(card.detailLabel()->text()).toPlainText(), "Pick one");
    // "Cancel" answers "cancel" with nothing else.
    QTest::mouseClick(card.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(answers.seen.last(), (SessionInteractionAnswer{"cancel", std::nullopt, std::nullopt}));
}

// With several choices a click only changes the ticks, and Confirm sends them. The ticks belong to
// one prompt id and last as long as that prompt does.
TEST(SessionInteractionCard, TicksGoOutInOptionOrderAndANewPromptEmptiesThem)
{
    SessionInteractionCard card(cardTestPrompt("choice", true), true, false, false, std::nullopt);
    CardAnswers answers(card);
    // With nothing ticked there is nothing to send, so Confirm starts disabled.
    EXPECT_FALSE(card.confirmButton()->isEnabled());
    // The clicks go c, a, b, b. The second click on b takes it back, leaving c and a, which must
    // go out as a, c: the order of the options, not of the clicks.
    QTest::mouseClick(card.optionRows().at(2), Qt::LeftButton);
    QTest::mouseClick(card.optionRows().at(0), Qt::LeftButton);
    QTest::mouseClick(card.optionRows().at(1), Qt::LeftButton);
    QTest::mouseClick(card.optionRows().at(1), Qt::LeftButton); // ticked twice: unticked
    EXPECT_TRUE(answers.seen.isEmpty());
    EXPECT_TRUE(card.optionRows().at(0)->selected());
    EXPECT_FALSE(card.optionRows().at(1)->selected());
    ASSERT_TRUE(card.confirmButton()->isEnabled());
    QTest::mouseClick(card.confirmButton(), Qt::LeftButton);
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen.first(), (SessionInteractionAnswer{"select", std::nullopt, QStringList{"a", "c"}}));

    // The same prompt polled again keeps the ticks and builds nothing.
    const int builds = card.buildCount();
    // A new object with equal content, as a poll would deliver it. Rebuilding here would throw
    // away the owner's ticks between two polls.
    card.setPrompt(cardTestPrompt("choice", true));
    EXPECT_EQ(card.buildCount(), builds);
    EXPECT_EQ(card.picked(), (QSet<QString>{"a", "c"}));
    SessionInteraction next = cardTestPrompt("choice", true);
    // Only the id differs. The options are the same, yet the old ticks must not carry over and
    // answer a different question.
    next.id = "p2";
    card.setPrompt(next);
    EXPECT_TRUE(card.picked().isEmpty());
    EXPECT_FALSE(card.confirmButton()->isEnabled());

    // Not answerable: rows and Confirm are off.
    card.setState(false, true);
    EXPECT_FALSE(card.optionRows().first()->isEnabled());
    EXPECT_FALSE(card.cancelButton()->isEnabled());
}

// Compares two text fields with opposite rules: the own answer beside a choice needs more than
// blanks and sends on Return, while a text prompt accepts blanks and sends only by its button.
TEST(SessionInteractionCard, BlankTextNeverSendsAnOwnAnswerButASubmitTakesIt)
{
    SessionInteraction withText = cardTestPrompt("choice");
    withText.allowText = true;
    SessionInteractionCard card(withText, true, false, false, std::nullopt);
    CardAnswers answers(card);
    SessionInteractionTextAnswer* own = card.ownAnswer();
    ASSERT_TRUE(own);
    QTest::keyClicks(own->field(), "   ");
    EXPECT_FALSE(own->sendButton()->isEnabled());
    // Return has to obey the same condition as the Send button, or it would be a way round the
    // disabled button.
    QTest::keyClick(own->field(), Qt::Key_Return);
    EXPECT_TRUE(answers.seen.isEmpty());
    EXPECT_EQ(card.text(), "   "); // never trimmed by the card
    // Typed after the three blanks already there, so the field now holds "   yes ", which has a
    // visible character and may be sent.
    QTest::keyClicks(own->field(), "yes ");
    ASSERT_TRUE(own->sendButton()->isEnabled());
    QTest::keyClick(own->field(), Qt::Key_Return);
    ASSERT_EQ(answers.seen.size(), 1);
    EXPECT_EQ(answers.seen.first().action, "submit");
    EXPECT_EQ(card.text(), "   yes ");

    // A text prompt's "Submit" counts blanks as text; Return in its field sends nothing.
    SessionInteractionCard code(cardTestPrompt("text"), true, false, false, std::nullopt);
    CardAnswers codeAnswers(code);
    EXPECT_FALSE(code.submitButton()->isEnabled());
    // Two blanks are enough here: the text may be a code or password in which spaces count, so the
    // card does not judge them.
    QTest::keyClicks(code.answerField(), "  ");
    EXPECT_TRUE(code.submitButton()->isEnabled());
    QTest::keyClick(code.answerField(), Qt::Key_Return);
    EXPECT_TRUE(codeAnswers.seen.isEmpty());
    QTest::mouseClick(code.submitButton(), Qt::LeftButton);
    // Exactly one answer in total, from the click. The Return before it added none although Submit
    // was already enabled.
    EXPECT_EQ(codeAnswers.seen.size(), 1);
}

// The choice of field follows the wording of the title and prompt. A callback address is long and
// has to be checked by eye, so it is shown; anything else might be a secret and is masked.
TEST(SessionInteractionCard, ACallbackStepShowsAPlainFieldAndACodeAMaskedOne)
{
    struct Case {
        const char* title;
        const char* prompt;
        bool callback;
    };
    // The rows cover upper case in the prompt, the phrase in the title with an empty prompt, and
    // "redirect link" in lower case. The last row has "Redirect" in the title and "URL" in the
    // prompt, which must stay masked.
    const Case cases[] = {
        {"Sign-in", "Paste the CALLBACK address", true},
        {"Paste the Redirect URL", "", true},
        {"Finish", "open the redirect link, then paste it", true},
        {"Enter the code", "Type the six digits", false},
        {"Redirect", "Copy the URL shown in the browser", false}, // the words apart do not count
    };
    for (const Case& c : cases) {
        SessionInteraction p = cardTestPrompt("text");
        p.title = c.title;
        p.prompt = c.prompt;
        SessionInteractionCard card(p, true, false, false, std::nullopt);
        QLineEdit* field = card.answerField();
        ASSERT_TRUE(field) << c.title;
        EXPECT_EQ(field->echoMode(), c.callback ? QLineEdit::Normal : QLineEdit::Password) << c.title;
        // The hint has to change together with the echo mode, so the field never asks for a URL
        // while hiding it.
        EXPECT_EQ(field->placeholderText(),
                  c.callback ? "Paste the complete callback URL" : "Enter the requested code or text")
            << c.title;
    }
}

// A kind the card does not know gets no option rows, just a way to the terminal or a notice when
// there is none.
TEST(SessionInteractionCard, OtherKindsPointToTheTerminal)
{
    // "Choice" with a capital is on the list because kinds are matched exactly; only the
    // lower-case "choice" gives option rows.
    for (const char* kind : {"notice", "", "Choice"}) {
        SessionInteractionCard withTerminal(cardTestPrompt(kind), true, false, true, std::nullopt);
        EXPECT_TRUE(withTerminal.optionRows().isEmpty()) << kind;
        ASSERT_TRUE(withTerminal.openTerminalButton()) << kind;
        EXPECT_EQ(withTerminal.openTerminalButton()->objectName(), "interaction.openTerminal");
        int opened = 0;
        QObject::connect(&withTerminal, &SessionInteractionCard::openTerminalRequested, [&] { ++opened; });
        // Opening the terminal answers nothing, so this button has to work even when the card
        // cannot take answers; the click below proves it.
        withTerminal.setState(false, false); // never disabled
        QTest::mouseClick(withTerminal.openTerminalButton(), Qt::LeftButton);
        EXPECT_EQ(opened, 1) << kind;
        SessionInteractionCard without(cardTestPrompt(kind), true, false, false, std::nullopt);
        EXPECT_FALSE(without.openTerminalButton()) << kind;
        EXPECT_TRUE(without.findChild<QLabel*>("session-interaction-terminal-notice")) << kind;
    }
}

// The card picks the largest of the three line counts whose height fits the cap. The heights are
// measured first and the caps derived from them, so the test does not depend on the font in use.
TEST(SessionInteractionCard, ALongCommandIsCutToSixThreeOrTwoLinesByTheCap)
{
    SessionInteraction p = cardTestPrompt("choice");
    QStringList lines;
    for (int i = 1; i <= 12; ++i) lines.append(QStringLiteral("step-%1 --flag").arg(i));
    p.context = QList<SessionInteraction::ContextRow>{{"tool", "Bash"}, {"code", lines.join('\n')}};
    // A cap far above what the block needs, so this card serves just to measure.
    SessionInteractionCard probe(p, true, false, false, 10'000);
    probe.resize(480, 600);
    ASSERT_TRUE(probe.contextView());
    const int six = probe.contextView()->heightFor(480, 6);
    const int three = probe.contextView()->heightFor(480, 3);
    const int two = probe.contextView()->heightFor(480, 2);
    // The heights must differ strictly, or a cap one pixel below one step could not be told from
    // the next step down.
    ASSERT_GT(six, three);
    ASSERT_GT(three, two);
    // Each step is tried at its exact height, which still fits, and one pixel below, which drops
    // to the next: six gives 6 lines, six - 1 gives 3, three - 1 gives 2. Two lines are the floor,
    // so even a cap ten pixels too small keeps them, and no cap at all means 6.
    const struct {
        std::optional<int> cap;
        int lines;
    } cases[] = {{std::nullopt, 6}, {six, 6}, {six - 1, 3}, {three, 3}, {three - 1, 2}, {two - 10, 2}};
    for (const auto& c : cases) {
        SessionInteractionCard card(p, true, false, false, c.cap);
        card.resize(480, 600);
        ASSERT_TRUE(card.contextView());
        EXPECT_EQ(card.contextView()->codeLines(), c.lines) << c.cap.value_or(-1);
        SessionInteractionCommandText* command = card.contextView()->commands().first();
        EXPECT_EQ(command->lines(), c.lines);
        // The command has twelve lines, so even the six-line form hides some and the toggle must
        // be offered in every case.
        EXPECT_TRUE(command->cut());
        EXPECT_FALSE(card.contextView()->toggle()->isHidden());
        EXPECT_EQ(card.contextView()->toggle()->text(), "Show full command");
    }
    // Opening shows everything and says "Show less"; without a cap the block is boxed.
    SessionInteractionCard card(p, true, false, false, std::nullopt);
    card.resize(480, 600);
    QTest::mouseClick(card.contextView()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(card.contextView()->isExpanded());
    // No value means no line limit, which is different from a limit of twelve.
    EXPECT_EQ(card.contextView()->commands().first()->lines(), std::nullopt);
    EXPECT_FALSE(card.contextView()->commands().first()->cut());
    EXPECT_EQ(card.contextView()->toggle()->text(), "Show less");
    // A short command is never cut and offers no toggle.
    SessionInteraction shortCommand = p;
    shortCommand.context = QList<SessionInteraction::ContextRow>{{"code", "ls -la"}};
    SessionInteractionCard small(shortCommand, true, false, false, std::nullopt);
    small.resize(480, 400);
    EXPECT_FALSE(small.contextView()->commandCut());
    EXPECT_TRUE(small.contextView()->toggle()->isHidden());
    // These two calls mark the tolerance: 12 against 10 does not count as hidden, 12.1 does. A
    // difference of up to 2 is let pass, so rounding alone does not bring up a toggle.
    EXPECT_TRUE(SessionInteractionCommandText::hidesText(12.1, 10));
    EXPECT_FALSE(SessionInteractionCommandText::hidesText(12, 10));
}

// The prompt mixes a web address, a file path and markup typed as text; only the first may become
// a link.
TEST(SessionInteractionCard, OnlyWebAddressesOfThePromptTextAreLinks)
{
    SessionInteraction prompt = cardTestPrompt("text");
    prompt.prompt = "Open https://example.com/a?b=1 then edit /etc/hosts <b>now</b>";
    SessionInteractionCard card(prompt, true, false, false, std::nullopt);
    QList<QUrl> clicked;
    QObject::connect(&card, &SessionInteractionCard::linkActivated, &card, [&](const QUrl& url) { clicked.append(url); });
    QLabel* label = card.detailLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    EXPECT_FALSE(label->openExternalLinks()) << "the app's opener decides, never the label";
    // The round trip through HTML must give back the prompt exactly, with "<b>now</b>" as visible
    // characters and not as bold text.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(label->text()).toPlainText(), prompt.prompt);
    // The label offers its link: activating it reaches the card's owner;
    // anything but a web address is dropped.
    Q_EMIT label->linkActivated(QStringLiteral("https://example.com/a?b=1"));
    // Emitted by hand because the label would not offer such a link itself. The card checks the
    // scheme again, so the single recorded click is the web address.
    Q_EMIT label->linkActivated(QStringLiteral("file:///etc/hosts"));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first(), QUrl("https://example.com/a?b=1"));
}

// Tests the HTML builder without a card: every input has to read back unchanged, and the anchors
// found in it must be the expected addresses in order.
TEST(SessionInteractionCard, LinkedTextEscapesEverythingAndLinksOnlyWebAddresses)
{
    struct Case {
        const char* text;
        QStringList links;
    };
    // An address inside a quoted attribute ends before the quote, and a full stop after an address
    // is left out of the link while a closing slash stays in. The "&" in a query must survive
    // escaping, and the relative href, the file path and the javascript text give no link.
    const Case cases[] = {
        {"plain words", {}},
        {"<a href=\"next\">x</a> & <b>bold</b>", {}},
        {"<a href=\"https://b.example\">x</a>", {"https://b.example"}},
        {"see https://auth.example.com/oauth/authorize?x=1&y=2.", {"https://auth.example.com/oauth/authorize?x=1&y=2"}},
        {"two: http://a.example/ and https://b.example/p", {"http://a.example/", "https://b.example/p"}},
        {"a path /Users/me/file.txt and javascript:alert(1)", {}},
        {"line one\nline two https://c.example", {"https://c.example"}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString html = SessionInteraction::linkedHtml(text);
        QTextDocument document;
        document.setHtml(html);
        // If any markup got through unescaped, the parser would swallow its tags and the plain
        // text would come out shorter than the input.
        EXPECT_EQ(document.toPlainText(), text) << c.text;
        QStringList found;
        // Links are read from the parsed document and not searched for in the HTML string, so what
        // counts is what a label would really make clickable. Walking every block covers text with
        // line breaks.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) found.append(it.fragment().charFormat().anchorHref());
        EXPECT_EQ(found, c.links) << c.text;
    }
}
