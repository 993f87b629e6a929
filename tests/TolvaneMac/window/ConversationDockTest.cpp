// The conversation tab's dock against the stand-in server: picked files
// become uploads (an unreadable one a notice line and one report through the
// throttled outbox), a cancelled picker posts nothing, failed uploads offer a
// retry, staged chips remove by id; the live terminal strip shows the last
// 12 lines, its note follows "truncated" and working ending collapses it;
// the activity line of the polling form asks at once and 2 s after each
// answer, refuses another session's answer and pauses in an inactive window.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/attachments/AttachmentUpload.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityPoll.h"
#include "TolvaneKit/stores/conversation/SessionChatActivityStore.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/header/SceneActivitySource.h"
#include "TolvaneKit/views/attachments/AttachmentUploadChip.h"
#include "TolvaneKit/views/attachments/AttachmentThumbnails.h"
#include "TolvaneKit/views/attachments/SessionAttachmentPreview.h"
#include "TolvaneKit/views/chat/ChatActivityIndicator.h"
#include "TolvaneKit/views/chat/ConversationLiveActivity.h"
#include "TolvaneKit/views/chat/SessionChatActivityView.h"
#include "TolvaneMac/attachments/MacAttachmentSources.h"
#include "TolvaneMac/composer/ConversationAttachmentStaging.h"
#include "TolvaneMac/composer/MacAttachmentChips.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneMac/transcript/SessionAttachmentQuickPreview.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/TabSurfaceContext.h"
#include "homesim/demo/ConversationDemo.h"
#include "homesim/demo/ConversationSendDemo.h"
#include "homesim/demo/DraftsDemo.h"
#include "support/CookieAuth.h"
#include "support/FakePlatform.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/conversation/ConversationTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The demo conversation used throughout the dock tests. Its workspaceKey() also begins the report
// details and the preview task keys checked below.
const SessionConversationTarget kRelease{QStringLiteral("server"), QStringLiteral("codex"),
                                         QStringLiteral("7c2e9d40-release-24")};
// One path serves both directions: POST uploads an attachment and GET fetches it for a preview.
// Counters on this path therefore have to filter by method.
const QString kUploadPath = QStringLiteral("/api/home/chat/attachment");

