// Interaction telemetry in the main window as the owner meets it: clicks and
// key presses reach the window through the window system (not straight to a
// widget), and the recorder the application installed turns them into
// events: a tagged button by its tag, a sheet that opens as "responded",
// text fields by nothing of their own, keys by their class only, and the
// composer's typed text in no event at all.
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/telemetry/InteractionEventBatch.h"
#include "TolvaneKit/views/header/SessionHeaderShell.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/composer/ComposerSendButton.h"
#include "TolvaneMac/composer/MacAttachmentComposer.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/telemetry/InteractionTelemetry.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace tolvane;

namespace {

class InteractionTelemetryWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        test::AppShellTest::SetUp();
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
        clock.setNow(QDateTime::currentDateTimeUtc());
        ownRecorder = std::make_unique<InteractionRecorder>(&telemetryPrefs, std::nullopt, QStringLiteral("desktop-device"), &clock);
        recorder = ownRecorder.get();
    }
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        test::AppShellTest::TearDown();
        ownRecorder.reset();
    }
    /// The main window as `main` brings it up, telemetry included.
    void open()
    {
        makeContext();
        storeDemoSession(true);
        realTelemetry = true;
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 860);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(telemetry) << "the application installs telemetry when it begins";
    }
    QWidget* openChat()
    {
        const SelectedTerminal chat = SelectedTerminal::conversation(
            SessionAccessTarget{MachineID("server"), CLIKind("claude"), test::demoBackupID, "Fix the nightly backup job"});
        window->content()->state().setSelected(chat);
        return window->content()->detail()->surface(chat);
    }
    /// A left click where the owner would click, through the window system:
    /// the press and the release come in turns of their own, as a hand makes them.
    void click(QWidget* widget)
    {
        const QPoint at = widget->mapTo(window.get(), widget->rect().center());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    void key(Qt::Key code, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window->windowHandle(), code, modifiers);
        QCoreApplication::processEvents();
    }
    /// The outcome wait of every click so far, then a new rate window.
    void settle()
    {
        clock.advance(MacInteractionMonitorDelay);
        QCoreApplication::processEvents();
        clock.advance(1000);
    }
    QList<InteractionEvent> eventsOf(InteractionKind kind) const
    {
        QList<InteractionEvent> out;
        for (const InteractionEvent& event : ownRecorder->recent())
            if (event.kind == kind) out.append(event);
        return out;
    }

    static constexpr qint64 MacInteractionMonitorDelay = 1500;
    QTemporaryDir telemetryDir;
    QSettings telemetrySettings{telemetryDir.path() + "/telemetry.ini", QSettings::IniFormat};
    Preferences telemetryPrefs{&telemetrySettings};
    std::unique_ptr<InteractionRecorder> ownRecorder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(InteractionTelemetryWindow, ATaggedButtonRecordsItsTagAndASheetItOpensResponds)
{
    open();
    QWidget* surface = openChat();
    ASSERT_TRUE(surface);
    auto* composer = surface->findChild<MacAttachmentComposer*>();
    auto* send = surface->findChild<ComposerSendButton*>();
    auto* header = surface->findChild<SessionHeaderBar*>();
    ASSERT_TRUE(composer && send && header);
    ASSERT_TRUE(test::waitUntil([&] { return send->isVisible() && header->shell()->moreButton()->isVisible(); }));
    settle();

    click(send);
    settle();
    std::optional<InteractionEvent> sent;
    for (const InteractionEvent& event : eventsOf(InteractionKind::click))
        if (event.target && event.target->path == "composer-send-button") sent = event;
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->target->role, "button");
    EXPECT_EQ(sent->target->label, "Send");
    EXPECT_TRUE(sent->outcome) << "the monitor judges every click it records";

    // Session actions opens a sheet: the state after the click differs.
    FleetSidebar* sidebar = window->fleetSidebar();
    ASSERT_TRUE(sidebar);
    click(header->shell()->moreButton());
    ASSERT_TRUE(test::waitUntil([&] { return sidebar->presentedSheet() && sidebar->presentedSheet()->isVisible(); }));
    settle();
    std::optional<InteractionEvent> actions;
    for (const InteractionEvent& event : eventsOf(InteractionKind::click))
        if (event.target && event.target->path == "session-header-actions") actions = event;
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->target->role, "button");
    EXPECT_EQ(actions->outcome, InteractionOutcome::responded);
    EXPECT_EQ(ownRecorder->signature().presentedSheets, QStringList{"sheet"});
    const auto monitorClicks = [&] {
        qsizetype n = 0;
        for (const InteractionEvent& event : eventsOf(InteractionKind::click))
            if (event.outcome) ++n;
        return n;
    };
    const qsizetype before = monitorClicks();

    // While the sheet is open a click on the window behind names nothing.
    click(send);
    settle();
    EXPECT_EQ(monitorClicks(), before);

    // Every click carries a role; a label only when a tag gives its fixed one.
    for (const InteractionEvent& event : eventsOf(InteractionKind::click)) {
        ASSERT_TRUE(event.target);
        EXPECT_TRUE(event.target->role);
        const QString label = event.target->label.value_or(QString());
        EXPECT_TRUE(label.isEmpty() || label == "Send" || label == "Session actions") << label.toStdString();
    }
}

TEST_F(InteractionTelemetryWindow, TheComposerRecordsKeyClassesAndNeverItsText)
{
    open();
    QWidget* surface = openChat();
    ASSERT_TRUE(surface);
    auto* composer = surface->findChild<MacAttachmentComposer*>();
    ASSERT_TRUE(composer);
    MacAttachmentTextView* field = composer->textView();
    ASSERT_TRUE(test::waitUntil([&] { return field->isVisible(); }));
    settle();

    // A click into the text field names no control of its own.
    click(field->viewport());
    settle();
    EXPECT_TRUE(eventsOf(InteractionKind::click).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    EXPECT_TRUE(ownRecorder->signature().firstResponder);

    const QString secret = QStringLiteral("hunter2 ok");
    for (const QChar c : secret) key(Qt::Key(c.toUpper().unicode()));
    // (A draft kept from before may stand in front of what is typed now.)
    ASSERT_TRUE(test::waitUntil([&] { return field->toPlainText().endsWith(secret, Qt::CaseInsensitive); }))
        << field->toPlainText().toStdString();
    key(Qt::Key_A, Qt::ShiftModifier);
    key(Qt::Key_Return, Qt::ControlModifier);
    key(Qt::Key_Return);
    settle();

    QStringList classes;
    for (const InteractionEvent& event : eventsOf(InteractionKind::key)) {
        EXPECT_FALSE(event.target);
        EXPECT_FALSE(event.detail);
        classes.append(event.key.value_or(QString()));
    }
    QStringList expected(secret.size(), QStringLiteral("printable"));
    expected << "modifier-combo(shift)" << "modifier-combo(ctrl)" << "enter";
    EXPECT_EQ(classes, expected);

    // Nothing typed is in any event kept or waiting for upload.
    InteractionEventBatch all;
    all.events = ownRecorder->recent() + ownRecorder->pending();
    const QString wire = QString::fromUtf8(all.toBytes()).toLower();
    EXPECT_FALSE(wire.contains("hunter")) << wire.left(400).toStdString();
    EXPECT_FALSE(wire.contains("hunter2 ok"));
}

} // namespace
