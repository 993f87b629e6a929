#include "TolvaneKit/components/WorkingPulseSurface.h"

#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {
constexpr const char* kPhaseProperty = "tolvaneWorkingPulsePhase";

QColor tint(const WorkingPulsePhase& phase)
{
    return QColor::fromRgbF(float(phase.red), float(phase.green), float(phase.blue), float(phase.opacity));
}
} // namespace

WorkingPulseSurface::WorkingPulseSurface(std::optional<WorkingPulsePhase> phase, QWidget* parent)
    : QWidget(parent)
    , m_phase(phase)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void WorkingPulseSurface::setPhase(std::optional<WorkingPulsePhase> phase)
{
    m_phase = phase;
    update();
}

void WorkingPulseSurface::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

std::optional<WorkingPulsePhase> WorkingPulseSurface::effectivePhase() const
{
    if (m_phase) return m_phase;
    const WorkingPulsePhase published = environmentPhase(this);
    if (published.opacity > 0) return published;
    return std::nullopt;
}

void WorkingPulseSurface::setEnvironmentPhase(QWidget* root, const WorkingPulsePhase& phase)
{
    if (!root) return;
    root->setProperty(kPhaseProperty, QVariantList{phase.red, phase.green, phase.blue, phase.opacity});
    root->update();
}

WorkingPulsePhase WorkingPulseSurface::environmentPhase(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kPhaseProperty);
        if (!value.isValid()) continue;
        const QVariantList parts = value.toList();
        if (parts.size() == 4)
            return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
    }
    return {};
}

void WorkingPulseSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (m_cornerRadius > 0) shape.addRoundedRect(rect(), m_cornerRadius, m_cornerRadius);
    else shape.addRect(rect());
    painter.fillPath(shape, SystemColors::windowBackground.resolve(this));
    if (const auto phase = effectivePhase()) painter.fillPath(shape, tint(*phase));
}

} // namespace tolvane
