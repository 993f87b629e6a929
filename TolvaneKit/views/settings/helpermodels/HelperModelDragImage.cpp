#include "TolvaneKit/views/settings/helpermodels/HelperModelDragImage.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/design/FilterableLook.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <utility>

namespace tolvane {

namespace HelperModelFramePacing {

qint64 waitMs(std::optional<qint64> lastMoveMs, qint64 nowMs)
{
    if (!lastMoveMs || nowMs < *lastMoveMs) return 0;
    return std::max<qint64>(0, *lastMoveMs + frameMs - nowMs);
}

} // namespace HelperModelFramePacing

HelperModelDragImage::HelperModelDragImage(Clock* clock, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
                         | Qt::NoDropShadowWindowHint)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("helper-model-drag-image"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture covers every pixel: nothing beneath needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void HelperModelDragImage::showRow(QWidget* row, QPoint globalTopLeft)
{
    m_picture = row->grab();
    setPalette(row->palette());
    resize(row->size());
    place(globalTopLeft);
    if (isVisible()) update();
    else show();
}

HelperModelDragImage::~HelperModelDragImage()
{
    // A follower waiting for the next move listens to nobody else: end it here.
    stopFollower();
}

void HelperModelDragImage::follow(QPoint globalTopLeft)
{
    m_wanted = globalTopLeft;
    if (pos() == globalTopLeft) return; // a waiting move now finds nothing to do
    if (HelperModelFramePacing::waitMs(m_lastMoveMs, m_clock->uptimeMs()) == 0) {
        place(globalTopLeft);
        return;
    }
    if (m_flushPending) return; // the waiting move takes this place when it goes
    m_flushPending = true;
    if (Waker* idle = std::exchange(m_idle, nullptr)) idle->wake();
    else if (!m_following) startFollower();
}

void HelperModelDragImage::moveTo(QPoint globalTopLeft)
{
    m_wanted = globalTopLeft;
    if (pos() != globalTopLeft) place(globalTopLeft);
}

void HelperModelDragImage::place(QPoint globalTopLeft)
{
    m_wanted = globalTopLeft;
    m_lastMoveMs = m_clock->uptimeMs();
    if (pos() != globalTopLeft) move(globalTopLeft);
}

void HelperModelDragImage::startFollower()
{
    m_following = true;
    m_flush = CancellationToken();
    Clock* clock = m_clock;
    // One follower for the whole drag: it waits for a move that has to wait,
    // sleeps out that move's frame and makes it to the latest place asked for,
    // so a frame costs one sleep and no task of its own.
    OwnedTask::start(
        this, QStringLiteral("drag picture move"),
        [this, clock](CancellationToken token) -> QCoro::Task<void> {
            for (;;) {
                while (!m_flushPending) {
                    Waker idle;
                    m_idle = &idle;
                    co_await idle.wait();
                    token.throwIfCancelled(); // dismissed, or the window is gone
                }
                const qint64 wait = HelperModelFramePacing::waitMs(m_lastMoveMs, clock->uptimeMs());
                if (wait > 0) {
                    co_await clock->sleepFor(wait, token);
                    token.throwIfCancelled();
                    continue;
                }
                m_flushPending = false;
                if (m_wanted && pos() != *m_wanted) place(*m_wanted);
            }
        },
        m_flush);
}

void HelperModelDragImage::stopFollower()
{
    m_flush.cancel(); // wakes a sleeping follower
    m_following = false;
    m_flushPending = false;
    if (Waker* idle = std::exchange(m_idle, nullptr)) idle->wake();
}

void HelperModelDragImage::dismiss()
{
    // The drag is over: a move still waiting would show nothing anyone wants.
    stopFollower();
    m_wanted.reset();
    hide();
    m_picture = QPixmap();
}

void HelperModelDragImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawPixmap(0, 0, m_picture);
    // A thin edge lifts the picture off the list it floats over.
    painter.setPen(FilterableLook::withAlpha(FilterableLook::secondary(this), 0.35));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

HelperModelDragSlot::HelperModelDragSlot(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helper-model-drag-slot"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HelperModelDragSlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Opaque, so the row it stands in for does not show through.
    painter.fillRect(rect(), palette().window());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FilterableLook::withAlpha(FilterableLook::secondary(this), 0.10));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace tolvane
