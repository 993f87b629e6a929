// The views of messages from other agents, helpers and the system: the
// sender line's mark and text, a message shown whole (page link or
// selectable text), and runs folded into one row: the group header and its
// title, unfolding, rows opening in place, page links, the full-row builder
// and the equality that keeps an unchanged run from being rebuilt.
#include "tests/TolvaneKit/models/chat/EventBuilder.h"

#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/models/chat/AgentMessageFold.h"
#include "TolvaneKit/models/pages/TolvanePagesHost.h"
#include "TolvaneKit/views/chat/AgentMessageFullView.h"
#include "TolvaneKit/views/chat/AgentMessageRunView.h"
#include "TolvaneKit/views/chat/AgentSenderLine.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// Checks how messages from helpers and the system are drawn: as one sender line, as a whole
// message, and as a run folded into a group. The helpers at the top build events of each kind,
// AgentMessageFold turns an event into the sender information a line needs, and the views are then
// read back through their child widgets and object names. Recording builders stand in for badges
// and full rows and count what the views ask for. Which rows are open is kept in states that
// several run views can share, and the later tests depend on that sharing.
const QString kRobot = QStringLiteral("bot");
const QString kGear = QStringLiteral("gearshape");

// A message counts as coming from a helper through its "agent" origin. The CLI is left unset by
// default, so the sender gets a drawn mark; tests that want a badge pass one.
SessionConversationEvent helperMessage(const QString& id, const QString& text, const QString& title = QStringLiteral("review-bot"),
                                       std::optional<QString> cli = std::nullopt)
{
    auto e = make(id, QStringLiteral("user.message"), QStringLiteral("protocol"), text);
    e.origin = QStringLiteral("agent");
    e.fromTitle = title;
    e.fromCLI = std::move(cli);
    return e;
}

SessionConversationEvent systemMessage(const QString& id, const QString& text)
{
    // No sender title is set, and the views name the sender "Tolvane" by themselves.
    auto e = make(id, QStringLiteral("user.message"), QStringLiteral("protocol"), text);
    e.origin = QStringLiteral("system");
    return e;
}

// An ordinary output event becomes a status update once it carries a reply target. No sender title
// is set, so the views fall back to "Helper".
SessionConversationEvent statusReply(const QString& id, const QString& text, const QString& repliesTo = QStringLiteral("x"))
{
    auto e = output(id, text);
    e.replyTo = SessionReplyTo{repliesTo, QStringLiteral("agent")};
    return e;
}

QString pageLink()
{
    // The host is asked for and not written out, so the link stays one the views accept as a page
    // link if the host changes.
    return QStringLiteral("https://") + TolvanePagesHost::webHost() + QStringLiteral("/p/ABCDEFGHIJKLMNOPQRSTUV/");
}

SessionConversationEvent pageNotice(const QString& id)
{
    auto e = make(id, QStringLiteral("user.message"), QStringLiteral("helper-notice"),
                  QStringLiteral("[Tolvane page notice \u2014 not from Vesk] Answers saved on \"Trip plan\""));
    // The link travels in the notice and does not appear in the message text, so the views have to
    // take it from here.
    e.helperNotice = SessionHelperNotice{"", std::nullopt, std::nullopt, std::nullopt, pageLink()};
    return e;
}

/// A badge builder that records the sizes it was asked for.
struct BadgeRecorder {
    // One entry for each badge built, with the CLI and the size asked for; an empty list shows
    // that the builder was never called.
    QList<std::pair<QString, double>> calls;
    AgentBadgeBuilder builder()
    {
        // The returned function writes into this recorder, so the recorder must outlive each view
        // that may still call it. The tests declare it before the view for that reason.
        return [this](const QString& cli, double size) -> QWidget* {
            calls.append({cli, size});
            auto* badge = new QWidget;
            badge->setObjectName(QStringLiteral("badge-") + cli);
            return badge;
        };
    }
};

/// A full-row builder whose rows are labelled "full <id>", counting its calls.
struct FullRows {
    int built = 0;
    AgentMessageRunView::FullEventRow builder()
    {
        // Captures this object as the badge builder does, so it too is declared ahead of the view
        // that uses it.
        return [this](const SessionConversationEvent& event) -> QWidget* {
            ++built;
            auto* row = new QLabel(QStringLiteral("full ") + event.eventID);
            row->setObjectName(QStringLiteral("full-") + event.eventID);
            return row;
        };
    }
};

