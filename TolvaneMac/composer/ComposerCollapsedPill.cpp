/*
 * Reduces a draft to one painted line in a rounded button. setContent works out the preview, the
 * placeholder flag and the picture count; paintEvent reads only those three, so a change of draft
 * shows only after another setContent. Painting runs from the right edge inwards, because the
 * badge, when there is one, decides how much width the text gets.
 */
#include "TolvaneMac/composer/ComposerCollapsedPill.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace tolvane {

ComposerCollapsedPill::ComposerCollapsedPill(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("composer-collapsed-pill"));
    setAccessibleName(QStringLiteral("Open message box"));
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QString ComposerCollapsedPill::pictureText(int count)
{
    if (count <= 0) return {};
    if (count == 1) return QStringLiteral("1 picture");
    return QString::number(count) + QStringLiteral(" pictures");
}

QString ComposerCollapsedPill::preview(const QString& text, const QString& placeholder)
{
    // The first line only: a long draft is not scanned (nor copied) past its first break.
    const auto isBreak = [](QChar c) {
        // Either half of a CR LF pair ends the line, so "a\r\nb" previews as "a".
        switch (c.unicode()) {
        case u'\n': case u'\r': case u'\v': case u'\f': case 0x0085: case 0x2028: case 0x2029: return true;
        default: return false;
        }
    };
    qsizetype end = 0;
    while (end < text.size() && !isBreak(text.at(end))) ++end;
    // A draft without a break is returned whole, sharing its data; "Hi\nthere" stops at 2 and
    // gives "Hi".
    const QString line = end == text.size() ? text : text.left(end);
    // Trimming serves the blank test only, so leading spaces survive in the preview. A blank first
    // line yields the placeholder even when later lines hold text.
    return line.trimmed().isEmpty() ? placeholder : line;
}

void ComposerCollapsedPill::setContent(const QString& text, const QString& placeholder, int pictureCount)
{
    m_preview = preview(text, placeholder);
    // Asking again with an empty placeholder tells a blank line from a draft that happens to equal
    // the placeholder: the typed one still comes back non-empty and is painted in full ink.
    m_isPlaceholder = m_preview == placeholder && preview(text, QString()).isEmpty();
    m_pictures = std::max(pictureCount, 0);
    setText(m_preview);
    setAccessibleDescription(pictureText(m_pictures));
    update();
}

void ComposerCollapsedPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(RedesignPalette::line2.resolve(this), 1));
    p.setBrush(RedesignPalette::surface.resolve(this));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QColor ink = RedesignPalette::text.resolve(this);
    // Pencil.
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    const double cy = height() / 2.0;
    p.drawLine(QPointF(18, cy + 6), QPointF(28, cy - 4));
    p.drawLine(QPointF(18, cy + 6), QPointF(17, cy + 8));
    // The right limit for whatever is drawn next; the badge moves it left.
    double right = width() - 16;
    if (m_pictures > 0) {
        QFont badgeFont = font();
        badgeFont.setPointSizeF(8.5);
        badgeFont.setWeight(QFont::DemiBold);
        const QString badge = pictureText(m_pictures);
        const QFontMetrics fm(badgeFont);
        // With a width of 300 and badge text 50 wide, the box runs from 218 to 284, leaving 8
        // pixels of padding on each side; the limit then drops to 214 and the draft gets 176.
        const QRectF box(right - fm.horizontalAdvance(badge) - 16, cy - fm.height() / 2.0 - 4, fm.horizontalAdvance(badge) + 16,
                         fm.height() + 8);
        p.setPen(Qt::NoPen);
        p.setBrush(RedesignPalette::surface3.resolve(this));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(badgeFont);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, badge);
        right = box.left() - 4;
    }
    QFont textFont = font();
    textFont.setPointSizeF(12);
    p.setFont(textFont);
    p.setPen(m_isPlaceholder ? RedesignPalette::muted.resolve(this) : ink);
    // A very narrow pill would give a negative width (50 wide: 34 - 38), so it is held at 0.
    const QRectF textBox(38, 0, std::max(0.0, right - 38), height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(textFont).elidedText(m_preview, Qt::ElideRight, int(textBox.width())));
}

} // namespace tolvane
