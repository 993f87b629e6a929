#include "TolvaneKit/components/FittedLabel.h"

#include "TolvaneKit/components/TextFit.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

FittedLabel::FittedLabel(const QString& text, const QFont& font, const DynamicColor& color, qreal minimumScale,
    QWidget* parent)
    : DesignLabel(text, font, color, parent)
    , m_minimumScale(minimumScale)
{
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString FittedLabel::shownText() const
{
    return TextFit::fitLine(text(), font(), contentsRect().width(), m_minimumScale).text;
}

QFont FittedLabel::shownFont() const
{
    return TextFit::fitLine(text(), font(), contentsRect().width(), m_minimumScale).font;
}

QSize FittedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + margins.left() + margins.right(),
        int(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
}

QSize FittedLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const TextFit::Line line = TextFit::fitLine(text(), font(), area.width(), m_minimumScale);
    painter.setFont(line.font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, line.text);
}

} // namespace tolvane
