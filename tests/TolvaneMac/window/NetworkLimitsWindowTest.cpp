// The main window against a server that misbehaves on purpose: a conversation
// page answered with 768 MiB (streamed by the stand-in server, never held by
// it) and a send answered one byte at a time. The app reads no further than
// the page's limit, stays far below 300 MB and says the answer was too large;
// the dripped send ends at its deadline, goes to the delivery check and keeps
// the message in the outbox; a send answered with 768 MiB fails with the
// too-large text and keeps it too.
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/auth/FleetCookieAuth.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/composer/MacComposerController.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <unistd.h>

namespace tolvane {
namespace {

constexpr qint64 kAnswerBytes = 768LL * 1024 * 1024;
// Sends end this long after they start on the transport the test gives the
// app (the route's own deadline is 90 s).
constexpr qint64 kSendDeadlineMs = 1500;

/// The resident memory of this process, sampled every 20 ms; the most seen.
class ResidentMemoryPeak {
public:
    ResidentMemoryPeak()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start(20);
        sample();
    }
    qint64 now() const
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly)) return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
    }
    void sample() { m_peak = std::max(m_peak, now()); }
    qint64 peak() const { return m_peak; }

private:
    QTimer m_timer;
    qint64 m_peak = 0;
};

class NetworkLimitsWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        Preferences().remove(MainWindowContent::railHiddenKey);
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        URLSessionConfiguration sends;
        sends.maxConnectionsPerHost = 12;
        sends.resourceTimeoutMs = kSendDeadlineMs;
        sendSession = std::make_unique<URLSession>(sends);
    }
    void TearDown() override
    {
        window.reset();
        app.reset();
        // The messages these tests leave unsent stay in the session's
        // retained outbox: the tests after them start with it empty.
        SessionDraftWorkspace* drafts = SessionDraftWorkspace::retained(
            SessionConversationTarget{QStringLiteral("server"), QStringLiteral("claude"), target.sessionID});
        for (const SessionDraftSubmission& left : drafts->outbox()) drafts->finishOutbox(left.requestID);
        Preferences().remove(MainWindowContent::railHiddenKey);
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        sendSession.reset();
        AppShellTest::TearDown();
    }
    /// The application's own client, with sends on a transport whose
    /// deadline is short enough for a test; reads take the shared road.
    APIClient client() const
    {
        return APIClient(baseUrl(), std::make_shared<FleetCookieAuth>(false), sendSession.get(),
                         &ResumeNetworkPolicy::shared(), /*followsMigratedAppOrigin=*/true);
    }
    MacSessionConversationView* openChat(const SessionAccessTarget& target)
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        TolvaneMacApp::Options options = recordingOptions();
        options.client = [this] { return client(); };
        app = std::make_unique<TolvaneMacApp>(*context, std::move(options));
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 860);
        window->show();
        const SelectedTerminal tab = SelectedTerminal::conversation(target);
        window->content()->state().setSelected(tab);
        auto* view = window->content()->detail()->surface(tab)->findChild<MacSessionConversationView*>();
        EXPECT_TRUE(view && view->store() && view->composer());
        return view;
    }
    QString shownNotice() const
    {
        auto* notice = window->findChild<QLabel*>(QStringLiteral("conversation-notice"));
        return notice && notice->isVisibleTo(window.get()) ? notice->text() : QString();
    }

    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"),
                                     QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"),
                                     QStringLiteral("Fix the nightly backup job")};
    std::unique_ptr<URLSession> sendSession;
    std::unique_ptr<MainWindow> window;
};

TEST_F(NetworkLimitsWindow, AHugeConversationPageFailsWithItsTextAndTheAppStaysSmall)
{
    // Every read of the page, however often the app asks, gets 768 MiB without a length.
    server().script("GET", QStringLiteral("/api/home/chat/events"), homesim::SimResponse::generated(kAnswerBytes, true), -1);
    ResidentMemoryPeak memory;
    const qint64 before = memory.now();
    MacSessionConversationView* view = openChat(target);
    ASSERT_TRUE(view);
    const QString tooLarge = QStringLiteral("The answer from Home server was too large.");
    ASSERT_TRUE(test::waitUntil([&] { return shownNotice() == tooLarge; }, std::chrono::seconds(30))) << shownNotice().toStdString();
    EXPECT_EQ(view->store()->loadProgress().failureMessage, tooLarge);
    EXPECT_FALSE(shownNotice().contains(QStringLiteral("didn't answer")));
    // A few more reads (the store tries again later) stay as small.
    for (int i = 0; i < 3; ++i) {
        clock.advance(5000);
        QTest::qWait(200);
    }
    EXPECT_GE(server().hitCount(QStringLiteral("/api/home/chat/events")), 1);
    memory.sample();
    const qint64 grown = memory.peak() - before;
    RecordProperty("peakResidentMB", int(memory.peak() / (1024 * 1024)));
    RecordProperty("grownMB", int(grown / (1024 * 1024)));
#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow and quarantine multiply what the process holds:
    // the bound is the plain build's.
    EXPECT_LT(memory.peak(), 300LL * 1024 * 1024) << "peak " << memory.peak() / (1024 * 1024) << " MB";
    EXPECT_LT(grown, 100LL * 1024 * 1024) << "grew " << grown / (1024 * 1024) << " MB";
#else
    (void)grown;
#endif
}

