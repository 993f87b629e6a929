// The main window reached as a keyboard and screen-reader user reaches it,
// against the stand-in server's demo fleet: the Tab chain through the rail
// and the session, Return on a rail row, the accessibility tree of the main
// window, a chat tab, a terminal tab and Settings, and popups that stay on
// their screen.
#include "TolvaneKit/components/FocusChain.h"
#include "TolvaneKit/components/PopupPlacement.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/fleet/FleetSheetController.h"
#include "TolvaneMac/window/SessionSheetsController.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarRowActions.h"
#include "TolvaneMac/composer/MacComposerCard.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/transcript/SessionConversationSurface.h"
#include "TolvaneMac/composer/MacSessionConversationComposerDock.h"
#include "TolvaneKit/views/chat/ChatTranscriptScrollView.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "homesim/demo/RemoteTerminalsDemo.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QScreen>

namespace tolvane {
namespace {

class ReachDesktop : public test::AppShellTest {
protected:
    static constexpr const char* kBasic = "ZGVtbzpzZWNyZXQ="; // demo:secret

    void SetUp() override
    {
        AppShellTest::SetUp();
        ASSERT_TRUE(launchers.isValid());
        RemoteLaunchers::setFolder(launchers.path());
        ttyd = std::make_unique<homesim::TtydPeerSim>(kBasic, "T");
        ASSERT_TRUE(ttyd->listen());
        QFile file(launchers.path() + "/fleet-terminals.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QJsonObject peer{{"host", "127.0.0.1"}, {"port", int(ttyd->port())}, {"basic", kBasic}};
        file.write(QJsonDocument(QJsonObject{{"server", peer}, {"studio-mac", peer}, {"workstation", peer}}).toJson());
        file.close();
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        ttyd.reset();
        RemoteLaunchers::setFolder(std::nullopt);
        AppShellTest::TearDown();
    }

    /// The signed-in window, shown and active, with the demo rail listed.
    MainWindowContent& open(QSize size = QSize(1280, 800))
    {
        makeContext();
        app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
        test::runTask(context->machines().refresh());
        window = std::make_unique<MainWindow>(*app);
        window->resize(size);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_TRUE(test::waitUntil([&] { return list() && list()->rows().rowCount() > 8; }));
        return *window->content();
    }
    FleetSidebarList* list() const { return window->findChild<FleetSidebarList*>("rail-list"); }

    /// Presses Tab from the focused widget; the newly focused widget.
    QWidget* tab()
    {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : window.get(), Qt::Key_Tab);
        return QApplication::focusWidget();
    }
    static QString nameOf(const QWidget* w)
    {
        if (!w) return QStringLiteral("(none)");
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    }

    template <class W = QWidget> W* shown(const QString& name)
    {
        for (W* widget : window->findChildren<W*>(name))
            if (widget->isVisible()) return widget;
        return nullptr;
    }
    void snapshot(const QString& name)
    {
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/snapshots");
        window->grab().save(QCoreApplication::applicationDirPath() + "/snapshots/" + name + ".png");
    }
    QStringList tabCycle(int limit);
    void openRowByKeyboard(const QString& key, int openKey);
    MacSessionConversationView* openBackupChat();

