// The conversation surface against the stand-in server's demo conversation:
// the live transcript follows the stream (one row per appended event), the
// store runs only while a surface shows it (two surfaces hold it until both
// hide), the demo's rows draw their marks, chips, held card, cleared note,
// recorded output and table, the failed receipt's "Send again" and the held
// card's "Clear it and send" reach the server, a file link reads the file
// (and shows the failure with "Retry"), and older pages load, fail and keep
// the reader's row in place.
#include "TolvaneKit/components/ReadableTextView.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/components/cli/CLIBadgeView.h"
#include "TolvaneKit/views/chat/AgentMessageFullView.h"
#include "TolvaneKit/views/chat/AgentMessageRunView.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneKit/views/chat/HeldDraftCard.h"
#include "TolvaneKit/views/chat/RecordedTerminalOutput.h"
#include "TolvaneKit/views/chat/SessionDeliveryMarkView.h"
#include "TolvaneKit/views/chat/SessionMarkdownTableView.h"
#include "TolvaneMac/transcript/ChatTranscriptModel.h"
#include "TolvaneMac/transcript/MacSessionConversationEventRow.h"
#include "TolvaneMac/transcript/MacSessionReadableContent.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/transcript/SessionFileQuickPreview.h"
#include "homesim/demo/ConversationDemo.h"
#include "homesim/demo/ConversationSendDemo.h"
#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/conversation/ConversationTestSupport.h"

#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Machine, CLI and session id together pick a conversation. The three targets must match sessions
// of the demo fixtures, or the tests wait for rows that do not come.
const SessionConversationTarget kSurfaceOnboarding{QStringLiteral("workstation"), QStringLiteral("claude"),
                                            QStringLiteral("s-onboarding")};
const SessionConversationTarget kImporter{QStringLiteral("workstation"), QStringLiteral("opencode"),
                                          QStringLiteral("oc-118")};
const SessionConversationTarget kAudit{QStringLiteral("server"), QStringLiteral("claude"),
                                       QStringLiteral("a7c3e9d2-1f4b-4b8a-b6e0-3c2d1e0f9a88")};

// The demo server holds the conversations, the registry hands out one store per session, and each
// surface made by open() shows such a store. Tests change the server side through `conversations`
// or act on a row's widgets, then wait until the model, the view or the server's request list
// shows the effect.
class ConversationSurface : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        // The lambda is a wrapper for the request handlers. This one returns them unchanged, so
        // the demo's endpoints are installed as they are.
        conversations = std::make_unique<homesim::ConversationDemoState>(server(), [](auto handler) { return handler; });
        conversations->install();
        conversations->loadFixtures();
        // The send demo works on the conversation state above, so that has to be built and loaded
        // first.
        sends = std::make_unique<homesim::ConversationSendDemo>(server(), *conversations, [](auto handler) { return handler; });
        sends->install();
        SessionConversationStore::Services services;
        services.outbox = outbox;
        // The registry belongs to the fixture and is not the shared one, so no store or holder
        // count carries over from one test to the next.
        registry = std::make_unique<SessionConversationWorkspaceRegistry>(SessionConversationStore::factory(services));
    }
    // Surfaces keep a plain pointer to the registry, so they must be gone before it is. The base
    // class is torn down after both.
    void TearDown() override
    {
        surfaces.clear();
        registry.reset();
        HomesimTest::TearDown();
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // The fixture owns the surface, and the returned pointer stays good until TearDown. Opening a
    // second one may move the vector's entries, but not the surfaces they point to.
    SessionConversationSurface* open(const SessionConversationTarget& target)
    {
        SessionConversationSurface::Services services;
        services.registry = registry.get();
        auto surface = std::make_unique<SessionConversationSurface>(target, client(), services);
        // A test window may not become the active one on the desktop. The override states the
        // scene as active, so the store starts regardless of focus.
        surface->setSceneActiveOverride(true);
        surface->resize(720, 900);
        surface->show();
        surfaces.push_back(std::move(surface));
        return surfaces.back().get();
    }
    // Both conditions are needed: the history has been caught up, and the model has built its rows
    // from it. `lastID` must be an event that draws a row, since on-002, for example, has none and
    // would wait until the timeout.
    bool loaded(SessionConversationSurface* surface, const QString& lastID)
    {
        return test::waitUntil([&] {
            return surface->store()->hasCaughtUpHistory() && surface->model()->indexOf(lastID) >= 0;
        });
    }
    /// The row widget of an event, scrolled into view.
    MacSessionConversationEventRow* rowWidget(SessionConversationSurface* surface, const QString& id)
    {
        // The result is null when the id has no row, when no widget is live for it, or when the
        // row is of another kind, since the cast accepts event rows only.
        if (!surface->scrollView()->scrollToRow(id, false)) return nullptr;
        return qobject_cast<MacSessionConversationEventRow*>(surface->scrollView()->widgetFor(id));
    }
    // Buttons that were explicitly hidden are skipped, so the list holds what a row offers at the
    // moment and not all it could offer.
    QStringList buttonTexts(QWidget* root)
    {
        QStringList out;
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (!b->isHidden()) out.append(b->text());
        return out;
    }

    // Members are destroyed in reverse order, so even without TearDown the surfaces would go
    // before the registry, and the send demo before the state it refers to.
    std::unique_ptr<homesim::ConversationDemoState> conversations;
    std::unique_ptr<homesim::ConversationSendDemo> sends;
    std::shared_ptr<test::MemoryOutbox> outbox = std::make_shared<test::MemoryOutbox>();
    std::unique_ptr<SessionConversationWorkspaceRegistry> registry;
    std::vector<std::unique_ptr<SessionConversationSurface>> surfaces;
};