// Holds the demo server's conversation and send states, the registry of conversation stores, the
// error outbox and the views that open() creates. Two clocks are at work: the dock, the surface
// and the outbox get the manual clock, while the conversation store runs in real time, so its
// changes can only be waited for.
class ConversationDock : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        ASSERT_TRUE(files.isValid());
        ASSERT_TRUE(outboxDir.isValid());
        // The demo installers take a function that wraps each handler; this one returns the
        // handler unchanged.
        const auto identity = [](auto handler) { return handler; };
        conversations = std::make_unique<homesim::ConversationDemoState>(server(), identity);
        conversations->install();
        conversations->loadFixtures();
        // The send demo works on the same conversation state, so that state is created first and
        // must outlive it.
        sends = std::make_unique<homesim::ConversationSendDemo>(server(), *conversations, identity);
        sends->install();
        homesim::installDraftsDemo(server(), identity);
        clock.setNow(QDateTime::currentDateTimeUtc());
        SessionConversationStore::Services services;
        services.outbox = outbox; // the store runs on the system clock (its stream and polls)
        registry = std::make_unique<SessionConversationWorkspaceRegistry>(SessionConversationStore::factory(services));
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        context.set(true, true, true);
    }
    // Views go first, as they hold plain pointers to the registry, the outbox, the picker and the
    // clock. Clearing the kept preferences stops one test's attachments or failure text from
    // showing up in the next, which uses the same session.
    void TearDown() override
    {
        views.clear();
        // The staged list and failure text of a session are kept in preferences.
        SessionAttachmentWorkspace kept(kRelease);
        kept.setError(std::nullopt);
        kept.setAttachments({});
        registry.reset();
        errors.reset();
        HomesimTest::TearDown();
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Opens a conversation view wired to the fixture's services. The workspace may be null, for
    // tests that do not look at attachments. The view belongs to the fixture, so the returned
    // pointer is good until TearDown.
    MacSessionConversationView* open(const SessionConversationTarget& target, SessionAttachmentWorkspace* workspace)
    {
        SessionConversationSurface::Services services;
        services.registry = registry.get();
        services.clock = &clock;
        MacSessionConversationComposerDock::Services dock;
        dock.clock = &clock;
        dock.errors = errors.get();
        dock.picker = &picker;
        dock.workspace = workspace;
        SessionAccessTarget access;
        access.machine = MachineID(target.machine);
        access.cli = CLIKind(target.cli);
        access.sessionID = target.id;
        access.title = QStringLiteral("Release 2.4");
        auto view = std::make_unique<MacSessionConversationView>(access, client(), &context, services, dock);
        // The scene is declared active by hand, so the test does not depend on whether the desktop
        // really gives this window the focus.
        view->surface()->setSceneActiveOverride(true);
        view->resize(760, 900);
        view->show();
        views.push_back(std::move(view));
        return views.back().get();
    }
    // Writes into the temporary directory and returns the full path, ready to be handed to the
    // picker or to readAndStage.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // The bodies of the reports of one kind that the server has received so far, in the order of
    // its request list. Other kinds share the route, so a plain request count would not do.
    QList<QJsonObject> reports(const QString& kind)
    {
        QList<QJsonObject> out;
        for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/app-log"))) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.value("kind").toString() == kind) out.append(body);
        }
        return out;
    }
    int uploadPosts()
    {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(kUploadPath))
            if (r.method == "POST") ++n;
        return n;
    }

    // Declared ahead of the outbox and the views, which keep its address: members are destroyed in
    // reverse order, so the clock outlives them.
    ManualClock clock;
    QTemporaryDir files;
    QTemporaryDir outboxDir;
    test::FakeFilePicker picker;
    TabSurfaceContext context;
    std::unique_ptr<homesim::ConversationDemoState> conversations;
    std::unique_ptr<homesim::ConversationSendDemo> sends;
    std::shared_ptr<test::MemoryOutbox> outbox = std::make_shared<test::MemoryOutbox>();
    std::unique_ptr<SessionConversationWorkspaceRegistry> registry;
    std::unique_ptr<ErrorOutbox> errors;
    std::vector<std::unique_ptr<MacSessionConversationView>> views;
};