    QTemporaryDir launchers;
    std::unique_ptr<homesim::TtydPeerSim> ttyd;
    std::unique_ptr<MainWindow> window;
};

const QString kReachBackupID = QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11");

/// The widgets Tab stops at, from the focused one, until it comes back.
QStringList ReachDesktop::tabCycle(int limit)
{
    QStringList names;
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < limit; ++i) {
        QWidget* w = tab();
        if (!w || w == start) break;
        names.append(nameOf(w));
    }
    return names;
}

/// Opens the rail row `key` with the keyboard: focus on the list, arrows
/// down to the row, Return.
void ReachDesktop::openRowByKeyboard(const QString& key, int openKey)
{
    FleetSidebarList* rail = list();
    rail->setFocus(Qt::TabFocusReason);
    const int target = rail->rows().indexOfKey(key);
    ASSERT_GE(target, 0) << key.toStdString();
    QTest::keyClick(rail, Qt::Key_Home);
    const std::optional<QString> open = rail->selectedKey();
    for (int guard = 0; rail->currentIndex().row() < target && guard < 200; ++guard) QTest::keyClick(rail, Qt::Key_Down);
    ASSERT_EQ(rail->currentIndex().row(), target);
    EXPECT_EQ(rail->selectedKey(), open) << "moving the focus opens nothing";
    QTest::keyClick(rail, Qt::Key(openKey));
}

/// The terminal tab of the demo backup session, opened from its rail row,
/// then its chat through the header's mode segment.
MacSessionConversationView* ReachDesktop::openBackupChat()
{
    openRowByKeyboard(QStringLiteral("server|claude|") + kReachBackupID, Qt::Key_Return);
    if (!test::waitUntil([&] { return window->content()->state().selected().has_value(); })) return nullptr;
    QAbstractButton* chat = shown<QAbstractButton>("session-header-chat");
    if (!chat) return nullptr;
    chat->click();
    MacSessionConversationView* view = nullptr;
    test::waitUntil([&] {
        view = shown<MacSessionConversationView>(QString());
        return view && view->composer() && view->surface()->scrollView()->isVisible() &&
               !FocusChain::inChainOrder(view->surface()->scrollView()).isEmpty();
    });
    return view;
}

/// Focusable, shown items of the accessibility tree under `root` with no
/// name, and how many focusable items were seen.
std::pair<QStringList, int> unnamedFocusables(QObject* root)
{
    QStringList unnamed;
    int seen = 0;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface, int depth) {
        if (!iface || depth > 80) return;
        const QAccessible::State state = iface->state();
        if (state.invisible) return;
        if (state.focusable) {
            ++seen;
            if (iface->text(QAccessible::Name).trimmed().isEmpty()) {
                QObject* object = iface->object();
                unnamed.append(QStringLiteral("%1 (%2)").arg(object ? object->objectName() : QStringLiteral("?"),
                                                             QString::fromLatin1(object ? object->metaObject()->className() : "")));
            }
        }
        for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return {unnamed, seen};
}

// Tab walks the rail top to bottom (New session under the brand line, the
// search field, sort, filters, the list, the account footer), then the open
// session's header, its transcript and its composer; Return and Space on a
// focused rail row open it as a click does.
TEST_F(ReachDesktop, TabWalksTheRailThenTheSessionAndReturnOpensARow)
{
    open();
    window->findChild<QWidget*>("rail-settings-gear")->setFocus(Qt::TabFocusReason);
    QStringList rail = tabCycle(40);
    // The demo's reach lines under the list offer Retry and a hide button.
    rail.removeAll(QStringLiteral("rail-reach-retry"));
    rail.removeAll(QStringLiteral("rail-machines-offline-hide"));
    EXPECT_EQ(rail.join(", "), "rail-new-session, rail-search-field, rail-sort-menu, rail-filters-toggle, rail-list, "
                               "rail-avatar-menu");

    // Space opens a focused row; so does Return (below).
    openRowByKeyboard(QStringLiteral("server|claude|s-grafana"), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return window->content()->state().selected().has_value(); }));
    EXPECT_EQ(window->content()->state().selected()->sessionTarget()->id(), "server|claude|s-grafana");

    MacSessionConversationView* chat = openBackupChat();
    ASSERT_TRUE(chat);
    EXPECT_EQ(window->content()->state().selected()->sessionTarget()->id(), QStringLiteral("server|claude|") + kReachBackupID);
    QWidget* transcript = chat->surface()->scrollView();

    window->findChild<QWidget*>("rail-settings-gear")->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    for (int i = 0; i < 200; ++i) {
        QWidget* w = tab();
        if (!w || w->objectName() == "rail-new-session") break;
        stops.append(w);
    }
    ASSERT_FALSE(stops.isEmpty());
    QStringList names;
    for (QWidget* w : stops) names.append(nameOf(w));
    const qsizetype atTranscript = names.indexOf("chat-transcript");
    ASSERT_EQ(atTranscript, 5) << names.join(", ").toStdString();
    EXPECT_EQ(names.mid(0, 5).join(", "), "session-header-left, session-header-title-button, session-header-actions, "
                                          "session-header-rail, session-header-terminal");
    qsizetype firstDock = -1;
    for (qsizetype i = atTranscript + 1; i < stops.size() && firstDock < 0; ++i)
        if (chat->dock()->isAncestorOf(stops.at(i))) firstDock = i;
    ASSERT_GT(firstDock, atTranscript + 1) << "the rows' buttons, then the composer: " << names.join(", ").toStdString();
    for (qsizetype i = atTranscript + 1; i < firstDock; ++i) EXPECT_TRUE(transcript->isAncestorOf(stops.at(i))) << names.at(i).toStdString();
    for (qsizetype i = firstDock; i < stops.size(); ++i) EXPECT_TRUE(chat->dock()->isAncestorOf(stops.at(i))) << names.at(i).toStdString();
    EXPECT_GE(names.indexOf("composer-text"), firstDock);
    // Shift+Tab from the transcript goes back to the header.
    transcript->setFocus(Qt::TabFocusReason);
    QTest::keyClick(transcript, Qt::Key_Backtab);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), "session-header-terminal");
    snapshot("reach-keyboard-chat");
}

