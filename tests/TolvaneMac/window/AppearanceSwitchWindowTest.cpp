// The desktop's dark mode switched while the window is open: every part of
// the window, a conversation tab included, looks as it does in a window that
// started in the new scheme.
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/app/MainWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/window/MacSessionConversationView.h"
#include "TolvaneMac/window/MainWindowContent.h"
#include "TolvaneMac/window/SessionDetailArea.h"
#include "tests/TolvaneMac/app/AppShellSupport.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtTest/QTest>

namespace tolvane {
namespace {

/// What one named widget shows: its palette's main roles and its mean colour.
struct AppearanceSwitchLook {
    // These colours are compared exactly, while the mean below gets a tolerance, since drawn
    // pixels can vary a little between two windows.
    QRgb window = 0, base = 0, text = 0, windowText = 0, button = 0;
    QRgb mean = 0;
};

// Averages every second pixel in both directions, so a 10 by 10 image gives 25 samples. Grabbing a
// widget draws its children too, so a parent's mean includes them. An empty image gives 0, which
// differs from black because qRgb sets full alpha.
QRgb appearanceSwitchMean(QWidget* widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return 0;
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return n ? qRgb(int(r / n), int(g / n), int(b / n)) : 0;
}

class AppearanceSwitchWindow : public test::AppShellTest {
protected:
    void SetUp() override
    {
        AppShellTest::SetUp();
        storeDemoSession(false);
        SessionConversationStore::Services services;
        services.clock = &clock;
        SessionConversationWorkspaceRegistry::shared().setFactory(SessionConversationStore::factory(services));
    }
    void TearDown() override
    {
        // The window shows a conversation from the shared registry, so it goes before the registry
        // is emptied. The appearance is process-wide as well and is put back to unknown so that
        // the next test does not inherit a scheme.
        window.reset();
        SessionConversationWorkspaceRegistry::shared().reset();
        SessionConversationWorkspaceRegistry::shared().setFactory({});
        Appearance::instance()->setPortalScheme(ColorScheme::unknown);
        AppShellTest::TearDown();
    }
    /// The application as `main` builds it: the process-wide appearance follows the portal.
    void makeLiveContext()
    {
        fake = test::fakePlatform();
        AppContext::Parts parts{FleetAPI::makeClient(false)};
        parts.clock = &clock;
        // The shared appearance object is what links the fake portal to the widgets; without it,
        // say() would not change the scheme that switchLive() asserts.
        parts.appearance = Appearance::instance();
        parts.recorder = &InteractionRecorder::shared();
        parts.catalog = &HarnessCatalogStore::shared();
        DesktopContext::connectToConfiguredServer(parts, outbox.path(), &clock);
        // Moves the services into the context, while the fake keeps its own handle to colorScheme
        // for the test to speak through later.
        parts.platform = std::move(fake.services);
        parts.instantLoad = InstantLoadStore::create(copies.path());
        context = std::make_unique<AppContext>(std::move(parts));
    }
    // Called twice by switchLive(), so both windows get the same size, tab and loaded history, and
    // differ just in how they reached the scheme.
    void openWindow()
    {
        window = std::make_unique<MainWindow>(*app);
        window->resize(1280, 860);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const SelectedTerminal tab = SelectedTerminal::conversation(target);
        window->content()->state().setSelected(tab);
        auto* view = window->content()->detail()->surface(tab)->findChild<MacSessionConversationView*>();
        ASSERT_TRUE(view && view->store());
        // History arrives after the tab is shown; looking earlier would compare half-filled
        // transcripts.
        ASSERT_TRUE(test::waitUntil([&] { return view->store()->hasCaughtUpHistory(); }));
        QTest::qWait(100);
    }
    /// A widget's step in a path: its name, else its class and its place
    /// among the unnamed siblings of that class.
    static QString appearanceSwitchStep(QWidget* w)
    {
        if (!w->objectName().isEmpty()) return w->objectName();
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        // Counts earlier unnamed siblings of the same class, so the second unnamed QLabel under a
        // parent becomes QLabel#1. The step stays the same across two windows as long as both
        // build their children in the same order.
        int index = 0;
        if (QWidget* parent = w->parentWidget())
            for (QObject* sibling : parent->children()) {
                if (sibling == w) break;
                if (sibling->isWidgetType() && sibling->objectName().isEmpty() &&
                    QString::fromLatin1(sibling->metaObject()->className()) == cls)
                    ++index;
            }
        return cls + QLatin1Char('#') + QString::number(index);
    }
    /// Every visible widget of the window by its path.
    QMap<QString, AppearanceSwitchLook> looks()
    {
        QMap<QString, AppearanceSwitchLook> out;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Hidden and empty widgets have nothing to compare, and popups are windows of their
            // own.
            if (!w->isVisible() || w->width() <= 0 || w->height() <= 0 || w->isWindow()) continue;
            QStringList path;
            for (QWidget* p = w; p && p != window.get(); p = p->parentWidget()) path.prepend(appearanceSwitchStep(p));
            const QPalette pal = w->palette();
            // Siblings that share an object name share a path, and the later one replaces the
            // earlier in the map.
            out.insert(path.join('/'), {pal.color(QPalette::Window).rgb(), pal.color(QPalette::Base).rgb(),
                                        pal.color(QPalette::Text).rgb(), pal.color(QPalette::WindowText).rgb(),
                                        pal.color(QPalette::Button).rgb(), appearanceSwitchMean(w)});
        }
        return out;
    }