// Follows one pick of three files through staging, upload, notice, log and report, then clears the
// failure and removes a chip. The order matters: the exact texts at the end rely on the earlier
// failure having been cleared.
TEST_F(ConversationDock, ThreeFilesWithAnUnreadableOneGiveTwoUploadsOneNoticeAndOneReport)
{
    SessionAttachmentWorkspace workspace(kRelease);
    MacSessionConversationView* view = open(kRelease, &workspace);
    MacSessionConversationComposerDock* dock = view->dock();
    // "Files" of the composer's attach menu.
    auto* sources = view->findChild<MacAttachmentSources*>();
    ASSERT_TRUE(sources);

    // A cancelled picker does nothing at all.
    picker.nextOpen.clear();
    // An empty nextOpen plays the cancelled picker. The title count of 1 shows that the picker was
    // really asked, so the checks after it are not passed by a menu entry that did nothing.
    sources->performEntry(AttachmentSourceEntry::Kind::files);
    EXPECT_EQ(picker.titles.size(), 1);
    EXPECT_FALSE(dock->staging()->isLoading());
    EXPECT_FALSE(workspace.error());
    EXPECT_EQ(uploadPosts(), 0);

    // missing.log is never written, so reading it fails. It stands in the middle to show that a
    // failure does not stop the files after it.
    picker.nextOpen = {writeFile("notes.txt", "release notes\n"), files.filePath("missing.log"),
                       writeFile("checksums.txt", "abc  dist/app.tar.gz\n")};
    // The capture has to exist before the pick, or the line logged during staging would be missed.
    Log::Capture log;
    sources->performEntry(AttachmentSourceEntry::Kind::files);
    ASSERT_TRUE(test::waitUntil([&] { return workspace.attachments().size() == 2; }));
    EXPECT_EQ(uploadPosts(), 2);
    ASSERT_TRUE(workspace.error());
    EXPECT_TRUE(workspace.error()->startsWith("Attachment was not added: ")) << workspace.error()->toStdString();
    // Failures are joined by line breaks, so a text without one means exactly one failure was
    // noted.
    EXPECT_FALSE(workspace.error()->contains('\n'));
    EXPECT_TRUE(dock->failureLine()->isVisibleTo(dock));
    EXPECT_TRUE(log.contains("[Tolvane] Attachment was not added: "));
    // The report goes through the outbox and reaches the server later than the notice reaches the
    // screen, so it needs a wait of its own.
    ASSERT_TRUE(test::waitUntil([&] { return reports("attachment_error").size() == 1; }));
    const QString detail = reports("attachment_error").first().value("detail").toString();
    EXPECT_TRUE(detail.startsWith(kRelease.workspaceKey() + ": Attachment was not added: ")) << detail.toStdString();
    // Sending stays off while the failure shows; "Remove failed attachment(s)" clears it.
    EXPECT_TRUE(dock->sendDisabled());
    QTest::mouseClick(dock->removeFailedButton(), Qt::LeftButton);
    EXPECT_FALSE(workspace.error());
    EXPECT_FALSE(dock->sendDisabled());

    // The staged chips name their files and remove exactly their id.
    ASSERT_TRUE(test::waitUntil([&] { return dock->stagedChips()->attachments().size() == 2; }));
    QStringList names;
    for (QToolButton* b : dock->stagedChips()->findChildren<QToolButton*>("composer-remove-attachment"))
        names << b->accessibleName();
    // Sorted because the two uploads may finish in either order.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Remove checksums.txt", "Remove notes.txt"}));
    // The id is noted before the other chip is removed, so the comparison afterwards shows that
    // the right attachment stayed and kept its id.
    QString kept;
    for (const SessionAttachment& a : workspace.attachments())
        if (a.name == "checksums.txt") kept = a.attachmentId;
    for (QToolButton* b : dock->stagedChips()->findChildren<QToolButton*>("composer-remove-attachment"))
        if (b->accessibleName() == "Remove notes.txt") QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(workspace.attachments().size(), 1);
    EXPECT_EQ(workspace.attachments().first().attachmentId, kept);

    // Two more failures in a row: the older line first.
    dock->staging()->reportAttachmentError("first");
    dock->staging()->reportAttachmentError("second");
    EXPECT_EQ(*workspace.error(), "Attachment was not added: first\nAttachment was not added: second");
}

// Refuses one upload and then lets the retry through. The chip passes from failed to staged, and
// the attachment's name in the workspace is the proof that the second attempt worked.
TEST_F(ConversationDock, AFailedUploadOffersARetryAndTheChipRemovesIt)
{
    SessionAttachmentWorkspace workspace(kRelease);
    workspace.setAttachments({});
    // A delay of zero for each attempt number, so no retry has to wait in real time.
    workspace.setRetryDelay([](int) { return qint64(0); });
    MacSessionConversationView* view = open(kRelease, &workspace);
    MacSessionConversationComposerDock* dock = view->dock();
    // The refusal is scripted for a single request. The owner's retry is then answered by the
    // demo's normal handler and can succeed.
    server().script("POST", kUploadPath, homesim::SimResponse::error(400, "Upload refused by the demo"), 1);
    // Enters below the picker, straight at the reading of files; the picker itself is covered by
    // the test above.
    dock->staging()->readAndStage({writeFile("build.log", "log")});
    ASSERT_TRUE(test::waitUntil([&] {
        const auto chips = dock->uploadChips();
        return chips.size() == 1 && chips.first()->upload()->isFailed();
    }));
    AttachmentUploadChip* chip = dock->uploadChips().first();
    EXPECT_EQ(chip->form(), AttachmentUploadChip::Form::plain);
    EXPECT_EQ(chip->removeButton()->accessibleName(), "Remove build.log");
    EXPECT_TRUE(chip->failureLabel()->isVisibleTo(chip));
    EXPECT_EQ(chip->failureLabel()->text(), "Upload failed. Tap to retry.");
    // Laid out and on screen before the owner can tap it.
    ASSERT_TRUE(test::waitUntil([&] { return chip->isVisible() && chip->height() >= 100; }));
    // The spy must be attached before the click, since it records only signals sent after it was
    // made.
    QSignalSpy retried(chip, &AttachmentUploadChip::retryRequested);
    QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(retried.count(), 1);
    ASSERT_TRUE(test::waitUntil([&] {
        return std::any_of(workspace.attachments().cbegin(), workspace.attachments().cend(),
                           [](const SessionAttachment& a) { return a.name == "build.log"; });
    }));
}