// Every focusable item a screen reader meets is named: the main window with a
// chat tab open, a terminal tab, the New session and Read history sheets and
// the Settings window (a window, not a filler).
TEST_F(ReachDesktop, EveryFocusableItemIsNamedForScreenReaders)
{
    open();
    ASSERT_TRUE(openBackupChat());
    auto [unnamed, seen] = unnamedFocusables(window.get());
    EXPECT_GT(seen, 20);
    EXPECT_TRUE(unnamed.isEmpty()) << "chat tab: " << unnamed.join(", ").toStdString();
    QAccessibleInterface* transcript = QAccessible::queryAccessibleInterface(shown<QWidget>("chat-transcript"));
    ASSERT_TRUE(transcript);
    EXPECT_EQ(transcript->text(QAccessible::Name), "Transcript");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(shown<QWidget>("rail-search-magnifier"))->text(QAccessible::Name), "Search");

    // The terminal tab: the terminal reads out its screen.
    QTest::mouseClick(shown<QAbstractButton>("session-header-terminal"), Qt::LeftButton);
    TerminalView* terminal = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        clock.advance(TerminalView::frameIntervalMs); // the view takes frames on the clock
        terminal = shown<TerminalView>("remote-terminal-view");
        return terminal && QAccessible::queryAccessibleInterface(terminal)->textInterface()->characterCount() > 0;
    }));
    QAccessibleInterface* screen = QAccessible::queryAccessibleInterface(terminal);
    EXPECT_EQ(screen->role(), QAccessible::Terminal);
    EXPECT_FALSE(screen->text(QAccessible::Name).isEmpty());
    std::tie(unnamed, seen) = unnamedFocusables(window.get());
    EXPECT_TRUE(unnamed.isEmpty()) << "terminal tab: " << unnamed.join(", ").toStdString();

    // Read history, from the header's actions sheet.
    QTest::mouseClick(shown<QAbstractButton>("session-header-actions"), Qt::LeftButton);
    FleetSidebar* sidebar = window->fleetSidebar();
    ASSERT_TRUE(sidebar->presentedSheet());
    std::tie(unnamed, seen) = unnamedFocusables(sidebar->presentedSheet());
    EXPECT_TRUE(unnamed.isEmpty()) << "actions sheet: " << unnamed.join(", ").toStdString();
    auto* card = sidebar->presentedSheet()->findChild<MacSessionActionCard*>();
    ASSERT_TRUE(card);
    const QList<SessionActionItem> items = card->shownItems();
    const auto history = std::find_if(items.begin(), items.end(), [](const SessionActionItem& i) {
        return i.id().kind() == SessionActionID::Case::readHistory;
    });
    ASSERT_NE(history, items.end());
    card->choose(*history);
    SheetWindow* reader = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (reader = window->content()->controller<SessionSheetsController>()->historySheet()) && reader->isVisible(); }));
    QAccessibleInterface* readerFace = QAccessible::queryAccessibleInterface(reader);
    EXPECT_EQ(readerFace->text(QAccessible::Name), "Read history");
    std::tie(unnamed, seen) = unnamedFocusables(reader);
    EXPECT_TRUE(unnamed.isEmpty()) << "history: " << unnamed.join(", ").toStdString();
    reader->reject();

    // New session, from the rail's button.
    QTest::mouseClick(shown<QWidget>("rail-new-session"), Qt::LeftButton);
    SheetWindow* fresh = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (fresh = window->content()->controller<FleetSheetController>()->sheet(FleetOps::Flag::newSession)); }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(fresh)->text(QAccessible::Name), "New session");
    std::tie(unnamed, seen) = unnamedFocusables(fresh);
    EXPECT_TRUE(unnamed.isEmpty()) << "new session: " << unnamed.join(", ").toStdString();
    fresh->reject();

    // Settings, from the rail's gear.
    QTest::mouseClick(shown<QWidget>("rail-settings-gear"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return window->settingsWindow() && window->settingsWindow()->isVisible(); }));
    QAccessibleInterface* settings = QAccessible::queryAccessibleInterface(window->settingsWindow());
    EXPECT_EQ(settings->role(), QAccessible::Window);
    EXPECT_EQ(settings->text(QAccessible::Name), "Settings");
    std::tie(unnamed, seen) = unnamedFocusables(window->settingsWindow());
    EXPECT_GT(seen, 1);
    EXPECT_TRUE(unnamed.isEmpty()) << "settings: " << unnamed.join(", ").toStdString();

    // And every symbol the walk drew is in the icon set.
    EXPECT_TRUE(SymbolIcon::unheldSymbols().isEmpty()) << SymbolIcon::unheldSymbols().join(", ").toStdString();
}

