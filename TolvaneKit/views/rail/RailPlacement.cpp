/*
 * Positions the surface, divider, dim and panel from the widget's size and one number, the slide's
 * progress from 0 to 1. A click on the dim, a finished drag or a chosen question just asks the
 * store to close; the store's openChanged then runs the slide, whose steps write m_progress and
 * call relayout. relayout also switches the application-wide drag watching, so mouse events are
 * followed while an overlay is showing and not otherwise.
 */
#include "TolvaneKit/views/rail/RailPlacement.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/models/sidepanel/RailLinks.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/sidepanel/SessionRailView.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

namespace {

/// The dim behind an overlaid panel: black at 0.45 of the slide; a click closes.
class RailDim final : public QWidget {
public:
    RailDim(RailStore* store, QWidget* parent)
        : QWidget(parent)
        , m_store(store)
    {
        setObjectName(QStringLiteral("rail-dim"));
        setAccessibleName(QStringLiteral("Close rail"));
        setFocusPolicy(Qt::NoFocus);
    }
    // The slide's progress, set by relayout before it asks for a repaint; at 0.5 the black is
    // drawn with an opacity of 0.225.
    double level = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(0.45 * level)));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is let go outside the dim closes nothing.
        if (rect().contains(event->position().toPoint())) m_store->setOpen(false, QStringLiteral("scrim"));
    }
    // Accepted so that the press does not travel on to the parent widgets.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    RailStore* m_store;
};

} // namespace

// The store must not be null: it is connected and asked for its state right here.
RailPlacement::RailPlacement(QWidget* surface, Parts parts, QWidget* parent)
    : QWidget(parent)
    , m_store(parts.store)
    , m_parts(std::move(parts))
    , m_surface(surface)
{
    setObjectName(QStringLiteral("rail-placement"));
    surface->setParent(this);
    // Changing the parent hides a widget, so the surface has to be shown again.
    surface->show();
    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("rail-dock-divider"));
    m_divider->setAttribute(Qt::WA_StyledBackground);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(RedesignPalette::line.resolve(this).name()));
    m_dim = new RailDim(m_store, this);
    SessionRailView::Options options;
    options.base = m_parts.base;
    options.showsClose = true;
    options.navigation = m_parts.navigation;
    options.pagesWarmup = m_parts.pagesWarmup;
    m_panel = new SessionRailView(m_store, std::move(options), this);
    if (m_parts.urlOpener) {
        m_router = new TolvaneLinkRouter(m_parts.urlOpener, this);
        // The panel is the context object, so the connection ends with the panel that the lambda
        // uses.
        connect(m_router, &TolvaneLinkRouter::refused, m_panel, [this](const QUrl& url) {
            m_panel->showNotice(RailLinks::refusedNotice(url));
        });
    }
    connect(m_panel, &SessionRailView::linkRequested, this, [this](const QUrl& url) {
        if (m_router) m_router->openElsewhere(url);
    });
    connect(m_panel, &SessionRailView::pathRequested, this, [this](const QString& path) {
        if (m_parts.onOpenPath) m_parts.onOpenPath(path, this);
    });
    connect(m_panel, &SessionRailView::helperRequested, this, [this](const RailHelper& helper) {
        if (m_parts.onOpenHelper) m_parts.onOpenHelper(helper);
    });
    connect(m_panel, &SessionRailView::questionSelected, this, [this] {
        // A docked panel leaves the surface in view and stays open; an overlaid one covers it.
        if (isOverlay()) m_store->setOpen(false, QStringLiteral("question"));
    });

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        relayout();
    });
    connect(m_store, &RailStore::openChanged, this, &RailPlacement::onOpenChanged);
    // A store that is already open shows the panel at once, without a slide.
    m_progress = m_store->isOpen() ? 1 : 0;
    relayout();
}

RailPlacement::~RailPlacement()
{
    // The slide and the store are silenced before the panel goes, because both lead to relayout,
    // which uses m_panel. The panel is deleted by hand since QWidget would delete its children in
    // list order, with the surface first.
    m_slide->stop();
    if (m_store) {
        m_store->disconnect(this);
        m_store->stopPolling();
    }
    delete m_panel;
    m_panel = nullptr;
}

RailStore* RailPlacement::store() const
{
    return m_store;
}

bool RailPlacement::isAnimating() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

// Does nothing unless a slide is running. The end position is read from the store, so it is
// exactly 0 or 1.
void RailPlacement::finishSlide()
{
    if (!isAnimating()) return;
    m_slide->setCurrentTime(m_slide->duration());
    m_slide->stop();
    m_progress = m_store->isOpen() ? 1 : 0;
    relayout();
}

