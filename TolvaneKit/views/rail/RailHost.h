#pragma once
// The side panel host of one session surface. A surface is wrapped once
// (`wrap`); its host is a child of the surface, so it lives exactly as long
// as the surface, and on first use it makes the surface's question jump
// channel, which it keeps for its whole life. Views inside the surface find
// the channel through `railQuestionNavigation`, the way they read any value
// an enclosing view publishes: the nearest wrapped ancestor's, none outside
// every host.
//
// Once `configure`d with the session (API client, session reference, clock,
// the openers of helpers, links and files), the host also makes the panel's
// store on first use (`store`, over `RailClient::live`) and places the panel
// (`placement`): a widget around the surface that docks the 340 pt panel
// beside it (a 1 pt divider, the surface inset by 341 pt while open) when it
// is 560 pt wide or more, and otherwise lays the full-width panel over it on
// a 0.45 black dim ("rail-dim", "Close rail": a click closes with "scrim");
// a drag on the overlaid panel of more than 60 pt to the trailing side
// closes with "drag"; choosing a question closes only the overlay
// ("question"). Opening and closing slide with a 0.22 s ease-out.
//
// While the surface's tab is active (`setTabActive`, fed by the desktop)
// and the panel is closed, the summary is refreshed at once and every 60 s
// on the clock; an open panel polls on its own; an inactive tab stops both.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/sidepanel/RailRecords.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/views/rail/RailPlacement.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tolvane {

class Clock;
class CrashLaunchContext;
class RailPlacement;
class RailQuestionNavigation;
class RailStore;
class URLOpener;

/// What a host needs to make its store and carry out the panel's requests.
struct RailHostSession {
    APIClient client;
    RailSessionRef target;
    Clock* clock = nullptr;
    std::shared_ptr<CrashLaunchContext> breadcrumbs;
    /// Opens links through the link router (null: links do nothing).
    URLOpener* urlOpener = nullptr;
    /// Opens a helper session (none: `RailHost::openHelperChat`).
    std::function<void(const RailHelper&)> onOpenHelper;
    /// Shows the preview of a file of the session (none: nothing happens).
    std::function<void(const QString& path, QWidget* over)> onOpenPath;
    /// The Pages tab's warm-up when it comes on screen with pages.
    std::function<void()> pagesWarmup;
};

class RailHost final : public QObject {
    Q_OBJECT
public:
    static inline const QString openSessionIdentityKey = QStringLiteral("rail.openSessionIdentity");
    static constexpr int dockWidth = 340;
    static constexpr qint64 summaryIntervalMs = 60'000;

    /// The host of `content`: made on the first call, the same one afterwards.
    static RailHost* wrap(QWidget* content);
    /// The host that wraps `widget` itself (none when it is not wrapped).
    static RailHost* of(const QWidget* widget);
    /// The host that wraps `root` or, failing that, the first wrapped widget inside it.
    static RailHost* find(const QWidget* root);
    /// The channel of the host that wraps `widget` or its nearest wrapped
    /// ancestor; none where no host wraps.
    static RailQuestionNavigation* railQuestionNavigation(const QWidget* widget);
    /// The default helper opener: "machine|cli|id" under "rail.openSessionIdentity", nothing else.
    static void openHelperChat(const RailHelper& helper);

    QWidget* content() const;
    /// The surface's channel, made on first use and kept for the host's life.
    RailQuestionNavigation* questionNavigation();

    /// The session the panel shows; the first configuration stays.
    void configure(RailHostSession session);
    bool isConfigured() const { return m_session != nullptr; }
    /// The panel's store, made on first use; none before `configure`.
    RailStore* store();
    /// The widget that places the panel beside or over `surface` (made once,
    /// with `surface` inside it); none before `configure`.
    RailPlacement* placement(QWidget* surface);
    RailPlacement* placement() const { return m_placement; }

    /// Whether the surface's tab is the active one (restarts the summary loop).
    void setTabActive(bool active);
    bool tabActive() const { return m_tabActive; }

private:
    explicit RailHost(QWidget* content);
    void restartSummaryLoop();

    QPointer<RailQuestionNavigation> m_questionNavigation;
    std::unique_ptr<RailHostSession> m_session;
    QPointer<RailStore> m_store;
    QPointer<RailPlacement> m_placement;
    bool m_tabActive = true;
    std::optional<CancellationToken> m_loop;
};

} // namespace tolvane
