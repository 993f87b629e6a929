#pragma once
// Where a session's side panel stands (see RailHost): the surface fills the
// widget; at 560 pt and wider the open panel docks in a 341 pt column (a
// 1 pt divider and the 340 pt panel) and the surface is inset by it; below
// 560 pt the open panel lies over the surface at full width on a 0.45 black
// dim. Opening and closing slide with a 0.22 s ease-out; crossing 560 pt
// moves an open panel between the layouts without animating. The panel's
// requests go out here: links through the link router, files and helpers
// to the host's openers, questions close only an overlaid panel.

#include "TolvaneKit/models/sidepanel/RailRecords.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tolvane {

class RailQuestionNavigation;
class RailStore;
class SessionRailView;
class TolvaneLinkRouter;
class URLOpener;

class RailPlacement : public QWidget {
    Q_OBJECT
public:
    static constexpr double overlayBelowWidth = 560;
    static constexpr int columnWidth = 341;
    static constexpr int slideMs = 220;
    static constexpr double dragCloseDistance = 60;
    static constexpr double dragMinimum = 24;

    struct Parts {
        RailStore* store = nullptr;
        RailQuestionNavigation* navigation = nullptr;
        std::optional<QUrl> base;
        URLOpener* urlOpener = nullptr;
        std::function<void(const RailHelper&)> onOpenHelper;
        std::function<void(const QString& path, QWidget* over)> onOpenPath;
        std::function<void()> pagesWarmup;
    };

    /// Takes `surface` in as its first child.
    RailPlacement(QWidget* surface, Parts parts, QWidget* parent = nullptr);
    /// Takes the panel down before the surface: a surface whose teardown
    /// runs events must not find a panel that reacts to the store.
    ~RailPlacement() override;

    QWidget* surface() const { return m_surface; }
    SessionRailView* panel() const { return m_panel; }
    QWidget* dim() const { return m_dim; }
    QWidget* divider() const { return m_divider; }
    RailStore* store() const;
    TolvaneLinkRouter* linkRouter() const { return m_router; }
    /// Whether this width overlays (below 560 pt).
    static bool overlays(double width) { return width < overlayBelowWidth; }
    bool isOverlay() const { return overlays(width()); }
    /// 0 closed … 1 open, following the slide.
    double progress() const { return m_progress; }
    bool isAnimating() const;
    /// Jumps the running slide to its end.
    void finishSlide();

    /// A drag on the overlaid panel that ended `dx` to the trailing side
    /// after moving `distance` in all.
    void endDrag(double dx, double distance);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void onOpenChanged(bool open);

    QPointer<RailStore> m_store;
    Parts m_parts;
    QWidget* m_surface;
    QWidget* m_divider;
    QWidget* m_dim;
    SessionRailView* m_panel;
    TolvaneLinkRouter* m_router = nullptr;
    QVariantAnimation* m_slide;
    double m_progress = 0;
    void watchDrags(bool on);

    std::optional<QPointF> m_dragStart;
    double m_dragDistance = 0;
    QPointer<QWidget> m_dragTarget;
    quint64 m_pressTime = 0;
    bool m_watchingDrags = false;
};

} // namespace tolvane