// One surface is taken through appending, hiding, showing and losing the active scene. The holder
// count and the store's started flag are read along the way, because the store runs only while a
// visible surface in an active scene holds it.
TEST_F(ConversationSurface, LiveTranscriptFollowsEventsAndHidingStopsTheStream)
{
    SessionConversationSurface* surface = open(kSurfaceOnboarding);
    ASSERT_TRUE(loaded(surface, QStringLiteral("on-008")));
    EXPECT_EQ(surface->activationKey(), kSurfaceOnboarding.workspaceKey() + QStringLiteral(":true"));
    EXPECT_EQ(registry->activeHolderCount(kSurfaceOnboarding), 1);
    EXPECT_TRUE(surface->store()->isStarted());
    // The stream must be up before the event is appended, so that the new row comes from the live
    // stream and not from the first read of the history.
    ASSERT_TRUE(test::waitUntil([&] { return surface->store()->isStreaming(); }));
    // Routine receipts draw nothing.
    EXPECT_LT(surface->model()->indexOf(QStringLiteral("on-002")), 0);
    EXPECT_TRUE(surface->scrollView()->follows());

    // The spies are made after loading, so the rows of the first build are not counted.
    QSignalSpy inserted(surface->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(surface->model(), &QAbstractItemModel::rowsRemoved);
    conversations->append(kSurfaceOnboarding.machine, kSurfaceOnboarding.cli, kSurfaceOnboarding.id,
                          {homesim::ConversationDemoState::event(QStringLiteral("on-019"), QStringLiteral("2026-12-17T09:30:00Z"),
                                                                 QStringLiteral("assistant.output"), QStringLiteral("pane"),
                                                                 QStringLiteral("$ npm run build\nDone in 4.1 s"))});
    ASSERT_TRUE(test::waitUntil([&] { return surface->model()->indexOf(QStringLiteral("on-019")) >= 0; }));
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row. Equal values mean exactly
    // one row, and with no removals the rows before it were left in place.
    EXPECT_EQ(inserted.first().at(1).toInt(), inserted.first().at(2).toInt());
    EXPECT_EQ(removed.count(), 0);
    surface->scrollView()->layoutNow();
    EXPECT_NE(surface->scrollView()->widgetFor(QStringLiteral("on-019")), nullptr);
    // The view was following before the event, so it must still be at the bottom after it. One
    // pixel is allowed for rounding.
    EXPECT_LE(surface->scrollView()->distanceFromBottom(), 1.0);

    // Another tab shown: the surface hides and the store stops.
    surface->hide();
    EXPECT_EQ(surface->activationKey(), kSurfaceOnboarding.workspaceKey() + QStringLiteral(":false"));
    EXPECT_EQ(registry->activeHolderCount(kSurfaceOnboarding), 0);
    // Hiding releases the store within the call, so this is checked without waiting, unlike the
    // restart further down.
    EXPECT_FALSE(surface->store()->isStarted());
    // Back again: the same store starts again.
    surface->show();
    EXPECT_TRUE(test::waitUntil([&] { return surface->store()->isStarted(); }));
    // The window inactive stops it as well.
    surface->setSceneActiveOverride(false);
    EXPECT_FALSE(surface->store()->isStarted());
}

// Two surfaces on one target share a store, and the registry counts them as two holders. Hiding
// goes from 2 to 1 with the store still running, and only the step to 0 stops it.
TEST_F(ConversationSurface, TwoSurfacesOfOneSessionKeepTheStreamUntilBothHide)
{
    SessionConversationSurface* first = open(kSurfaceOnboarding);
    SessionConversationSurface* second = open(kSurfaceOnboarding);
    ASSERT_TRUE(loaded(first, QStringLiteral("on-008")));
    EXPECT_EQ(first->store(), second->store());
    EXPECT_EQ(registry->activeHolderCount(kSurfaceOnboarding), 2);
    first->hide();
    EXPECT_TRUE(first->store()->isStarted());
    second->hide();
    EXPECT_FALSE(first->store()->isStarted());
    EXPECT_EQ(registry->activeHolderCount(kSurfaceOnboarding), 0);
}

// Each demo event is brought into view by rowWidget() and checked for its form or for a named
// child. The ids are tied to the fixture, so a change to the demo data shows up here.
TEST_F(ConversationSurface, DemoRowsDrawMarksChipsCardsAndOutput)
{
    SessionConversationSurface* surface = open(kSurfaceOnboarding);
    ASSERT_TRUE(loaded(surface, QStringLiteral("on-008")));

    // A failed delivery: the owner row's red mark with "Send again" and "Edit".
    MacSessionConversationEventRow* owner = rowWidget(surface, QStringLiteral("on-009"));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->form(), MacSessionConversationEventRow::Form::ownerBubble);
    auto* mark = owner->findChild<SessionDeliveryMarkView*>(QStringLiteral("chat-delivery-mark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->shownLabel(), QStringLiteral("Not delivered"));
    EXPECT_TRUE(buttonTexts(mark).contains(QStringLiteral("Send again")));

    // The held message: the card with the text found in the input box.
    MacSessionConversationEventRow* held = rowWidget(surface, QStringLiteral("on-013"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->form(), MacSessionConversationEventRow::Form::heldCard);
    // The child is looked up by its type and object name together, so a different widget that
    // happens to use the name does not count.
    ASSERT_NE(held->findChild<HeldDraftCard*>(QStringLiteral("held-draft-card")), nullptr);
    // Queued until the turn ends: only "Don't send".
    MacSessionConversationEventRow* queued = rowWidget(surface, QStringLiteral("on-015"));
    ASSERT_NE(queued, nullptr);
    // The whole list is compared, so a second visible button in this row would fail the test as
    // well.
    EXPECT_EQ(buttonTexts(queued), QStringList{QStringLiteral("Don't send")});
    // The cleared input box note under the owner message.
    MacSessionConversationEventRow* cleared = rowWidget(surface, QStringLiteral("on-016"));
    ASSERT_NE(cleared, nullptr);
    EXPECT_NE(cleared->findChild<QWidget*>(QStringLiteral("cleared-input-note")), nullptr);
    // A failed turn offers the terminal.
    MacSessionConversationEventRow* failed = rowWidget(surface, QStringLiteral("on-018"));
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->findChild<QPushButton*>(QStringLiteral("failed-turn-open-terminal")), nullptr);
    // Terminal output and a table.
    MacSessionConversationEventRow* pane = rowWidget(surface, QStringLiteral("on-008"));
    ASSERT_NE(pane, nullptr);
    auto* output = pane->findChild<RecordedTerminalOutput*>(QStringLiteral("recorded-terminal-output-on-008"));
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->shownText().contains(QStringLiteral("14 passed")));
    MacSessionConversationEventRow* table = rowWidget(surface, QStringLiteral("on-007"));
    ASSERT_NE(table, nullptr);
    auto* tableView = table->findChild<SessionMarkdownTableView*>();
    ASSERT_NE(tableView, nullptr);
    // The table is checked through its accessible name, which states the counts that the view
    // worked out from the Markdown.
    EXPECT_EQ(tableView->accessibleName(), QStringLiteral("Table with 4 columns and 4 rows"));
    // The HTML reply is drawn as blocks, not as tags.
    MacSessionConversationEventRow* html = rowWidget(surface, QStringLiteral("on-011"));
    ASSERT_NE(html, nullptr);
    QStringList texts;
    // A reply may be split over several text views, one for each block, so the texts of all of
    // them are gathered.
    for (ReadableTextView* t : html->findChildren<ReadableTextView*>()) texts.append(t->plainText());
    // On a list, contains() needs an entry equal to the text, so "Skip button" must be a block of
    // its own. The tag check joins the entries first and therefore searches inside them.
    EXPECT_TRUE(texts.contains(QStringLiteral("Skip button")));
    EXPECT_FALSE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("<h3>")));
    // Only rows near the viewport have widgets.
    EXPECT_LT(surface->scrollView()->liveWidgetCount(), surface->model()->rowCount() + 1);
}