/// Lets children added to a shown view be shown (Qt shows them on the next turn).
void settle()
{
    QCoreApplication::processEvents();
}

// Lists the ids of the full rows that show. isVisibleTo asks whether a row would be visible if the
// view were, so this also works on views a test never shows, and rows hidden by folding are left
// out. mid(5) cuts the five characters of "full-".
QStringList fullRowsIn(const QWidget* view)
{
    settle();
    QStringList ids;
    for (const QLabel* label : view->findChildren<QLabel*>())
        if (label->objectName().startsWith(QStringLiteral("full-")) && label->isVisibleTo(view))
            ids.append(label->objectName().mid(5));
    return ids;
}

// Covers the compact rows alone; an event drawn as a full row is not among the row buttons and has
// to be looked for with fullRowsIn.
QStringList rowTexts(const AgentMessageRunView& view)
{
    QStringList texts;
    for (AgentPlainButton* row : view.rowButtons()) texts.append(AgentMessageRunView::senderLineOf(row)->text());
    return texts;
}

// Gives the first message text that shows, or null when no row is open, so tests use it both to
// read the text and to check that there is none.
QLabel* openText(const AgentMessageRunView& view)
{
    settle();
    for (QLabel* label : view.findChildren<QLabel*>(QStringLiteral("agent-message-text")))
        if (label->isVisibleTo(&view)) return label;
    return nullptr;
}

} // namespace

TEST(AgentSenderLine, MarkAndTextFollowTheSenderAndThePreviewFlag)
{
    struct Case {
        const char* name;
        SessionConversationEvent event;
        bool preview;
        // Each case fills either this or the mark, never both, because a badge takes the place of
        // the drawn symbol.
        QString badgeFor; // empty: a drawn mark
        QString mark;
        QString text;
    };
    const Case cases[] = {
        {"helper with a CLI", helperMessage("a", "please rerun", "Indexer", QStringLiteral("codex")), false, "codex", "",
         "Indexer"},
        {"helper without CLI", helperMessage("b", "please rerun"), false, "", kRobot, "review-bot"},
        {"helper previewed", helperMessage("c", "please   rerun\nnow"), true, "", kRobot, "review-bot: please rerun now"},
        {"system", systemMessage("d", "[Tolvane helper notice \u2014 not from Vesk] checks passed"), false, "", kGear,
         "Tolvane"},
        {"status update previewed", statusReply("e", "[Monday] **Done** with it"), true, "", kRobot,
         "Update: Done with it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = AgentMessageFold::info(c.event);
        // The information is optional, and the line below dereferences it, so the test has to stop
        // here if the event was not recognised.
        ASSERT_TRUE(info);
        BadgeRecorder badges;
        AgentSenderLine line(*info, badges.builder(), c.preview, nullptr);
        // A preview puts the text behind the sender on one line: the spaces and line break in
        // "please   rerun\nnow" shrink to single spaces, and "[Monday] **Done** with it" loses its
        // tag and its bold marks. Without the preview flag just the sender is named.
        EXPECT_EQ(line.text(), c.text);
        EXPECT_EQ(line.markSymbol(), c.mark);
        if (c.badgeFor.isEmpty()) {
            // A builder is passed in each case, yet it must not be called for a sender without a
            // CLI.
            EXPECT_TRUE(badges.calls.isEmpty());
        } else {
            ASSERT_EQ(badges.calls.size(), 1);
            EXPECT_EQ(badges.calls.first().first, c.badgeFor);
            EXPECT_EQ(badges.calls.first().second, 18.0);
            EXPECT_EQ(line.mark()->objectName(), QStringLiteral("badge-") + c.badgeFor);
            EXPECT_EQ(line.mark()->size(), QSize(18, 18));
        }
        EXPECT_GE(line.minimumHeight(), 28);
    }
}

TEST(AgentSenderLine, ALongPreviewStaysOnOneLineCutAtTheTail)
{
    // 200 letters without a space cannot wrap and cannot fit in 200 pixels, so the line has to cut
    // them.
    const auto info = AgentMessageFold::info(helperMessage("a", QString(200, QLatin1Char('w'))));
    ASSERT_TRUE(info);
    AgentSenderLine line(*info, {}, true, nullptr);
    line.resize(200, 28);
    line.show();
    QCoreApplication::processEvents();
    const QString shown = line.textLabel()->shownText();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    // The full text stays in the line and just the drawn text is shortened, so the two can be
    // compared.
    EXPECT_LT(shown.size(), line.text().size());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("review-bot: w")));
    EXPECT_LE(line.sizeHint().height(), 28 + 2);
}