    /// Opens the window in `from`, switches the desktop to `to`, and
    /// compares every visible widget with a window opened in `to`.
    void switchLive(ColorScheme from, ColorScheme to);

    const SessionAccessTarget target{MachineID("server"), CLIKind("claude"), QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"),
                                     QStringLiteral("Fix the nightly backup job")};
    std::unique_ptr<MainWindow> window;
};

// Takes one set of looks after a live switch and another from a window opened when the new scheme
// is already in force. The context and the app are the same for both, so a difference points to a
// widget that did not follow the switch.
void AppearanceSwitchWindow::switchLive(ColorScheme from, ColorScheme to)
{
    clock.setNow(QDateTime::currentDateTimeUtc());
    makeLiveContext();
    // The starting scheme is announced before the app and its window exist, so the first window is
    // built entirely in it.
    fake.colorScheme->say(from);
    ASSERT_EQ(Appearance::instance()->scheme(), from);
    app = std::make_unique<TolvaneMacApp>(*context, recordingOptions());
    test::runTask(context->machines().refresh());
    openWindow();
    fake.colorScheme->say(to);
    ASSERT_EQ(Appearance::instance()->scheme(), to);
    // Gives the widgets time to restyle and repaint before their colours are read.
    QTest::qWait(100);
    const QMap<QString, AppearanceSwitchLook> switched = looks();
    window.reset();
    openWindow();
    const QMap<QString, AppearanceSwitchLook> started = looks();
    int compared = 0;
    for (auto it = started.constBegin(); it != started.constEnd(); ++it) {
        const auto other = switched.constFind(it.key());
        // Widgets found in just one of the windows are skipped, which is why the count is checked
        // at the end.
        if (other == switched.constEnd()) continue;
        ++compared;
        const AppearanceSwitchLook& a = *other;
        const AppearanceSwitchLook& b = *it;
        // Compares brightness with a margin of 24: means with grey values 40 and 64 pass, 40 and
        // 65 do not.
        const auto differs = [](QRgb x, QRgb y) {
            return std::abs(qGray(x) - qGray(y)) > 24;
        };
        EXPECT_FALSE(a.window != b.window || a.base != b.base || a.text != b.text || a.windowText != b.windowText ||
                     a.button != b.button || differs(a.mean, b.mean))
            << it.key().toStdString() << ": live " << std::hex << a.window << "/" << a.base << "/" << a.text << "/"
            << a.windowText << " mean " << a.mean << " · started " << b.window << "/" << b.base << "/" << b.text << "/"
            << b.windowText << " mean " << b.mean;
    }
    // Guards against a pass with next to nothing compared, for instance if the paths stopped
    // matching.
    EXPECT_GT(compared, 100);
}

TEST_F(AppearanceSwitchWindow, ALiveSwitchToDarkLooksLikeAStartInDark)
{
    switchLive(ColorScheme::light, ColorScheme::dark);
}

// The reverse direction catches a widget that keeps a dark colour it picked up when it was built.
TEST_F(AppearanceSwitchWindow, ALiveSwitchToLightLooksLikeAStartInLight)
{
    switchLive(ColorScheme::dark, ColorScheme::light);
}

} // namespace
} // namespace tolvane