// The same session is shown in three helper modes: collapsed gives four rows, expanded six, and
// hidden four with oc-4 in the place of oc-3. It then returns to collapsed, where the run must
// still be open.
TEST_F(ConversationSurface, HelperMessagesFoldIntoARunThatUnfoldsInPlaceAndFollowTheHelperMode)
{
    // The importer session: the owner's ask and the answer, then a helper's
    // note, the CLI's status reply to it, a system notice, and a last answer.
    SessionConversationSurface* surface = open(kImporter);
    ASSERT_TRUE(loaded(surface, QStringLiteral("oc-6")));
    auto rowIDs = [surface] {
        QStringList ids;
        for (const ChatTranscriptRow& row : surface->model()->rows())
            if (row.kind != ChatTranscriptRow::Kind::earlier) ids.append(row.id);
        return ids;
    };
    // The id must have a row, since the index is used unchecked. The comparisons of rowIDs()
    // before each use establish that.
    auto kindOf = [surface](const QString& id) { return surface->model()->row(surface->model()->indexOf(id)).kind; };
    // Looks the view up afresh on each call, since a change of mode rebuilds the rows. The result
    // is null for a row that is not drawn as a run.
    auto runView = [&](const QString& id) -> AgentMessageRunView* {
        if (!surface->scrollView()->scrollToRow(id, false)) return nullptr;
        surface->scrollView()->layoutNow();
        QWidget* row = surface->scrollView()->widgetFor(id);
        return row ? row->findChild<AgentMessageRunView*>() : nullptr;
    };
    EXPECT_EQ(rowIDs(), (QStringList{"oc-1", "oc-2", "oc-3", "oc-6"}));
    EXPECT_EQ(kindOf(QStringLiteral("oc-3")), ChatTranscriptRow::Kind::agentRun);

    AgentMessageRunView* run = runView(QStringLiteral("oc-3"));
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->header());
    EXPECT_EQ(run->header()->accessibleName(),
              QStringLiteral("\U0001F916 Update: Fixed: the dry run no longer opens the output file."));
    // The folded height is kept so that the unfolded row can be compared with it once it has been
    // measured again.
    const int folded = surface->scrollView()->widgetFor(QStringLiteral("oc-3"))->height();

    // Unfolding: the status reply opens as the transcript's own row, the two
    // messages are compact rows; the helper's row carries its CLI's badge.
    QCoreApplication::processEvents();
    // The click is sent to the middle of the header, so the header must be visible and have a
    // size; these asserts tell a layout problem from a click that did nothing.
    ASSERT_TRUE(run->header()->isVisible());
    ASSERT_FALSE(run->header()->size().isEmpty());
    QTest::mouseClick(run->header(), Qt::LeftButton);
    EXPECT_TRUE(run->state().groupOpen);
    EXPECT_EQ(run->state().openRows, QSet<QString>{"oc-4"});
    QCoreApplication::processEvents();
    const QList<AgentPlainButton*> rows = run->rowButtons();
    // Of the three folded messages, oc-3 and oc-5 are compact buttons. The status reply oc-4 is a
    // full row and is not among them.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(AgentMessageRunView::senderLineOf(rows[0])->text().startsWith(QStringLiteral("review-bot: The dry run")));
    EXPECT_EQ(AgentMessageRunView::senderLineOf(rows[1])->text(),
              QStringLiteral("Tolvane: The nightly import check passed with --dry-run."));
    // The helper's mark is a badge widget, while the system notice has a named symbol. The cast
    // gives null if another widget is used as the mark.
    auto* badge = qobject_cast<CLIBadgeView*>(AgentMessageRunView::senderLineOf(rows[0])->mark());
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->cli().rawValue, QStringLiteral("codex"));
    EXPECT_EQ(AgentMessageRunView::senderLineOf(rows[1])->markSymbol(), QStringLiteral("gearshape"));
    // Visibility is taken relative to the run, so it does not matter whether the row is on screen.
    // Row widgets without a row are passed over before their event id is read.
    QStringList fullRows;
    for (auto* row : run->findChildren<MacSessionConversationEventRow*>())
        if (row->row() && row->isVisibleTo(run)) fullRows.append(row->row()->event.eventID);
    EXPECT_EQ(fullRows, QStringList{"oc-4"});
    // The transcript measured the taller row.
    surface->scrollView()->layoutNow();
    EXPECT_GT(surface->scrollView()->widgetFor(QStringLiteral("oc-3"))->height(), folded);

    // A jump to the folded reply lands on the run's row.
    test::runTask(surface->jumpToAnchor(QStringLiteral("oc-4"), QStringLiteral("oc-1")));
    EXPECT_FALSE(surface->anchorError());
    EXPECT_EQ(surface->scrollView()->highlightedAnchorID(), QStringLiteral("oc-3"));

    // Shown whole: each message gets its own full view, the reply is an ordinary row.
    surface->setHelperMode(HelperMessagesMode::expanded);
    // updateRows() applies the new mode at once, so the rows can be compared on the next line
    // without waiting.
    surface->updateRows();
    EXPECT_EQ(rowIDs(), (QStringList{"oc-1", "oc-2", "oc-3", "oc-4", "oc-5", "oc-6"}));
    EXPECT_EQ(kindOf(QStringLiteral("oc-3")), ChatTranscriptRow::Kind::agentFull);
    EXPECT_EQ(kindOf(QStringLiteral("oc-4")), ChatTranscriptRow::Kind::event);
    EXPECT_EQ(kindOf(QStringLiteral("oc-5")), ChatTranscriptRow::Kind::agentFull);
    ASSERT_TRUE(surface->scrollView()->scrollToRow(QStringLiteral("oc-5"), false));
    surface->scrollView()->layoutNow();
    auto* full = surface->scrollView()->widgetFor(QStringLiteral("oc-5"))->findChild<AgentMessageFullView*>();
    ASSERT_TRUE(full);
    ASSERT_TRUE(full->senderLine());
    EXPECT_EQ(full->senderLine()->text(), QStringLiteral("Tolvane"));
    EXPECT_EQ(full->bodyLabel()->text(), QStringLiteral("The nightly import check passed with --dry-run."));

    // Hidden: the messages go, the status reply stays as a run of one.
    surface->setHelperMode(HelperMessagesMode::hidden);
    surface->updateRows();
    EXPECT_EQ(rowIDs(), (QStringList{"oc-1", "oc-2", "oc-4", "oc-6"}));
    EXPECT_EQ(kindOf(QStringLiteral("oc-4")), ChatTranscriptRow::Kind::agentRun);
    // A jump to a hidden message fails at once; to the reply it lands on the reply's run.
    const int olderReads = int(server().requestsTo(QStringLiteral("/api/home/chat/events")).size());
    test::runTask(surface->jumpToAnchor(QStringLiteral("oc-3"), QStringLiteral("oc-1")));
    EXPECT_TRUE(surface->anchorError());
    EXPECT_EQ(int(server().requestsTo(QStringLiteral("/api/home/chat/events")).size()), olderReads);
    test::runTask(surface->jumpToAnchor(QStringLiteral("oc-4"), QStringLiteral("oc-1")));
    // The error of the jump before has to be cleared by a successful one, so this also checks that
    // it does not linger.
    EXPECT_FALSE(surface->anchorError());
    EXPECT_EQ(surface->scrollView()->highlightedAnchorID(), QStringLiteral("oc-4"));

    // Back to collapsed: the run shows as the owner left it.
    surface->setHelperMode(HelperMessagesMode::collapsed);
    surface->updateRows();
    // The earlier pointer belongs to a row from before the mode changes, so the view is fetched
    // again. Its open state has survived both the expanded and the hidden mode.
    run = runView(QStringLiteral("oc-3"));
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->state().groupOpen);
    EXPECT_EQ(run->rowButtons().size(), 2);
}