TEST(AgentMessageFullView, PageLinkPlainTextAndNoMessage)
{
    // A message with a page link: a button that opens it, no selectable text.
    QList<QUrl> opened;
    AgentMessageFullView linked;
    linked.setEvent(pageNotice("p"), {}, [&opened](const QUrl& url) { opened.append(url); });
    EXPECT_EQ(linked.objectName(), QStringLiteral("agent-message-full"));
    ASSERT_TRUE(linked.senderLine());
    EXPECT_EQ(linked.senderLine()->text(), QStringLiteral("Tolvane"));
    ASSERT_TRUE(linked.pageButton());
    EXPECT_EQ(linked.pageButton()->objectName(), QStringLiteral("agent-message-open-page"));
    EXPECT_FALSE(linked.bodyLabel());
    auto* linkText = linked.pageButton()->findChild<QLabel*>();
    ASSERT_TRUE(linkText);
    // A label with selectable text would take the mouse press for itself, and the click would not
    // reach the button around it.
    EXPECT_EQ(linkText->textInteractionFlags() & Qt::TextSelectableByMouse, 0);
    linked.resize(400, linked.heightForWidth(400));
    linked.show();
    settle();
    QTest::mouseClick(linked.pageButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(pageLink())});

    // Plain text: selectable, shown verbatim, no button.
    const QString body = QStringLiteral("**not bold** and https://example.com stays text");
    // Both builders are left empty here; plain text needs neither a badge nor a way to open pages.
    // The body holds an ordinary web address to show that a link in the text does not turn the
    // message into a page button.
    AgentMessageFullView plain;
    plain.setEvent(helperMessage("h", body), {}, {});
    ASSERT_TRUE(plain.bodyLabel());
    EXPECT_FALSE(plain.pageButton());
    EXPECT_EQ(plain.bodyLabel()->text(), body);
    EXPECT_EQ(plain.bodyLabel()->textFormat(), Qt::PlainText);
    EXPECT_NE(plain.bodyLabel()->textInteractionFlags() & Qt::TextSelectableByMouse, 0);
    EXPECT_EQ(plain.bodyLabel()->contentsMargins().left(), AgentMessageFullView::bodyIndent);

    // An event that is no agent message: nothing.
    AgentMessageFullView none;
    // The same kind of event as statusReply makes, but without a reply target, so it is the
    // agent's own answer and the view stays empty with no height.
    none.setEvent(output("o", "an answer"), {}, {});
    EXPECT_FALSE(none.senderLine());
    EXPECT_EQ(none.heightForWidth(400), 0);
}

TEST(AgentMessageFullView, ALongBodyWrapsInBothFormsAndIsNeverCut)
{
    // 120 words come to 599 characters, enough for many lines at 160 pixels and few at 1600.
    const QString words = QStringLiteral("word ").repeated(120).trimmed();
    auto linkedEvent = pageNotice("p");
    for (const SessionConversationEvent& event : {helperMessage("h", words), linkedEvent}) {
        SCOPED_TRACE(event.eventID.toStdString());
        AgentMessageFullView view;
        view.setEvent(event, {}, {});
        const int narrow = view.heightForWidth(160);
        const int wide = view.heightForWidth(1600);
        // The notice has a short fixed text, so the large difference in height can be asked of the
        // long message alone.
        if (event.eventID == u"h") {
            EXPECT_GT(narrow, wide + 40); // many more lines, all of them kept
        }
        view.resize(160, narrow);
        view.show();
        QCoreApplication::processEvents();
        // The text sits in the body label of a plain message and in a label inside the button of a
        // linked one; whichever exists is checked.
        QLabel* text = view.bodyLabel() ? view.bodyLabel() : view.pageButton()->findChild<QLabel*>();
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->wordWrap());
        // The label must get at least the height it needs at its real width, otherwise its last
        // lines would be cut.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    }
}

