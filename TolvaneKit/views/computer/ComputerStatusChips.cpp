#include "TolvaneKit/views/computer/ComputerStatusChips.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/SessionStatusDot.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {

QFont computerChipFont() { return DesignFont::system(13, QFont::Medium); }

} // namespace

ComputerChip::ComputerChip(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ComputerChip::setWords(const QString& text, const QColor& ink, SessionActivity::Tint dot)
{
    if (text == m_text && ink == m_ink && dot == m_dot) return;
    m_text = text;
    m_ink = ink;
    m_dot = dot;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize ComputerChip::sizeHint() const
{
    const QFontMetrics metrics(computerChipFont());
    return {10 + 7 + 6 + metrics.horizontalAdvance(m_text) + 10, chipHeight};
}

void ComputerChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.fillPath(capsule, RedesignPalette::surface2.resolve(this));
    SessionStatusDot(m_dot, 7).paint(p, QRectF(10, height() / 2.0 - 3.5, 7, 7), Appearance::of(this), 0, false);
    p.setFont(computerChipFont());
    p.setPen(m_ink);
    p.drawText(QRect(10 + 7 + 6, 0, width() - 23 - 10 + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

namespace ComputerStatusChips {

void showStatus(ComputerChip& chip, const std::optional<ComputerStatus>& status)
{
    const ComputerStatusLabel label = ComputerLabels::statusLabel(status, *MachineRegistrySnapshot::current());
    DynamicColor ink = RedesignPalette::statusSaved;
    SessionActivity::Tint dot = SessionActivity::Tint::grey;
    switch (label.tone) {
    case ComputerTone::saved: break;
    case ComputerTone::working: ink = RedesignPalette::statusWorking; dot = SessionActivity::Tint::blue; break;
    case ComputerTone::waiting: ink = RedesignPalette::statusNeedsYou; dot = SessionActivity::Tint::amber; break;
    case ComputerTone::live: ink = RedesignPalette::statusLive; dot = SessionActivity::Tint::green; break;
    }
    chip.setWords(label.text, ink.resolve(&chip), dot);
    chip.setToolTip(ComputerLabels::memoryNote(status));
}

void showExit(ComputerChip& chip, const std::optional<ComputerStatus>& status)
{
    const ComputerExitLabel label = ComputerLabels::exitLabel(status, *MachineRegistrySnapshot::current());
    chip.setWords(label.text, RedesignPalette::text2.resolve(&chip),
                  label.healthy ? SessionActivity::Tint::green : SessionActivity::Tint::amber);
    chip.setToolTip(ComputerLabels::exitNote());
    chip.setAccessibleDescription(QStringLiteral("What the home internet badge means"));
}

} // namespace ComputerStatusChips

} // namespace tolvane
