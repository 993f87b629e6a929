#include "TolvaneKit/views/chat/SweepLine.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

namespace tolvane {

SweepLine::SweepLine(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("send-sweep"));
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(1800);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void SweepLine::setRunning(bool running)
{
    if (m_running == running) return;
    m_running = running;
    if (running) {
        m_animation->start();
        // Every sweep of the application moves in the same phase.
        m_animation->setCurrentTime(int(QDateTime::currentMSecsSinceEpoch() % 1800));
    } else {
        m_animation->stop();
    }
    update();
}

void SweepLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal h = height();
    const qreal w = width();
    p.setBrush(RedesignPalette::line.resolve(this));
    p.drawRoundedRect(QRectF(0, 0, w, h), h / 2, h / 2);
    const qreal s = std::max(0.35 * w, h);
    qreal x = 0;
    if (m_running && w - s > 0) {
        // Back and forth, eased at both ends.
        const qreal t = m_animation->currentValue().toDouble();
        const qreal leg = t < 0.5 ? t * 2 : (1 - t) * 2;
        const qreal eased = leg * leg * (3 - 2 * leg);
        x = eased * (w - s);
    }
    p.setBrush(RedesignPalette::accent.resolve(this));
    p.drawRoundedRect(QRectF(x, 0, s, h), h / 2, h / 2);
}

} // namespace tolvane
