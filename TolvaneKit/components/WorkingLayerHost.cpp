/*
 * Draws one supplied painter function either live or through a cached pixmap. Changes of content,
 * activity or visibility go through `syncTicker`, which enters the widget in the shared ticker or
 * takes it out; the ticker's updates then lead back to `paintEvent`. The still picture is built
 * lazily there, the first time a paint finds no picture for the current key.
 */
#include "TolvaneKit/components/WorkingLayerHost.h"

#include "TolvaneKit/components/WorkingFrameTicker.h"
#include "TolvaneKit/core/Clock.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

namespace tolvane {

WorkingLayerHost::WorkingLayerHost(Clock* clock, WorkingAnimationGate* gate, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_gate(gate)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

qint64 WorkingLayerHost::wallMs() const { return m_clock->now().toMSecsSinceEpoch(); }

void WorkingLayerHost::setContent(const QString& identity, bool active, Painter make)
{
    const bool same = identity == m_identity && active == m_active;
    m_identity = identity;
    m_make = std::move(make);
    // The new function is kept but nothing is repainted, so a change in what it draws must come
    // with a new identity.
    if (same && m_make) return;
    m_active = active;
    m_stillKey.clear();
    syncTicker();
    update();
}

void WorkingLayerHost::setActive(bool active)
{
    if (active == m_active) return;
    m_active = active;
    syncTicker();
    update();
}

bool WorkingLayerHost::isTicking() const { return WorkingFrameTicker::of(m_gate)->isMoving(this); }

void WorkingLayerHost::syncTicker()
{
    // Without a painter, or while hidden, the widget rests whatever the owner asked for.
    WorkingFrameTicker::of(m_gate)->setMoving(this, m_active && m_make && isVisible());
}

void WorkingLayerHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncTicker();
}

void WorkingLayerHost::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    syncTicker();
}

void WorkingLayerHost::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new palette or appearance repaints the still picture.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Colours are not part of the key, so it has to be emptied to force a new picture.
        m_stillKey.clear();
        update();
    }
}

void WorkingLayerHost::paintEvent(QPaintEvent*)
{
    if (!m_make || width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    const qint64 now = wallMs();
    if (m_active) {
        m_make(painter, QRectF(rect()), now, true);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Identity "a" at 20 by 10 and ratio 2 gives "a|20x10@2" and a pixmap of 40 by 20 pixels. Time
    // is not in the key: the picture keeps the moment at which it was built.
    const QString key = m_identity + QLatin1Char('|') + QString::number(width()) + QLatin1Char('x') +
                        QString::number(height()) + QLatin1Char('@') + QString::number(ratio);
    if (key != m_stillKey || m_still.isNull()) {
        m_still = QPixmap(size() * ratio);
        m_still.setDevicePixelRatio(ratio);
        m_still.fill(Qt::transparent);
        // This second painter ends with the block, before the pixmap is drawn on the widget.
        QPainter still(&m_still);
        m_make(still, QRectF(rect()), now, false);
        m_stillKey = key;
        ++m_stillBuilds;
    }
    painter.drawPixmap(0, 0, m_still);
}

} // namespace tolvane
