// Dictation in a demo chat through the main window, with a scripted speech
// driver in place of the microphone: the words land at the composer's caret
// with spoken punctuation, Send stops dictation, closing the tab closes the
// microphone, and words saved in Settings are used by every chat.
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"
#include "TolvaneKit/stores/dictation/DictationWordsCache.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/dictation/ChatDictationButton.h"
#include "TolvaneKit/views/dictation/DictationWordsSettingsView.h"
#include "TolvaneKit/views/dictation/MicLevelMeter.h"
#include "TolvaneMac/sidebar/MacSessionTabPolicy.h"
#include "TolvaneMac/composer/ComposerSendButton.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/TolvaneMac/settings/SettingsNavigation.h"
#include "tests/TolvaneMac/window/ConversationTabSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <numbers>
#include <vector>

namespace tolvane {
namespace {

// Runs dictation through the main window while a fake driver supplies the recognised words and the
// audio buffers. SetUp() prepares the process-wide registries; each test then calls openWindow(),
// open() for a chat and pressMicrophone(), which returns that chat's driver. Words given to say()
// travel through the chat's dictation into the composer, where they are compared as plain text,
// while feed() drives the input level behind the meter. Results that arrive later are polled for
// with waitUntil(), and microphone release is read from a counter shared by the fake drivers.
const SessionConversationTarget kDictationChat{QStringLiteral("server"), QStringLiteral("codex"),
                                               QStringLiteral("7c2e9d40-release-24")};
// Differs from the first chat in machine, CLI and session, so the settings test shows that saved
// words are tied to none of them.
const SessionConversationTarget kDictationOtherChat{QStringLiteral("workstation"), QStringLiteral("claude"),
                                                    QStringLiteral("s-onboarding")};

class DictationDesktop : public test::AppShellTest {
protected:
    // Runs before any window exists. The store factory has to be in the shared registry by the
    // time openWindow() and open() bring up chats, so that their stores get the fixture's clock.
    void SetUp() override
    {
        AppShellTest::SetUp();
        // Set ahead of makeContext(), which openWindow() calls later. pressMicrophone() depends on
        // it, because its cast succeeds only for a FakeDictationDriver.
        scriptedDictation = true;
        storeDemoSession(false);
        DictationCaretHint::reset();
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        // Attachments are kept per chat outside the fixture, so both lists are emptied here and no
        // test sends what an earlier one left behind.
        for (const SessionConversationTarget& chat : {kDictationChat, kDictationOtherChat})
            SessionAttachmentWorkspace::retained(chat)->setAttachments({});
    }
    // Takes things down from the outside in: the window with its chat views first, then the shared
    // stores those views use, then the base fixture.
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        // The registry outlives this fixture, but the factory's services point at the fixture's
        // clock. Putting an empty factory back keeps later tests from building stores on a clock
        // that is gone.
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        DictationCaretHint::reset();
        AppShellTest::TearDown();
    }
    // Each step needs the one before: the app is built on the context, and the machine refresh
    // runs to its end before the window is shown, so that the chats' machines are known when
    // open() selects a tab.
    void openWindow()
    {
        clock.setNow(QDateTime::currentDateTimeUtc());
        makeContext();
        drivers = fake.dictation;
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = test::shownMainWindow(*app);
    }
    // Selects the chat's tab and returns its view once the composer is visible. gtest's ASSERT
    // macros work only in void functions, so a failure is recorded with EXPECT and a null view is
    // returned; callers must ASSERT on the result.
    MacSessionConversationView* open(const SessionConversationTarget& chat, const QString& title)
    {
        MacSessionConversationView* view = test::selectChatTab(*window, chat, title);
        EXPECT_TRUE(view && view->composer());
        if (view) {
            EXPECT_TRUE(test::waitUntil([&] { return view->composer()->isVisible(); }));
            // Drafts outlive a test: each starts from an empty composer.
            view->composer()->setDraftText(QString());
        }
        return view;
    }
    /// The owner types `text` into the composer and leaves the caret at `caret`.
    static void type(MacSessionConversationView* view, const QString& text, int caret)
    {
        // Expects the empty composer that open() leaves, since the Left steps below are counted
        // from the end of `text` alone.
        MacAttachmentTextView* field = view->composer()->textView();
        // A widget reports hasFocus() only while its window is active, so the window is activated
        // before focus is set and awaited.
        field->window()->activateWindow();
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        field->setFocus();
        EXPECT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_End);
        // One Left per character behind the wanted caret. "Hello world" has 11 characters, so
        // caret 5 takes six steps and stops between "Hello" and the space. A caret at or past the
        // end takes none.
        for (int i = int(text.size()); i > caret; --i) QTest::keyClick(field, Qt::Key_Left);
        QApplication::processEvents();
    }
    /// Presses the microphone and waits for the chat's driver to record.
    test::FakeDictationDriver* pressMicrophone(MacSessionConversationView* view)
    {
        // Call this only while the chat is not recording: the same button starts and stops, and
        // its accessible name is checked as "Start dictation" before the click and "Stop
        // dictation" after it.
        auto* button = view->composer()->findChild<ChatDictationButton*>(QStringLiteral("chat-dictation"));
        EXPECT_TRUE(button);
        if (!button) return nullptr;
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Start dictation"));
        QTest::mouseClick(button, Qt::LeftButton);
        // The null check lets the poll run before the view has a dictation engine.
        EXPECT_TRUE(test::waitUntil([&] { return view->dictation() && view->dictation()->isRecording(); }));
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Stop dictation"));
        // The caller gets a plain pointer and must not delete it. Tests that outlive the view read
        // `drivers` instead.
        auto* driver = dynamic_cast<test::FakeDictationDriver*>(view->dictation()->driver());
        EXPECT_TRUE(driver && driver->audioOpen);
        return driver;
    }
    // Saves a PNG of the widget only when TOLVANE_SCREENS_DIR is set; a normal run just processes
    // pending events and returns. The folder is created if needed.
    void screen(QWidget* widget, const QString& name)
    {
        QApplication::processEvents();
        const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
        if (screens.isEmpty()) return;
        QDir().mkpath(screens);
        widget->grab().save(screens + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Held apart from the views so that openInputs can still be read after a chat is destroyed. It
    // is 1 while one chat records and 0 once its input is closed.
    std::shared_ptr<test::FakeDictationDrivers> drivers;
    std::unique_ptr<MainWindow> window;
};

// Builds 64 ms of a 440 Hz tone at 16000 samples per second. Its RMS is close to amplitude / √2,
// though not exact, because 1024 samples hold 28.16 cycles rather than a whole number.
std::vector<float> desktopDictationSine(double amplitude)
{
    std::vector<float> out(1024);
    for (int i = 0; i < 1024; ++i) out[i] = float(amplitude * std::sin(2 * std::numbers::pi * 440.0 * i / 16000.0));
    return out;
}

} // namespace

// Follows one dictation from partial result to final result, then checks the meter and the stop
// button. The text already in the composer must survive on both sides of the caret.
TEST_F(DictationDesktop, DictatedWordsLandAtTheCaretWithSpokenPunctuation)
{
    openWindow();
    MacSessionConversationView* view = open(kDictationChat, QStringLiteral("Cut the 2.4 release"));
    ASSERT_TRUE(view);
    type(view, QStringLiteral("Hello world"), 5);
    test::FakeDictationDriver* driver = pressMicrophone(view);
    ASSERT_TRUE(driver);
    MacAttachmentTextView* field = view->composer()->textView();

    // The demo's words arrive from homesim while dictation already runs.
    ASSERT_TRUE(test::waitUntil([&] { return view->dictation()->words().contains(DictationWord{"jason", "JSON"}); }));
    // A partial result. The space before "there" is added by dictation, the one before "world" was
    // typed, and "comma" as the last word is still shown spelled out.
    driver->say(QStringLiteral("there comma"), false);
    ASSERT_TRUE(test::waitUntil([&] { return field->toPlainText() == QStringLiteral("Hello there comma world"); }))
        << field->toPlainText().toStdString();
    // The final result replaces the partial one instead of following it. With more words behind
    // it, "comma" becomes a comma attached to "there".
    driver->say(QStringLiteral("there comma jason friend"), true);
    ASSERT_TRUE(test::waitUntil([&] { return field->toPlainText() == QStringLiteral("Hello there, JSON friend world"); }))
        << field->toPlainText().toStdString() << " (the demo's \"jason\" is written JSON)";
    // "Hello" is 5 characters, " there," brings it to 12, " JSON" to 17 and " friend" to 24, just
    // before the space that leads to "world".
    EXPECT_EQ(field->textCursor().position(), 24) << "the caret sits behind the dictated words";
    EXPECT_EQ(driver->tasks.size(), 2) << "the final result started the next task";

    // The meter shows the microphone while recording, sampled on the app's clock.
    auto* meter = view->composer()->findChild<MicLevelMeter*>();
    ASSERT_TRUE(meter);
    EXPECT_TRUE(meter->isVisible());
    EXPECT_TRUE(meter->isRecording());
    // Buffers carry uptime stamps in nanoseconds, so the second one below is stamped 40 ms after
    // the first.
    const qint64 at = DictationCaretHint::uptimeNs();
    const std::vector<float> quiet = desktopDictationSine(0.1);
    driver->feed(quiet, at);
    // The expected level is five times the RMS: 0.1 / √2 is about 0.0707, which gives 0.354.
    // Doubling the amplitude below doubles it to 0.707, and the tolerance covers the incomplete
    // last cycle.
    EXPECT_NEAR(view->dictation()->inputLevel(), 0.354, 0.01);
    const std::vector<float> voice = desktopDictationSine(0.2);
    driver->feed(voice, at + 40'000'000);
    EXPECT_NEAR(view->dictation()->inputLevel(), 0.707, 0.01);
    // Moves the fixture clock by one sampling interval so that the meter picks up the level. The
    // 0.5 awaited next lies between the two input levels checked above.
    clock.advance(MicLevelMeter::sampleIntervalMs);
    ASSERT_TRUE(test::waitUntil([&] { return meter->level() > 0.5; }));
    // The card settles at its natural height before its picture is taken.
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return view->composer()->height() >= view->composer()->sizeHint().height();
    }));
    screen(view->composer(), QStringLiteral("dictation-recording"));

    // The microphone button stops it and closes the input.
    QTest::mouseClick(view->composer()->findChild<ChatDictationButton*>(QStringLiteral("chat-dictation")), Qt::LeftButton);
    // Checked straight after the click without waiting, so stopping and closing the input must
    // both be done inside the click's handling.
    EXPECT_FALSE(view->dictation()->isRecording());
    EXPECT_EQ(*drivers->openInputs, 0);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Hello there, JSON friend world"));
}