TEST_F(NetworkLimitsWindow, ADrippedSendEndsAtItsDeadlineAndKeepsTheMessage)
{
    MacSessionConversationView* view = openChat(target);
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory(); }));
    // The send's answer (a 400-byte receipt) would take 40 s at one byte per 100 ms.
    homesim::SimResponse dripped =
        homesim::SimResponse::json(QJsonObject{{"ok", true}, {"padding", QString(400, 'p')}}).dripped(100);
    server().script("POST", QStringLiteral("/api/home/chat/send"), dripped, -1);
    ResidentMemoryPeak memory;

    MacComposerCard* composer = view->composer();
    MacAttachmentTextView* field = composer->textView();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("survive the drip"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(QStringLiteral("/api/home/chat/send")) == 1; }));
    QElapsedTimer sending;
    sending.start();

    // At the deadline the send goes to the delivery check; the message stays queued.
    const QString checking = QStringLiteral("Sending… checking whether it arrived.");
    ASSERT_TRUE(test::waitUntil([&] { return shownNotice() == checking; }, std::chrono::seconds(10)))
        << shownNotice().toStdString();
    EXPECT_GE(sending.elapsed(), kSendDeadlineMs - 200);
    EXPECT_LT(sending.elapsed(), 8000);
    const auto outbox = composer->controller()->drafts()->outbox();
    ASSERT_EQ(outbox.size(), 1);
    EXPECT_EQ(outbox.first().sentText, QStringLiteral("survive the drip"));

    // The check asks again (the same message id) until its budget is spent,
    // then says so; the message is still there to send again.
    const QString unconfirmed = QStringLiteral("Not sent: the server did not confirm this message in 60 s.");
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(5000);
        return shownNotice() == unconfirmed;
    }, std::chrono::seconds(60))) << shownNotice().toStdString();
    const auto sends = server().requestsTo(QStringLiteral("/api/home/chat/send"));
    ASSERT_GE(sends.size(), 2);
    EXPECT_EQ(sends.last().json().toObject().value("clientEventId"), sends.first().json().toObject().value("clientEventId"));
    const auto kept = composer->controller()->drafts()->outbox();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().sentText, QStringLiteral("survive the drip"));
    EXPECT_TRUE(kept.first().isFailed());
    memory.sample();
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(memory.peak(), 300LL * 1024 * 1024);
#endif
}

// A send answered with 768 MiB: the app reads no more than an answer's
// limit, says so, and keeps the message to send again.
TEST_F(NetworkLimitsWindow, AHugeAnswerToASendFailsWithItsTextAndKeepsTheMessage)
{
    MacSessionConversationView* view = openChat(target);
    ASSERT_TRUE(view);
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory(); }));
    server().script("POST", QStringLiteral("/api/home/chat/send"), homesim::SimResponse::generated(kAnswerBytes, true), -1);
    ResidentMemoryPeak memory;
    const qint64 before = memory.now();

    MacComposerCard* composer = view->composer();
    MacAttachmentTextView* field = composer->textView();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("survive the flood"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    const QString tooLarge = QStringLiteral("Not sent: The answer from the home server was too large.");
    ASSERT_TRUE(test::waitUntil([&] { return shownNotice() == tooLarge; }, std::chrono::seconds(30))) << shownNotice().toStdString();
    EXPECT_EQ(server().hitCount(QStringLiteral("/api/home/chat/send")), 1) << "a too-large answer is not asked again";
    // (The outbox may still hold an earlier test's message for this session.)
    const auto kept = composer->controller()->drafts()->outbox();
    const auto flood = std::find_if(kept.begin(), kept.end(),
                                    [](const auto& entry) { return entry.sentText == QStringLiteral("survive the flood"); });
    ASSERT_NE(flood, kept.end());
    EXPECT_TRUE(flood->isFailed());
    memory.sample();
    RecordProperty("peakResidentMB", int(memory.peak() / (1024 * 1024)));
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(memory.peak(), 300LL * 1024 * 1024) << "peak " << memory.peak() / (1024 * 1024) << " MB";
    // Unbounded, the network thread read hundreds of megabytes ahead here.
    EXPECT_LT(memory.peak() - before, 64LL * 1024 * 1024) << "grew " << (memory.peak() - before) / (1024 * 1024) << " MB";
#else
    (void)before;
#endif
}

} // namespace
} // namespace tolvane
