/*
 * Paints an upload's progress from state that `set` stores, so a change only shows at the next
 * paint. Besides progress and failure there is an opacity: `set` drops it to 0 on success, and
 * only `showEvent` can bring it back to 1.
 */
#include "TolvaneKit/views/attachments/AttachmentProgressBar.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/attachments/AttachmentChipGeometry.h"

#include <QtGui/QPainter>

namespace tolvane {

AttachmentProgressBar::AttachmentProgressBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("attachment-progress-bar"));
    setFixedHeight(3);
    setAccessibleName(QStringLiteral("Upload progress"));
}

void AttachmentProgressBar::set(double progress, bool failed)
{
    // Compared with the old values, so this must run before they are overwritten. Going from 0.9
    // to 1 hides the bar; a second 1 is no new arrival.
    const bool reached = progress >= 1 && !failed && !(m_progress >= 1 && !m_failed);
    m_progress = progress;
    m_failed = failed;
    if (reached) m_opacity = 0;
    setAccessibleName(failed ? QStringLiteral("Upload failed") : QStringLiteral("Upload progress"));
    setAccessibleDescription(failed ? QStringLiteral("Failed") : AttachmentChipGeometry::percentText(progress));
    update();
}

void AttachmentProgressBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_opacity = (m_progress >= 1 && !m_failed) ? 0 : 1;
}

void AttachmentProgressBar::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    const QRectF r = rect();
    painter.setBrush(RedesignPalette::line.resolve(this));
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // At 140 wide and progress 0.42 the fill is 58.8 wide; at zero only the track is drawn.
    const double fill = r.width() * AttachmentChipGeometry::clampedProgress(m_progress);
    if (fill <= 0) return;
    painter.setBrush(m_failed ? RedesignPalette::danger.resolve(this) : RedesignPalette::accent.resolve(this));
    painter.drawRoundedRect(QRectF(r.left(), r.top(), fill, r.height()), r.height() / 2, r.height() / 2);
}

} // namespace tolvane