// Only the event decides whether the view is rebuilt. A caller may therefore pass a fresh badge
// builder on each refresh without cost, but a different builder takes effect only once the event
// changes too.
TEST(AgentMessageFullView, AnEqualEventIsNotRebuiltWhateverTheBadgeBuilder)
{
    BadgeRecorder first;
    BadgeRecorder second;
    const auto event = helperMessage("h", "same", "Indexer", QStringLiteral("codex"));
    AgentMessageFullView view;
    view.setEvent(event, first.builder(), {});
    view.setEvent(event, second.builder(), {});
    EXPECT_EQ(view.buildCount(), 1);
    EXPECT_TRUE(second.calls.isEmpty());
    auto changed = event;
    changed.content = QStringLiteral("other");
    view.setEvent(changed, second.builder(), {});
    EXPECT_EQ(view.buildCount(), 2);
    EXPECT_EQ(view.bodyLabel()->text(), QStringLiteral("other"));
}

TEST(AgentMessageRunView, HeaderTitleMarkAndAccessibility)
{
    struct Case {
        const char* name;
        QList<SessionConversationEvent> run;
        bool header;
        // The title and the shown title differ when there are status replies: the full one starts
        // with an emoji and serves as the accessible name, while the header draws a symbol instead
        // and leaves the emoji out of its text.
        QString title;
        QString shownTitle;
        QString mark;
    };
    const QString robotFace = QStringLiteral("\U0001F916");
    const QString gear = QStringLiteral("\u2699\uFE0F");
    SessionConversationEvent systemReply = statusReply("r", "ok", "s");
    // The origin of the message replied to decides the mark, so changing it from "agent" to
    // "system" turns the robot into the gear.
    systemReply.replyTo->origin = QStringLiteral("system");
    const Case cases[] = {
        {"empty", {}, false, "", "", ""},
        {"one message", {helperMessage("a", "hi")}, false, "", "", ""},
        {"two messages", {helperMessage("a", "hi"), systemMessage("b", "note")}, true, "2 messages from helpers",
         "2 messages from helpers", kRobot},
        {"tool events count too", {helperMessage("a", "hi"), tool("t1"), tool("t2"), helperMessage("b", "ok")}, true,
         "4 messages from helpers", "4 messages from helpers", kRobot},
        {"one status reply", {helperMessage("a", "hi"), statusReply("r", "[Monday] **Done** with it", "a")}, true,
         robotFace + " Update: Done with it", "Update: Done with it", kRobot},
        {"two status replies",
         {helperMessage("a", "hi"), statusReply("r1", "one", "a"), helperMessage("b", "again"), statusReply("r2", "two", "b")},
         true, robotFace + " 2 updates", "2 updates", kRobot},
        {"a reply to the system", {systemMessage("s", "note"), systemReply}, true, gear + " Update: ok",
         "Update: ok", kGear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentMessageRunView view;
        view.setRun(c.run, QStringLiteral("k"), {});
        // A header needs at least two events; a single message is drawn as a plain row and an
        // empty run as nothing.
        ASSERT_EQ(view.header() != nullptr, c.header);
        if (c.run.isEmpty()) {
            EXPECT_EQ(view.heightForWidth(400), 0);
            EXPECT_TRUE(view.rowButtons().isEmpty());
        }
        if (!c.header) continue;
        EXPECT_GE(view.heightForWidth(400), AgentMessageRunView::headerMinimumHeight);
        // Without status replies the title counts each event, tools included: two messages and two
        // tools make 4. As soon as there are replies only they count, so a run of four events with
        // two replies reads "2 updates", and a single reply is previewed in place of a number.
        EXPECT_EQ(AgentMessageRunView::groupTitle(c.run), c.title);
        EXPECT_EQ(view.header()->objectName(), QStringLiteral("agent-message-group"));
        EXPECT_EQ(view.header()->accessibleName(), c.title);
        EXPECT_EQ(view.header()->findChild<FittedLabel*>(QStringLiteral("agent-message-group-title"))->text(), c.shownTitle);
        auto* mark = view.header()->findChild<SymbolView*>(QStringLiteral("agent-message-group-mark"));
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->symbol(), c.mark);
        EXPECT_EQ(AgentMessageRunView::chevronIn(view.header()), QStringLiteral("chevron.down"));
        EXPECT_TRUE(view.rowButtons().isEmpty()) << "folded";
    }
}