// The kill confirmation of a row near the foot of the screen stays on it:
// the card is placed again once it grows; the header's actions sheet opens
// under its more button.
TEST_F(ReachDesktop, CardsAndSheetsStayOnTheScreenBesideTheirControl)
{
    open();
    const QRect screen = window->screen()->availableGeometry();
    FleetSidebarList* rail = list();
    const QString key = QStringLiteral("server|claude|") + kReachBackupID;
    rail->scrollToKey(key);
    QCoreApplication::processEvents();
    const QRect row = rail->visualRect(rail->rows().index(rail->rows().indexOfKey(key)));
    QContextMenuEvent menuKey(QContextMenuEvent::Mouse, row.center(), rail->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(rail->viewport(), &menuKey);
    QMenu* menu = window->fleetSidebar()->rowActions().contextMenu();
    ASSERT_TRUE(menu);
    QAction* kill = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Kill session") kill = a;
    ASSERT_TRUE(kill);
    kill->trigger();
    menu->close();
    MacSessionActionCard* card = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        card = nullptr;
        for (auto* c : window->findChildren<MacSessionActionCard*>()) if (c->isVisible()) card = c;
        return card && shown<QWidget>("session-action-kill-confirm");
    })) << "the card opens with its kill confirmation";
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen.contains(QRect(card->pos(), card->frameSize())))
        << card->pos().y() << "+" << card->frameSize().height() << " on a screen to " << screen.bottom();
    QTest::keyClick(card, Qt::Key_Escape);

    // The header's more button: its sheet hangs under it.
    ASSERT_TRUE(openBackupChat());
    QAbstractButton* more = shown<QAbstractButton>("session-header-actions");
    ASSERT_TRUE(more);
    QTest::mouseClick(more, Qt::LeftButton);
    SheetWindow* sheet = window->fleetSidebar()->presentedSheet();
    ASSERT_TRUE(sheet);
    const QRect button = PopupPlacement::globalRect(more);
    const QRect placed(sheet->pos(), sheet->frameSize());
    EXPECT_TRUE(screen.contains(placed));
    if (button.bottom() + PopupPlacement::defaultGap + placed.height() <= screen.bottom()) {
        EXPECT_EQ(placed.top(), button.bottom() + 1 + PopupPlacement::defaultGap) << "under the button, not over the title";
    } else if (button.top() + placed.height() <= screen.bottom()) {
        EXPECT_GT(placed.top(), button.top()) << "shifted up only as far as the screen needs";
    } else {
        // A conversation's menu (with its switches) is taller than the room under the button.
        EXPECT_EQ(placed.bottom(), screen.bottom()) << "shifted up only as far as the screen needs";
    }
    if (screen.contains(button)) { // the test screen may be narrower than the window
        EXPECT_LE(placed.left(), button.right());
        EXPECT_GE(placed.right(), button.left());
    }
}

// The microphone on this computer says why it cannot listen.
TEST_F(ReachDesktop, TheMicrophoneShowsWhyDictationIsNotAvailable)
{
    open();
    MacSessionConversationView* chat = openBackupChat();
    ASSERT_TRUE(chat);
    auto* microphone = shown<QAbstractButton>("chat-dictation");
    ASSERT_TRUE(microphone);
    QLabel* line = chat->dock()->dictationErrorLine();
    EXPECT_FALSE(line->isVisible());
    QTest::mouseClick(microphone, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->text(), "Dictation is not available on this computer yet.");
    EXPECT_GT(line->mapTo(chat, QPoint(0, 0)).y(), chat->composer()->mapTo(chat, QPoint(0, 0)).y()) << "under the composer";
}

} // namespace
} // namespace tolvane