// Takes the strip through its states in order: collapsed, expanded with a full screen, clipped
// with a warning, unchanged by an ordinary event, and collapsed again. Each change is made in the
// demo's state and must travel over the open stream to be seen.
TEST_F(ConversationDock, TheLiveStripShowsTheLastTwelveLinesAndCollapsesWhenWorkEnds)
{
    MacSessionConversationView* view = open(kRelease, nullptr);
    ConversationLiveActivity* live = view->liveActivity();
    ASSERT_TRUE(test::waitUntil([&] { return live->stripShown(); }));
    EXPECT_FALSE(live->isExpanded());
    EXPECT_EQ(live->header()->accessibleName(), "Live terminal, Publishing the packages");
    QTest::mouseClick(live->header(), Qt::LeftButton);
    ASSERT_TRUE(live->isExpanded());
    const QStringList lines = live->screenText().split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), "publish: line 19");
    EXPECT_EQ(lines.last(), "publish: line 30");
    EXPECT_EQ(live->noteText(), "Current terminal screen only \u2014 not complete conversation history.");

    // A clipped screen changes the note. It reaches the open stream as a
    // cursor frame: the stream is open on the server before the screen
    // changes, so the frame, not the stream's opening, must carry it.
    ASSERT_TRUE(test::waitUntil([&] { return !server().openStreams("/api/home/chat/stream").isEmpty(); }));
    // A reference into the demo's own state, not a copy. Writing to it changes what the server
    // knows but tells the client nothing until append() sends a frame.
    homesim::ConversationDemoState::Conversation& session =
        conversations->conversation(kRelease.machine, kRelease.cli, kRelease.id);
    session.liveOutput = QJsonObject{{"available", true}, {"source", "tmux"}, {"text", "one\ntwo"}, {"truncated", true}};
    session.ownerWarning = QJsonObject{{"code", "quota"}, {"message", "The plan's quota is nearly used."}};
    // An empty event list still sends a frame, which is how the new screen and warning reach the
    // client without a new message.
    conversations->append(kRelease.machine, kRelease.cli, kRelease.id, {});
    ASSERT_TRUE(test::waitUntil([&] { return live->screenText() == "one\ntwo"; }));
    EXPECT_TRUE(live->noteText().startsWith("This live screen preview is clipped."));
    EXPECT_EQ(live->warningLabel()->text(), "\u26A0 The plan's quota is nearly used.");
    // A frame with events keeps the screen and the warning.
    conversations->append(kRelease.machine, kRelease.cli, kRelease.id,
                          {homesim::ConversationDemoState::event("release-late-1", "2026-12-17T09:02:20Z",
                                                                 "tool.activity", "native", "bash: ls dist")});
    // Waiting for the event's id shows that the frame has been taken in. Without it the checks
    // below could pass simply because nothing had arrived yet.
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->events().last().eventID == "release-late-1"; }));
    EXPECT_TRUE(live->stripShown());
    EXPECT_EQ(live->screenText(), "one\ntwo");
    EXPECT_TRUE(live->warningLabel()->isVisibleTo(live));

    // Working ends: the strip collapses and opens collapsed next time.
    conversations->setActivity(kRelease.machine, kRelease.cli, kRelease.id, "idle");
    // This wait gets a longer limit because the store lives on the system clock: advancing the
    // fixture's clock would not bring the end of work any nearer.
    ASSERT_TRUE(test::waitUntil([&] { return !live->isWorking(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(live->isExpanded());
    EXPECT_FALSE(live->stripShown());
}

// Sends two texts through the same field and follows each to its own exit: a slash command leaves
// as a terminal signal, ordinary text as a request to the server. Afterwards a card takes the
// place of the plain composer, and sendField() turns null.
TEST_F(ConversationDock, TheDockSendsThroughTheStoreAndSlashCommandsGoToTheTerminal)
{
    MacSessionConversationView* view = open(kRelease, nullptr);
    // The history has to be complete before anything is sent, so that sending starts from a
    // settled store.
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory(); }));
    // The dock's own plain composer, as it serves before a composer card is set.
    MacSessionConversationComposerDock::Services services;
    services.clock = &clock;
    services.errors = errors.get();
    services.picker = &picker;
    // A second dock over the store the open view already uses, so both show the same conversation
    // and nothing is loaded twice.
    MacSessionConversationComposerDock plain(view->surface()->sharedStore(), view->target(), client(), services);
    plain.show();
    MacSessionConversationComposerDock* dock = &plain;
    ASSERT_TRUE(dock->sendField());
    // The activity line reads the conversation store.
    ASSERT_TRUE(test::waitUntil([&] { return dock->activityView()->indicator()->line().has_value(); }));
    EXPECT_EQ(dock->activityView()->indicator()->textLabel()->text(), "Codex is working\u2026");
    QSignalSpy terminal(dock, &MacSessionConversationComposerDock::terminalInput);
    QTest::keyClicks(dock->sendField(), "/status");
    QTest::keyClick(dock->sendField(), Qt::Key_Return);
    ASSERT_EQ(terminal.count(), 1);
    // The command ends in a carriage return, the character a terminal gets from the Return key, so
    // it is run and not just typed.
    EXPECT_EQ(terminal.first().at(0).toString(), "/status\r");
    QTest::keyClicks(dock->sendField(), "publish it");
    QTest::keyClick(dock->sendField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/home/chat/send").size() == 1; }));
    // A composer card replaces the plain composer in its slot.
    auto* card = new QLabel("card");
    // The card is created without a parent. Setting it places it under the slot widget, and from
    // then on Qt's parent ownership deletes it.
    dock->setComposerCard(card);
    EXPECT_EQ(dock->composerCard(), card);
    EXPECT_EQ(dock->sendField(), nullptr);
    EXPECT_EQ(card->parentWidget()->objectName(), "conversation-composer-slot");
    // Gone from the screen in the same frame, before the event loop deletes it.
    for (const QWidget* old : dock->findChildren<QWidget*>("conversation-plain-composer"))
        EXPECT_FALSE(old->isVisible());
}

// Counts GET requests to tell a preview that asks the server from one that stays quiet. It covers
// an unknown id, a hidden preview, a stored image and a document, each against the count taken
// just before.
TEST_F(ConversationDock, AnAttachmentPreviewLoadsFromTheServerOnlyWhileVisibleAndRetries)
{
    // The thumbnails are shared by the process. Emptying them first means the image below has to
    // come from the server and not from an earlier test.
    AttachmentThumbnails::reset();
    QImage picture(320, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const SessionAttachmentInput input = SessionAttachmentInput::make(png, QStringLiteral("shot.png"), "image/png", std::nullopt);
    const SessionAttachment uploaded = test::runTask(client().uploadSessionAttachment(kRelease, input));
    // Only GETs count, because the upload just made went to the same path as a POST.
    const auto previewGets = [&] {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(kUploadPath))
            if (r.method == "GET") ++n;
        return n;
    };

    // An id the server does not know: the load fails and offers "Retry preview".
    SessionMessageAttachment unknown{QStringLiteral("no-such-id"), QStringLiteral("gone.png"), "image/png", 10, {}, {}};
    SessionAttachmentPreview missing(unknown, kRelease, client(), false, SessionAttachmentPreview::Style::message, false);
    missing.show();
    ASSERT_TRUE(test::waitUntil([&] { return missing.isFailed(); }));
    EXPECT_TRUE(missing.retryButton()->isVisible());
    // The key is made of the workspace key, the attachment id, the number of retries and whether
    // loading is allowed. A change in one of the last two parts gives a new key, as the ":2:false"
    // below shows.
    EXPECT_EQ(missing.taskKey(), kRelease.workspaceKey() + ":no-such-id:0:true");
    const int before = previewGets();
    QTest::mouseClick(missing.retryButton(), Qt::LeftButton);
    EXPECT_EQ(missing.retryCount(), 1);
    // missing is already failed when the retry is clicked, so the failed state alone would prove
    // nothing. The additional GET shows that a second attempt was made.
    ASSERT_TRUE(test::waitUntil([&] { return previewGets() == before + 1 && missing.isFailed(); }));
    // Hidden (window or tab inactive): a retry asks nothing.
    missing.setVisibleForLoading(false);
    missing.retry();
    // The retry is counted even while hidden, from 1 to 2; only the request is held back.
    EXPECT_TRUE(missing.taskKey().endsWith(":2:false"));
    // Nothing will happen that could be waited for, so a fixed pause gives a wrong request the
    // time to show itself.
    QTest::qWait(100);
    EXPECT_EQ(previewGets(), before + 1);

    // A stored image: its thumbnail, as a dock picture 1 to 96 points wide.
    SessionAttachmentPreview shown(SessionMessageAttachment::from(uploaded), kRelease, client(), true,
                                   SessionAttachmentPreview::Style::pending, true);
    shown.show();
    ASSERT_TRUE(test::waitUntil([&] { return shown.hasImage(); }));
    // The picture is four times as wide as high, so at 64 points high it would be 256 wide. The
    // cap of 96 cuts the width only; the height stays at 64.
    EXPECT_EQ(shown.pictureSize(), QSize(96, 64)); // 320 × 80 pixels: 256 points wide, capped
    EXPECT_FALSE(shown.isFailed());
    EXPECT_EQ(shown.maximumWidthPoints(), 96);

    // A document in the message style: its size line, no image request.
    const int gets = previewGets();
    SessionMessageAttachment pdf{QStringLiteral("doc-1"), QStringLiteral("a-very-long-quarterly-report-name-for-the-board.pdf"),
                                 "application/pdf", 2048, {}, {}};
    SessionAttachmentPreview document(pdf, kRelease, client(), false, SessionAttachmentPreview::Style::message, false);
    document.show();
    QTest::qWait(100);
    EXPECT_EQ(previewGets(), gets);
    // The name has 51 characters, so it must be shortened to fit 36. The tool tip and the
    // accessible name still carry it in full.
    EXPECT_LE(document.shortName().size(), 36);
    EXPECT_EQ(document.toolTip(), pdf.name);
    EXPECT_EQ(document.accessibleName(), "Preview " + pdf.name);
    EXPECT_TRUE(document.findChild<QLabel*>("attachment-preview-size")->isVisibleTo(&document));
}

// Runs one table of cases through a fresh sheet each. Every case states the phase the sheet must
// end in and how many GETs it may take to get there, so a refusal made before asking can be told
// from one made after the answer.
TEST_F(ConversationDock, TheQuickPreviewShowsAPictureOrTheFileAndFailuresOfferRetry)
{
    QImage picture(900, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const SessionAttachment image = test::runTask(client().uploadSessionAttachment(
        kRelease, SessionAttachmentInput::make(png, QStringLiteral("wide.png"), "image/png", std::nullopt)));
    const QByteArray notes("line one\nline two\n");
    const SessionAttachment text = test::runTask(client().uploadSessionAttachment(
        kRelease, SessionAttachmentInput::make(notes, QStringLiteral("notes.txt"), "text/plain", std::nullopt)));
    const auto gets = [&] {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(kUploadPath))
            if (r.method == "GET") ++n;
        return n;
    };
    using Phase = SessionAttachmentQuickPreview::Phase;
    // The stored text has 18 bytes and this copy claims 19. The request is made and answered, but
    // the length does not match the claim.
    auto wrongSize = SessionMessageAttachment::from(text);
    wrongSize.size += 1;
    auto huge = SessionMessageAttachment::from(image);
    // One byte above 25 MiB, that is 26,214,401. The stored image is small; only the declared size
    // is raised, so the refusal must rest on the declaration.
    huge.size = 25 * 1024 * 1024 + 1;
    const struct {
        const char* name;
        SessionMessageAttachment attachment;
        Phase phase;
        int requests;
    } cases[] = {
        {"a picture", SessionMessageAttachment::from(image), Phase::image, 1},
        {"a text file", SessionMessageAttachment::from(text), Phase::file, 1},
        {"an unknown attachment", {QStringLiteral("no-such-id"), QStringLiteral("gone.pdf"), "application/pdf", 10, {}, {}},
         Phase::failed, 1},
        {"fewer bytes than declared", wrongSize, Phase::failed, 1},
        {"declared over 25 MiB: refused without a request", huge, Phase::failed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the sheet is built, because the sheet starts loading without being asked.
        const int before = gets();
        SessionAttachmentQuickPreview sheet(c.attachment, kRelease, client());
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Preview"));
        EXPECT_EQ(sheet.nameLabel()->toolTip(), c.attachment.name);
        ASSERT_TRUE(test::waitUntil([&] { return sheet.phase() != Phase::loading; }));
        EXPECT_EQ(sheet.phase(), c.phase);
        EXPECT_EQ(gets() - before, c.requests);
        // The quick preview shows the picture in its full 900 by 300 pixels, unlike the dock's
        // capped thumbnails.
        if (c.phase == Phase::image) {
            EXPECT_EQ(sheet.image().size(), picture.size());
        }
        if (c.phase == Phase::file) {
            EXPECT_EQ(sheet.fileText(), QString::fromUtf8(notes));
        }
        // The three failing cases share this branch, so the retry button must also be there when
        // no request was ever made.
        if (c.phase == Phase::failed) {
            auto* retry = sheet.findChild<QPushButton*>(QStringLiteral("attachment-quick-preview-retry"));
            ASSERT_TRUE(retry);
            QTest::mouseClick(retry, Qt::LeftButton);
            EXPECT_EQ(sheet.retryCount(), 1);
            ASSERT_TRUE(test::waitUntil([&] { return sheet.phase() == Phase::failed; }));
        }
    }
}

// Tests the polling form alone, with a route answered by the fixture in place of the conversation
// demo. The view gets the manual clock, so the two-second rhythm can be checked to the
// millisecond, while the requests themselves still run in real time.
class ActivityPolling : public test::HomesimTest {
protected:
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    int activityGets() { return int(server().requestsTo(QStringLiteral("/api/home/chat/activity")).size()); }
    // Makes the route answer for the given session id, whatever session asks. Machine and CLI
    // match the target, so passing another id leaves the id as the only difference. The reading
    // expires 30 seconds of real time after the call.
    void answerAs(const QString& id)
    {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        server().routeJson("GET", QStringLiteral("/api/home/chat/activity"),
                           QJsonObject{{"ok", true},
                                       {"machine", "m1"},
                                       {"cli", "codex"},
                                       {"id", id},
                                       {"activity", QJsonObject{{"state", "working"},
                                                                {"label", "Working"},
                                                                {"source", "test"},
                                                                {"observedAt", now},
                                                                {"expiresAt", QDateTime::currentDateTimeUtc().addSecs(30).toString(Qt::ISODate)}}}});
    }
    const SessionConversationTarget target{QStringLiteral("m1"), QStringLiteral("codex"), QStringLiteral("s1")};
    ManualClock clock;
};

// Steps the clock to just before and then onto the next read. After each step a short real pause
// lets the event loop run, because an early request would otherwise go unnoticed.
TEST_F(ActivityPolling, FirstAtOnceThenTwoSecondsAfterEachAnswerAndPausedWhenInactive)
{
    clock.setNow(QDateTime::currentDateTimeUtc());
    answerAs("s1");
    ManualSceneActivity scene(true);
    SessionChatActivityView view(client(), target, &scene, &clock, nullptr);
    view.show();
    // The poll's key is the target's three parts followed by whether the scene is active, so a
    // change of activity alone gives a new key.
    ASSERT_EQ(view.poll()->key(), "m1|codex|s1:true");
    // Waits for the drawn line as well as the request. The two seconds run from the answer, so the
    // clock may only be moved once that answer has been taken in.
    ASSERT_TRUE(test::waitUntil([&] { return activityGets() == 1 && view.indicator()->line().has_value(); }));
    EXPECT_EQ(view.indicator()->textLabel()->text(), "Codex is working\u2026");
    QTest::qWait(50);
    EXPECT_EQ(activityGets(), 1);
    // 1999 ms are not enough; the single millisecond added below completes the 2000.
    clock.advance(1999);
    QTest::qWait(50);
    EXPECT_EQ(activityGets(), 1);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return activityGets() == 2; }));

    // The window goes inactive: "Activity paused" at once, no more requests.
    scene.setActive(false);
    EXPECT_EQ(view.poll()->key(), "m1|codex|s1:false");
    // Read straight after setActive(false) with no wait, so the pause must take effect within that
    // call.
    EXPECT_EQ(view.poll()->store().activity().label, "Activity paused");
    // Time for five reads passes, and none may be made.
    clock.advance(10'000);
    QTest::qWait(100);
    EXPECT_EQ(activityGets(), 2);
    scene.setActive(true);
    // The clock is not moved here, so becoming active again must ask at once and not wait out an
    // interval.
    ASSERT_TRUE(test::waitUntil([&] { return activityGets() == 3; }));
}