// Clicks on the real buttons are followed to the request bodies. That proves the row passes on the
// right message id and text, which its appearance alone would not show.
TEST_F(ConversationSurface, SendAgainAndClearAndSendReachTheServer)
{
    SessionConversationSurface* surface = open(kSurfaceOnboarding);
    ASSERT_TRUE(loaded(surface, QStringLiteral("on-008")));
    MacSessionConversationEventRow* receipt = rowWidget(surface, QStringLiteral("on-010"));
    ASSERT_NE(receipt, nullptr);
    QAbstractButton* sendAgain = nullptr;
    // This button is picked by its label, and the pointer stays null if the row does not offer it.
    for (QAbstractButton* b : receipt->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Send again")) sendAgain = b;
    ASSERT_NE(sendAgain, nullptr);
    sendAgain->click();
    ASSERT_TRUE(test::waitUntil([&] { return !server().requestsTo(QStringLiteral("/api/home/chat/send")).isEmpty(); }));
    const QJsonObject body = server().requestsTo(QStringLiteral("/api/home/chat/send")).last().json().toObject();
    // The request refers to the failed message by id and carries its text once more, so the server
    // can link the new attempt to the old one.
    EXPECT_EQ(body.value(QStringLiteral("retryOf")).toString(), QStringLiteral("c0a1e1b2-0000-4000-8000-000000000103"));
    EXPECT_EQ(body.value(QStringLiteral("text")).toString(), QStringLiteral("Also add a skip button to the import step."));

    MacSessionConversationEventRow* held = rowWidget(surface, QStringLiteral("on-013"));
    ASSERT_NE(held, nullptr);
    auto* card = held->findChild<HeldDraftCard*>(QStringLiteral("held-draft-card"));
    ASSERT_NE(card, nullptr);
    auto* clear = card->findChild<QAbstractButton*>(QStringLiteral("held-clear-and-send"));
    auto* cancel = card->findChild<QAbstractButton*>(QStringLiteral("held-cancel"));
    ASSERT_TRUE(clear && cancel);
    clear->click();
    // The label changes within the click, before a reply can arrive, since no events have been
    // processed in between.
    EXPECT_EQ(clear->text(), QStringLiteral("Working…"));
    cancel->click(); // one act at a time
    ASSERT_TRUE(test::waitUntil([&] { return !server().requestsTo(QStringLiteral("/api/home/chat/held")).isEmpty(); }));
    const auto heldPosts = server().requestsTo(QStringLiteral("/api/home/chat/held"));
    // Two clicks and one request: the card ignored the cancel while the first act was under way.
    // The action checked next shows that the first click was the one sent.
    EXPECT_EQ(heldPosts.size(), 1);
    EXPECT_EQ(heldPosts.first().json().toObject().value(QStringLiteral("action")).toString(), QStringLiteral("clear_and_send"));
    EXPECT_EQ(heldPosts.first().json().toObject().value(QStringLiteral("clientEventId")).toString(),
              QStringLiteral("c0a1e1b2-0000-4000-8000-000000000104"));
}

// The link goes through the content's activate() to a preview that reads the file from the server.
// The failure part builds its own preview, so it can be driven without a transcript row.
TEST_F(ConversationSurface, FileLinksOpenAPreviewThatShowsFailuresWithRetry)
{
    SessionConversationSurface* surface = open(kSurfaceOnboarding);
    ASSERT_TRUE(loaded(surface, QStringLiteral("on-008")));
    MacSessionConversationEventRow* reply = rowWidget(surface, QStringLiteral("on-004"));
    ASSERT_NE(reply, nullptr);
    auto* content = reply->findChild<MacSessionReadableContent*>(QStringLiteral("readable-content"));
    ASSERT_NE(content, nullptr);
    const QUrl link(QStringLiteral("tolvane-file://open?path=%2Fopt%2Fshared-handoffs%2Fa.txt"));
    // The path travels percent-encoded in the query, with %2F for each slash, and must come out
    // decoded before it is sent to the server.
    ASSERT_EQ(MacSessionReadableContent::filePath(link), QStringLiteral("/opt/shared-handoffs/a.txt"));
    content->activate(link);
    SessionFileQuickPreview* preview = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The preview may be a child of the surface's window or a window of its own, so both
        // places are searched. The search is repeated on each poll, because the preview can appear
        // after the click and is loaded later still.
        preview = surface->window()->findChild<SessionFileQuickPreview*>();
        if (!preview)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<SessionFileQuickPreview*>(w)) preview = p;
        return preview && preview->state() == SessionFileQuickPreview::State::shown;
    }));
    const auto reads = server().requestsTo(QStringLiteral("/api/home/session-file"));
    ASSERT_EQ(reads.size(), 1);
    // The file is read in the context of the session, so the request names the machine and session
    // id along with the path.
    EXPECT_EQ(reads.first().queryValue(QStringLiteral("path")), QStringLiteral("/opt/shared-handoffs/a.txt"));
    EXPECT_EQ(reads.first().queryValue(QStringLiteral("machine")), QStringLiteral("workstation"));
    EXPECT_EQ(reads.first().queryValue(QStringLiteral("id")), QStringLiteral("s-onboarding"));
    preview->close();
    // The deletion waits for the event loop. The second part works with its own `failing` object
    // and not with this pointer.
    preview->deleteLater();

    // Without contents the server no longer has the file, so the next preview's read fails. The
    // preview starts reading when it is constructed, with no further call.
    conversations->setFile(QStringLiteral("/opt/shared-handoffs/a.txt"), std::nullopt);
    SessionFileQuickPreview failing(QStringLiteral("/opt/shared-handoffs/a.txt"), kSurfaceOnboarding, client());
    ASSERT_TRUE(test::waitUntil([&] { return failing.state() == SessionFileQuickPreview::State::failed; }));
    auto* failure = failing.findChild<QLabel*>(QStringLiteral("session-file-preview-failure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), QStringLiteral("Could not open this file."));
    // The file is put back before the click, so the same preview object can go from failed to
    // shown.
    conversations->setFile(QStringLiteral("/opt/shared-handoffs/a.txt"), QByteArrayLiteral("back"));
    failing.findChild<QPushButton*>(QStringLiteral("session-file-preview-retry"))->click();
    EXPECT_TRUE(test::waitUntil([&] { return failing.state() == SessionFileQuickPreview::State::shown; }));
    // A link of another scheme is refused, not opened.
    content->activate(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(content->findChild<QLabel*>(QStringLiteral("readable-link-refused"))->isHidden());
}

// There are two ways to get earlier rows: widening the window over events already loaded, and
// reading another page once those are used up. The test goes through the first, then a failed
// read, then a retry, and checks at both successful steps that the reader's row does not move.
TEST_F(ConversationSurface, LoadEarlierWidensReadsAPageShowsAFailureAndKeepsTheRow)
{
    SessionConversationSurface* surface = open(kAudit);
    ASSERT_TRUE(test::waitUntil([&] { return surface->store()->hasCaughtUpHistory() && surface->model()->rowCount() > 10; }));
    ChatTranscriptScrollView* scroll = surface->scrollView();
    // The row's position on screen is its top in the content minus the scroll value. If 200 rows
    // with a height of 9000 px come in above, both must grow by 9000 for the result to stay the
    // same.
    auto screenY = [&](const QString& id) { return scroll->rowTop(id) - scroll->verticalScrollBar()->value(); };
    auto reads = [&] { return int(server().requestsTo(QStringLiteral("/api/home/chat/events")).size()); };
    ASSERT_EQ(surface->model()->row(0).kind, ChatTranscriptRow::Kind::earlier);
    ASSERT_TRUE(surface->model()->row(0).earlier.more);
    // A page of 500 is loaded and the window shows 300.
    ASSERT_EQ(surface->model()->rowCount(), 1 + 300);

    // Loaded rows lie above: the window widens at once, without a request, and the first row stays put.
    QString first = surface->model()->row(1).id;
    scroll->scrollToRow(first, false);
    double y = screenY(first);
    int before = reads();
    surface->loadEarlier();
    EXPECT_EQ(surface->model()->rowCount(), 1 + 500);
    // The count of requests is unchanged because the 200 extra rows were in the store already.
    EXPECT_EQ(reads(), before);
    EXPECT_NEAR(screenY(first), y, 2.0);

    // Nothing loaded is left above: a failed page read shows under the button.
    conversations->failReads(50, 500); // the client's own retries fail as well
    surface->loadEarlier();
    ASSERT_TRUE(test::waitUntil([&] { return surface->model()->row(0).earlier.failure.has_value(); }));
    // Only the start is fixed. What follows the colon is the reason for the failure, and the test
    // does not depend on its wording.
    EXPECT_TRUE(surface->model()->row(0).earlier.failure->startsWith(QStringLiteral("Couldn't load earlier messages: ")));
    // A failed read must leave the transcript as it was, with the button row and 500 events.
    EXPECT_EQ(surface->model()->rowCount(), 1 + 500);
    ASSERT_TRUE(scroll->scrollToRow(ChatTranscriptRow::earlierID, false));
    QWidget* earlier = scroll->widgetFor(ChatTranscriptRow::earlierID);
    ASSERT_NE(earlier, nullptr);
    auto* failure = earlier->findChild<QLabel*>(QStringLiteral("chat-earlier-failure"));
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isHidden());
    auto* retry = earlier->findChild<QPushButton*>(QStringLiteral("chat-earlier-retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("Couldn't load earlier messages · Retry"));
    // The failures are switched off before the click on retry, or the next page read would fail
    // too.
    conversations->failReads(0, 0);

    // Retry reads the page; the window widens and the kept row stays where it was.
    first = surface->model()->row(1).id;
    scroll->scrollToRow(first, false);
    before = reads();
    retry->click();
    // The row above turned into "Loading earlier…"; from here the first row keeps its place.
    EXPECT_TRUE(surface->model()->row(0).earlier.loading);
    // Measured after the click, because the row above has just changed from the failure to the
    // loading text and may have another height. A value from before would include that shift.
    y = screenY(first);
    ASSERT_TRUE(test::waitUntil([&] { return surface->model()->rowCount() > 1 + 500; }));
    // Unlike the first widening, this one needs the server, so the number of reads must have
    // grown.
    EXPECT_GT(reads(), before);
    EXPECT_FALSE(surface->model()->row(0).earlier.failure.has_value());
    // Two pixels of tolerance cover rounding when the new rows above are measured and the scroll
    // position is corrected.
    EXPECT_NEAR(screenY(first), y, 2.0);
}

} // namespace

namespace {

// Draws the demo conversation into an image file that can be looked at. The test itself checks
// only that a picture was made and could be saved, not what it shows.
TEST_F(ConversationSurface, SnapshotOfTheDemoConversation)
{
    SessionConversationSurface* surface = open(kSurfaceOnboarding);
    // The window is made taller than in the other tests, so more rows fit into one picture.
    surface->resize(760, 1400);
    ASSERT_TRUE(loaded(surface, QStringLiteral("on-008")));
    surface->scrollView()->jumpToLatest();
    // The jump to the end and the new size are followed by pending layout and paint events, which
    // are handled before the surface is grabbed.
    QCoreApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    // The image's save() does not create the folder, so it is made here if it does not exist yet.
    QDir().mkpath(dir);
    const QImage image = surface->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(dir + QStringLiteral("/transcript.png")));
}

} // namespace
