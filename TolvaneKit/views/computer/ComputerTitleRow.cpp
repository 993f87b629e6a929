#include "TolvaneKit/views/computer/ComputerTitleRow.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/TitleSheetType.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

ComputerTitleRow::ComputerTitleRow(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("computer-title-row"));
    setText(QStringLiteral("Computer"));
    setAccessibleName(QStringLiteral("Open your computer"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(TitleSheetType::rowHeight);
}

QSize ComputerTitleRow::sizeHint() const
{
    const QFontMetrics metrics(TitleSheetType::row());
    return {TitleSheetType::rowPadding * 2 + 22 + 12 + metrics.horizontalAdvance(text()) + 8 + 13, TitleSheetType::rowHeight};
}

void ComputerTitleRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The section's card: the group colour in a rounded rectangle.
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(card, (isDown() ? RedesignPalette::surface2 : RedesignPalette::group).resolve(this));
    int x = TitleSheetType::rowPadding;
    const int mid = height() / 2;
    const int iconSide = QFontMetrics(TitleSheetType::icon()).height() - 2;
    SymbolIcon::paint(p, QRectF(x + (22 - iconSide) / 2.0, mid - iconSide / 2.0, iconSide, iconSide), QStringLiteral("display"),
                      RedesignPalette::text2.resolve(this));
    x += 22 + 12;
    p.setFont(TitleSheetType::row());
    p.setPen(RedesignPalette::text.resolve(this));
    const int textWidth = QFontMetrics(TitleSheetType::row()).horizontalAdvance(text());
    p.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The status of the Computer service goes between the word and the chevron.
    const int chevron = 11;
    SymbolIcon::paint(p, QRectF(width() - TitleSheetType::rowPadding - chevron, mid - chevron / 2.0, chevron, chevron),
                      QStringLiteral("chevron.right"), RedesignPalette::dim.resolve(this));
}

} // namespace tolvane