TEST(AgentMessageRunView, ARunOfOneIsACompactRowThatOpensInPlace)
{
    AgentMessageRunView view;
    const QString body = QStringLiteral("The dry run still opens the output file for writing; it should leave it untouched.");
    view.setRun({helperMessage("a", body)}, QString(), {});
    view.resize(500, view.heightForWidth(500));
    view.show();
    settle();
    ASSERT_EQ(view.rowButtons().size(), 1);
    AgentPlainButton* row = view.rowButtons().first();
    EXPECT_EQ(row->objectName(), QStringLiteral("agent-message-row"));
    EXPECT_EQ(row->mapTo(&view, QPoint(0, 0)).x(), 0) << "no indentation";
    // The expected text goes through the same preview function as the row, so this checks how
    // sender and preview are joined, not where the preview is cut.
    EXPECT_EQ(rowTexts(view), QStringList{QStringLiteral("review-bot: ") + AgentMessageFold::preview(body)});
    EXPECT_EQ(AgentMessageRunView::chevronIn(row), QStringLiteral("chevron.down"));
    EXPECT_FALSE(openText(view));

    QStringList resized;
    QObject::connect(&view, &AgentMessageRunView::resized, [&resized](const QString& id) { resized.append(id); });
    const int closedHeight = view.heightForWidth(500);
    EXPECT_GE(closedHeight, AgentSenderLine::minimumLineHeight);
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    // The signal carries the id of the event whose row changed, so a listener knows which one to
    // measure again.
    EXPECT_EQ(resized, QStringList{"a"});
    EXPECT_EQ(view.state().openRows, QSet<QString>{"a"});
    ASSERT_EQ(view.rowButtons().size(), 1);
    // Once open, the row names just the sender, since the whole text stands below it and a preview
    // would repeat it.
    EXPECT_EQ(rowTexts(view), QStringList{"review-bot"});
    // The buttons are asked for again after the click instead of using the earlier pointer,
    // because opening a row may replace its button.
    EXPECT_EQ(AgentMessageRunView::chevronIn(view.rowButtons().first()), QStringLiteral("chevron.up"));
    QLabel* text = openText(view);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), body);
    EXPECT_NE(text->textInteractionFlags() & Qt::TextSelectableByMouse, 0);
    EXPECT_EQ(text->contentsMargins(), QMargins(AgentMessageRunView::bodyIndent, 0, 0, AgentMessageRunView::bodyBottom));
    EXPECT_GT(view.heightForWidth(500), closedHeight);

    // A second tap closes it again.
    view.tapRow(QStringLiteral("a"));
    // tapRow does without the mouse what the click did before, and with no open row left the state
    // is back to empty.
    EXPECT_TRUE(view.state().openRows.isEmpty());
    EXPECT_FALSE(openText(view));
}

TEST(AgentMessageRunView, AnOpenedStatusUpdateShowsItsFullRowOrItsText)
{
    const auto update = statusReply("u", "Fixed: the dry run no longer opens the file.", "a");
    {
        FullRows full;
        AgentMessageRunView view;
        // The three builders are given in order: the badge, the full row, and the function that
        // opens a page.
        view.setRun({update}, QString(), {{}, full.builder(), {}});
        view.tapRow(QStringLiteral("u"));
        EXPECT_EQ(fullRowsIn(&view), QStringList{"u"});
        // In a run of one the sender line stays above the full row; in an unfolded group the full
        // row takes the place of the compact one, as the next test shows.
        EXPECT_EQ(rowTexts(view), QStringList{"Helper"}) << "the sender line stays above it";
        EXPECT_FALSE(openText(view));
    }
    AgentMessageRunView view;
    view.setRun({update}, QString(), {});
    view.tapRow(QStringLiteral("u"));
    ASSERT_TRUE(openText(view));
    // Without a full-row builder the opened update falls back to its plain text, unchanged.
    EXPECT_EQ(openText(view)->text(), update.content.value());
}