// Sends while the last result is still partial, to show that the words on screen are sent and that
// dictation ends before anything later can change the draft.
TEST_F(DictationDesktop, SendStopsDictationFirst)
{
    openWindow();
    MacSessionConversationView* view = open(kDictationChat, QStringLiteral("Cut the 2.4 release"));
    ASSERT_TRUE(view);
    test::FakeDictationDriver* driver = pressMicrophone(view);
    ASSERT_TRUE(driver);
    driver->say(QStringLiteral("ship the release notes"), false);
    MacAttachmentTextView* field = view->composer()->textView();
    ASSERT_TRUE(test::waitUntil([&] { return field->toPlainText() == QStringLiteral("ship the release notes"); }));
    ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory(); }));
    // Counted just before the click, so that the wait below looks for exactly one new request,
    // whatever the server received earlier.
    const qsizetype sendsBefore = server().requestsTo("/api/home/chat/send").size();
    QTest::mouseClick(view->composer()->sendButton(), Qt::LeftButton);
    EXPECT_FALSE(view->dictation()->isRecording());
    EXPECT_FALSE(driver->audioOpen);
    // A late word of the stopped dictation never reaches the composer.
    driver->say(QStringLiteral("ship the release notes now"), false);
    // Gives queued work a chance to run; without it the next check could pass only because the
    // late word had not been delivered yet. "now" occurs in no earlier phrase, so it marks that
    // word whether or not the draft has been cleared.
    QApplication::processEvents();
    EXPECT_FALSE(field->toPlainText().contains(QStringLiteral("now")));
    // The draft went as dictation left it.
    ASSERT_TRUE(test::waitUntil([&] {
        // All three must hold together: one more request, the store finished sending, and the
        // composer emptied.
        return server().requestsTo("/api/home/chat/send").size() == sendsBefore + 1 && !view->store()->isSending()
               && field->toPlainText().isEmpty();
    }));
    EXPECT_TRUE(server().requestsTo("/api/home/chat/send").last().body.contains("ship the release notes"));
}