// Gives the poll an answer that names a different session and follows the refusal to the error
// state and the report. A second read with the same outcome then must not add a second report.
TEST_F(ActivityPolling, AnotherSessionsAnswerIsRefusedAndReportedOncePerText)
{
    clock.setNow(QDateTime::currentDateTimeUtc());
    answerAs("someone-else");
    // With no scene object given, the view's own visibility decides whether it polls, which the
    // hide() at the end relies on.
    SessionChatActivityView view(client(), target, nullptr, &clock, nullptr);
    view.show();
    const auto reportCount = [&] {
        int n = 0;
        for (const homesim::SimRequest& r : server().requestsTo(QStringLiteral("/api/app-log")))
            if (QJsonDocument::fromJson(r.body).object().value("kind").toString() == "chat_activity_error") ++n;
        return n;
    };
    // Set up before the first wait lets the event loop run, so the report finds a route that
    // accepts it.
    server().routeJson("POST", QStringLiteral("/api/app-log"), QJsonObject{{"ok", true}});
    ASSERT_TRUE(test::waitUntil([&] { return view.poll()->store().activity().state == SessionChatActivity::State::error; }));
    EXPECT_TRUE(view.poll()->store().activity().label.startsWith("Activity unavailable \u00B7 "))
        << view.poll()->store().activity().label.toStdString();
    EXPECT_FALSE(view.indicator()->line()); // an error reading draws nothing
    ASSERT_TRUE(test::waitUntil([&] { return reportCount() == 1; }));
    // The next read comes after the report went out and 2 s passed.
    ASSERT_TRUE(test::waitUntil([&] {
        // The interval starts only after the report has gone out, at a moment the test cannot see.
        // One big step could come too early and be lost, so the clock moves 100 ms per round;
        // twenty rounds after the start make up the two seconds.
        clock.advance(100);
        return activityGets() == 2;
    }));
    QTest::qWait(50);
    EXPECT_EQ(reportCount(), 1); // the same text is not reported again
    // A view that disappears pauses and stops.
    view.hide();
    EXPECT_EQ(view.poll()->store().activity().label, "Activity paused");
    // Two full intervals pass, so a poll that was still running would show up as a third request.
    clock.advance(4000);
    QTest::qWait(50);
    EXPECT_EQ(activityGets(), 2);
}

} // namespace