TEST(AgentMessageRunView, UnfoldingOpensStatusRepliesAndFoldingKeepsWhatWasOpen)
{
    FullRows full;
    AgentMessageRunView view;
    const QList<SessionConversationEvent> run{helperMessage("a", "please rerun"), tool("t"), statusReply("r", "rerun done", "a"),
                                              systemMessage("s", "nightly check passed")};
    view.setRun(run, QString(), {{}, full.builder(), {}});
    view.resize(500, 200);
    view.show();
    // A folded group builds no full rows, so a long run costs nothing there until it is unfolded.
    EXPECT_EQ(full.built, 0);

    view.toggleGroup();
    EXPECT_TRUE(view.state().groupOpen);
    // Nothing was tapped: unfolding by itself opens the status reply, while the two messages stay
    // closed. The tool event is not listed either, as it has no closed form.
    EXPECT_EQ(view.state().openRows, QSet<QString>{"r"});
    EXPECT_EQ(AgentMessageRunView::chevronIn(view.header()), QStringLiteral("chevron.up"));
    // The tool event and the open reply are full rows; the two closed messages compact rows.
    EXPECT_EQ(fullRowsIn(&view), (QStringList{"t", "r"}));
    EXPECT_EQ(rowTexts(view), (QStringList{"review-bot: please rerun", "Tolvane: nightly check passed"}));
    settle();
    for (AgentPlainButton* row : view.rowButtons())
        EXPECT_EQ(row->mapTo(&view, QPoint(0, 0)).x(), AgentMessageRunView::listIndent);

    // Opening a message in the unfolded group replaces its compact row by its full row.
    view.tapRow(QStringLiteral("a"));
    EXPECT_EQ(fullRowsIn(&view), (QStringList{"a", "t", "r"}));
    EXPECT_EQ(rowTexts(view), QStringList{"Tolvane: nightly check passed"});

    // Folding hides the list and keeps the open rows; unfolding shows them open again.
    view.toggleGroup();
    EXPECT_FALSE(view.state().groupOpen);
    EXPECT_TRUE(fullRowsIn(&view).isEmpty());
    // Folding hides rows but does not forget them. Here "r" was opened by the unfolding and "a" by
    // the tap, and both must survive for the next unfolding.
    EXPECT_EQ(view.state().openRows, (QSet<QString>{"a", "r"}));
    view.toggleGroup();
    EXPECT_EQ(fullRowsIn(&view), (QStringList{"a", "t", "r"}));
}

TEST(AgentMessageRunView, WithoutAFullRowBuilderOtherEventsAreLeftOut)
{
    AgentMessageRunView view;
    view.setRun({helperMessage("a", "please rerun"), tool("t"), statusReply("r", "rerun done", "a")}, QString(), {});
    view.toggleGroup();
    // The reply opens with its text, the tool event is not drawn at all.
    EXPECT_EQ(rowTexts(view), (QStringList{"review-bot: please rerun", "Helper"}));
    ASSERT_TRUE(openText(view));
    EXPECT_EQ(openText(view)->text(), QStringLiteral("rerun done"));
    // This search also finds hidden labels, so it proves that one text was made in all, and none
    // for the tool event.
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("agent-message-text")).size(), 1);
}

TEST(AgentMessageRunView, APageLinkOpensThePageAndNeverTheRow)
{
    QList<QUrl> opened;
    AgentMessageRunView view;
    view.setRun({pageNotice("p")}, QString(), {{}, {}, [&opened](const QUrl& url) { opened.append(url); }});
    view.resize(400, view.heightForWidth(400));
    view.show();
    settle();
    ASSERT_EQ(view.rowButtons().size(), 1);
    // Taken after the view is shown, so an unchanged count means that the click caused no rebuild.
    const int builds = view.buildCount();
    QTest::mouseClick(view.rowButtons().first(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(pageLink())});
    // The row of a page notice opens the page in place of itself, so it must not be marked open;
    // otherwise it would show as open the next time the run is built.
    EXPECT_TRUE(view.state().openRows.isEmpty());
    EXPECT_EQ(view.buildCount(), builds);
    EXPECT_FALSE(openText(view));
}