// Closes the tab without stopping dictation first, so destroying the chat is what has to close the
// input.
TEST_F(DictationDesktop, ClosingTheTabReleasesTheMicrophone)
{
    openWindow();
    MacSessionConversationView* view = open(kDictationChat, QStringLiteral("Cut the 2.4 release"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(pressMicrophone(view));
    ASSERT_EQ(*drivers->openInputs, 1);
    // A QPointer turns null when the view is destroyed, whereas `view` would be left dangling. The
    // destruction may come after closeTab() returns, hence the wait.
    QPointer<MacSessionConversationView> watched(view);
    const std::optional<SelectedTerminal> tab = window->content()->state().selected();
    ASSERT_TRUE(tab);
    window->content()->state().closeTab(MacSessionTabPolicy::tabKey(*tab));
    ASSERT_TRUE(test::waitUntil([&] { return watched.isNull(); })) << "the closed tab's chat is gone";
    EXPECT_EQ(*drivers->openInputs, 0);
}

// Saves a word once, then checks two chats: one first opened after the save and one opened before
// it. In both, the word must reach the recogniser's task and the text in the composer.
TEST_F(DictationDesktop, WordsSavedInSettingsAreUsedByEveryChat)
{
    openWindow();
    MacSessionConversationView* first = open(kDictationChat, QStringLiteral("Cut the 2.4 release"));
    ASSERT_TRUE(first);
    // Settings › General › Chat: add "kube" → "Kubernetes" and save.
    QWidget* gear = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Several widgets may carry this name, so only a visible one is taken.
        for (QWidget* w : window->findChildren<QWidget*>("rail-settings-gear"))
            if (w->isVisible()) gear = w;
        return gear != nullptr;
    }));
    QTest::mouseClick(gear, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return window->settingsWindow() && window->settingsWindow()->isVisible(); }));
    ASSERT_TRUE(test::openSettingsTab(window->settingsWindow(), "general", "chat"));
    DictationWordsSettingsView* pane = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Waiting for the demo's "jason" entry makes sure the stored list has loaded before a row
        // is added to it.
        pane = window->settingsWindow()->findChild<DictationWordsSettingsView*>();
        return pane && pane->isVisible() && pane->draft().contains(DictationWord{"jason", "JSON"});
    }));
    QTest::mouseClick(pane->findChild<QPushButton*>("dictation-words-add"), Qt::LeftButton);
    QList<QLineEdit*> heard;
    ASSERT_TRUE(test::waitUntil([&] {
        // Starts afresh on each poll, so fields from an earlier pass are neither counted twice nor
        // kept. When the visible fields match the draft's entries, the last one is taken as the
        // new row.
        heard.clear();
        for (QLineEdit* edit : pane->findChildren<QLineEdit*>("dictation-word-heard"))
            if (edit->isVisible()) heard.append(edit);
        return heard.size() == pane->draft().size();
    }));
    QTest::keyClicks(heard.last(), "kube");
    QList<QLineEdit*> write;
    for (QLineEdit* edit : pane->findChildren<QLineEdit*>("dictation-word-write"))
        if (edit->isVisible()) write.append(edit);
    QTest::keyClicks(write.last(), "Kubernetes");
    QTest::mouseClick(pane->findChild<QPushButton*>("dictation-words-save"), Qt::LeftButton);
    // The save is awaited before Settings closes and the next chat opens, because chats take their
    // words from this cache.
    ASSERT_TRUE(test::waitUntil([&] { return context->dictationWords().words().contains(DictationWord{"kube", "Kubernetes"}); }));
    window->settingsWindow()->close();

    // Another chat starts with the saved words at once.
    MacSessionConversationView* second = open(kDictationOtherChat, QStringLiteral("Rewrite the onboarding flow"));
    ASSERT_TRUE(second);
    test::FakeDictationDriver* driver = pressMicrophone(second);
    ASSERT_TRUE(driver);
    ASSERT_FALSE(driver->tasks.isEmpty());
    // The task already holds the written form before anything is said, so the words were there
    // when dictation started.
    EXPECT_TRUE(driver->tasks.first().contains(QStringLiteral("Kubernetes")));
    driver->say(QStringLiteral("deploy kube now"), false);
    ASSERT_TRUE(test::waitUntil([&] { return second->composer()->textView()->toPlainText() == QStringLiteral("deploy Kubernetes now"); }))
        << second->composer()->textView()->toPlainText().toStdString();
    // Ends this chat's recording before the other chat's microphone is pressed.
    second->stopDictation();

    // And so does the chat that was open before they were saved.
    first = open(kDictationChat, QStringLiteral("Cut the 2.4 release"));
    ASSERT_TRUE(first);
    driver = pressMicrophone(first);
    ASSERT_TRUE(driver);
    EXPECT_TRUE(driver->tasks.first().contains(QStringLiteral("Kubernetes")));
    driver->say(QStringLiteral("kube"), false);
    ASSERT_TRUE(test::waitUntil([&] { return first->composer()->textView()->toPlainText().endsWith(QStringLiteral("Kubernetes")); }));
}

} // namespace tolvane