void RailPlacement::onOpenChanged(bool open)
{
    m_slide->stop();
    // Starting from the current progress avoids a jump when the direction changes midway: a close
    // that comes at 0.4 runs from 0.4 to 0, still over the full 220 ms.
    m_slide->setStartValue(m_progress);
    m_slide->setEndValue(open ? 1.0 : 0.0);
    // A slide in a hidden widget would not be seen, so the end position is taken directly and the
    // animation stays stopped.
    if (!isVisible()) {
        m_progress = open ? 1 : 0;
        relayout();
        return;
    }
    m_slide->start();
}

void RailPlacement::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void RailPlacement::relayout()
{
    const int w = width();
    const int h = height();
    const bool shown = m_progress > 0.0;
    if (!isOverlay()) {
        // At width 1000 and progress 0.5 the column is 170.5, rounded to 171: the surface gets
        // 829, the divider stands at 829 and the panel starts at 830. The panel keeps its 340
        // width and is cut off by the edge, so its content does not reflow during the slide.
        const int column = int(std::lround(columnWidth * m_progress));
        m_surface->setGeometry(0, 0, w - column, h);
        m_dim->hide();
        m_divider->setGeometry(w - column, 0, 1, h);
        m_divider->setVisible(shown);
        m_panel->setGeometry(w - column + 1, 0, columnWidth - 1, h);
        m_panel->setVisible(shown);
    } else {
        m_surface->setGeometry(0, 0, w, h);
        m_divider->hide();
        static_cast<RailDim*>(m_dim)->level = m_progress;
        m_dim->setGeometry(0, 0, w, h);
        m_dim->setVisible(shown);
        m_dim->update();
        // The panel slides in from the right over a surface that keeps its size: at width 400 and
        // progress 0.25 it starts at x 300.
        m_panel->setGeometry(int(std::lround(w * (1 - m_progress))), 0, w, h);
        m_panel->setVisible(shown);
    }
    watchDrags(shown && isOverlay());
    if (shown) {
        // The order matters: the panel is raised last so that it lies above the dim and gets its
        // own clicks.
        m_dim->raise();
        m_divider->raise();
        m_panel->raise();
    }
}

void RailPlacement::endDrag(double dx, double distance)
{
    // A movement under 24 counts as a click. Closing needs more than 60 to the right, so exactly
    // 60, a vertical drag or one to the left leaves the panel open.
    if (!isOverlay() || distance < dragMinimum) return;
    if (dx > dragCloseDistance) m_store->setOpen(false, QStringLiteral("drag"));
}

void RailPlacement::watchDrags(bool on)
{
    // The drag to close starts anywhere on the overlaid panel, also on its
    // rows and buttons, so the whole application's mouse events are looked at,
    // but only while an overlay is out.
    if (on == m_watchingDrags) return;
    m_watchingDrags = on;
    // A press in progress is forgotten on each switch, so it cannot end as a drag on a later
    // overlay.
    m_dragStart.reset();
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

bool RailPlacement::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    // The application's filter also sees objects that are not widgets, such as windows, for which
    // the cast below would be wrong.
    if (!isOverlay() || !watched->isWidgetType()) return QWidget::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != m_panel && !m_panel->isAncestorOf(widget)) return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF at = mouse->globalPosition();
    switch (type) {
    case QEvent::MouseButtonPress:
        // A press a child ignores reaches its parents too: only the first counts.
        if (m_dragStart && m_pressTime == mouse->timestamp() && *m_dragStart == at) break;
        m_dragStart = at;
        m_pressTime = mouse->timestamp();
        m_dragDistance = 0;
        m_dragTarget = widget;
        break;
    case QEvent::MouseMove:
        // Keeps the farthest distance from the press, not the last one: going 40 out and back to 5
        // is still a drag, though its dx of 5 does not close.
        if (m_dragStart && (mouse->buttons() & Qt::LeftButton))
            m_dragDistance = std::max(m_dragDistance, QLineF(*m_dragStart, at).length());
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragStart) {
            const double distance = std::max(m_dragDistance, QLineF(*m_dragStart, at).length());
            const double dx = at.x() - m_dragStart->x();
            // The drag state is taken out before endDrag, since closing can re-enter watchDrags.
            // The release sent below may also pass this filter again; with m_dragStart empty it
            // goes through to the control.
            QPointer<QWidget> target = m_dragTarget;
            m_dragStart.reset();
            m_dragTarget = nullptr;
            if (distance >= dragMinimum) {
                endDrag(dx, distance);
                // A drag is not a click: the pressed control is let go away from itself.
                if (target && target != m_panel) {
                    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-100000, -100000), QPointF(-100000, -100000),
                                     mouse->button(), mouse->buttons(), mouse->modifiers());
                    QCoreApplication::sendEvent(target, &away);
                    // The control has already had a release, so the real one is swallowed. A drag
                    // that began on the panel itself lets it through.
                    return true;
                }
            }
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