TEST(AgentMessageRunView, EqualityDecidesRebuildsAndStateFollowsTheRunIdentity)
{
    const QList<SessionConversationEvent> run{helperMessage("a", "hi", "Indexer", QStringLiteral("codex")),
                                              helperMessage("b", "again")};
    BadgeRecorder first;
    BadgeRecorder second;
    FullRows full;
    // Shared by the three views of this test and declared before them, since each keeps a pointer
    // to it.
    AgentMessageRunStates states;
    AgentMessageRunView view(&states);
    view.setRun(run, QStringLiteral("k1"), {first.builder(), full.builder(), {}});
    EXPECT_EQ(view.buildCount(), 1);

    // Each step is compared with the one before it, so their order matters: "same again" proves
    // something only because the key has just changed to k2.
    struct Step {
        const char* name;
        QList<SessionConversationEvent> run;
        QString key;
        bool withFullRow;
        bool rebuilt;
    };
    auto edited = run;
    edited[1].content = QStringLiteral("edited");
    const Step steps[] = {
        {"same run, other badge builder", run, "k1", true, false},
        {"row context key changed", run, "k2", true, true},
        {"same again", run, "k2", true, false},
        {"no full-row builder", run, "k2", false, true},
        {"an event changed", edited, "k2", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = view.buildCount();
        // Only whether a full-row builder is present counts towards equality, not which one it is.
        // The badge builder does not count at all, which is why the first step rebuilds nothing.
        AgentMessageRunView::Builders builders{second.builder(), s.withFullRow ? full.builder() : nullptr, {}};
        view.setRun(s.run, s.key, builders);
        // The count is compared with its value before the call, so a step may build more than once
        // and still pass.
        EXPECT_EQ(view.buildCount() > before, s.rebuilt);
        EXPECT_EQ(view.value(), (AgentMessageRun{s.run, s.key, s.withFullRow}));
    }

    // The open state lives with the run's identity: a new view of the same
    // run shows it as left, and so does one that showed it before.
    AgentMessageRunView before(&states);
    before.setRun(edited, QStringLiteral("k2"), {});
    // This view shows the run folded before anything is opened, which makes it the one to prove
    // that a later change reaches a view already built.
    EXPECT_TRUE(before.rowButtons().isEmpty());
    // The last step left this view without a full-row builder, so the row opened next shows its
    // text.
    view.toggleGroup();
    view.tapRow(QStringLiteral("b"));
    AgentMessageRunView again(&states);
    again.setRun(edited, QStringLiteral("k2"), {});
    // A new view finds the group open and "b" opened although nobody touched it, because both are
    // looked up in the shared states.
    EXPECT_TRUE(again.state().groupOpen);
    EXPECT_EQ(again.state().openRows, QSet<QString>{"b"});
    before.setRun(edited, QStringLiteral("k2"), {});
    // Unfolded: the closed message previews, the open one names its sender above its text.
    EXPECT_EQ(rowTexts(before), (QStringList{"Indexer: hi", "review-bot"}));
    ASSERT_TRUE(openText(before));
    EXPECT_EQ(openText(before)->text(), QStringLiteral("edited"));
    // Another run starts folded.
    again.setRun({helperMessage("c", "x"), helperMessage("d", "y")}, QStringLiteral("k2"), {});
    // The key is still k2 but the events are others, so the key by itself does not identify a run
    // and the open state is not carried over.
    EXPECT_FALSE(again.state().groupOpen);
    EXPECT_TRUE(again.rowButtons().isEmpty());
}

// The marks that stand for a sender without a CLI badge are drawn symbols of
// the kit's set, so they show whether or not an emoji font is installed.
TEST(AgentSenderMarks, MarksWithoutABadgeAreDrawnSymbols)
{
    for (bool system : {false, true}) {
        SCOPED_TRACE(system ? "system" : "helper");
        // Filled by hand instead of from an event, so this test depends on the sender and the
        // system flag alone.
        AgentMessageInfo info;
        info.sender = QStringLiteral("review-bot");
        info.isSystem = system;
        QWidget host;
        // The host owns the line as its parent and deletes it at the end of each round.
        auto* line = new AgentSenderLine(info, {}, false, nullptr, &host);
        host.resize(300, 40);
        line->resize(300, 40);
        host.show();
        QCoreApplication::processEvents();
        // The cast gives null for any other kind of widget, so this also proves that the mark is a
        // drawn symbol and not a badge or a text label.
        auto* mark = qobject_cast<SymbolView*>(line->mark());
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->symbol(), system ? "gearshape" : "bot");
        EXPECT_TRUE(SymbolIcon::hasSymbol(mark->symbol()));
        EXPECT_EQ(line->markSymbol(), mark->symbol());
        // Converted to a fixed format so that pixels compare with those of the blank image, which
        // is made in the same one.
        const QImage image = mark->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage blank = [&] {
            QImage b(image.size(), QImage::Format_ARGB32);
            // The top left pixel is taken as the background; the symbol is expected not to reach
            // that corner.
            b.fill(image.pixel(0, 0));
            return b;
        }();
        // Counts the pixels that differ from the background. More than ten are asked for, so that
        // a few stray ones do not pass for a drawn symbol.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != blank.pixel(x, y);
        EXPECT_GT(inked, 10) << "the mark draws its symbol";
    }
}
