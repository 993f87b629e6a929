/*
 * Makes a picture of a borrowed bubble widget, encodes pictures as PNG and names the file. render
 * puts the bubble in a temporary off-screen frame, measures the height it needs at the fixed
 * width, then resizes the frame and paints it into a bitmap. Whether or not painting succeeds, the
 * bubble leaves the frame before the frame is destroyed.
 */
#include "TolvaneKit/components/ChatBubbleImageRenderer.h"

#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QBuffer>
#include <QtCore/QLocale>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cmath>
#include <memory>

namespace tolvane::ChatBubbleImageRenderer {

std::optional<QImage> render(QWidget* bubble, ColorScheme scheme, double scale)
{
    if (!bubble) return std::nullopt;
    // The finite test comes first because std::max(NaN, 1.0) would return NaN.
    const double factor = std::isfinite(scale) ? std::max(scale, 1.0) : 1.0;
    const QColor window = DesignQtPalette::palette(scheme).color(QPalette::Window);

    auto frame = std::make_unique<QWidget>();
    frame->setAttribute(Qt::WA_DontShowOnScreen, true);
    frame->setPalette(DesignQtPalette::palette(scheme));
    frame->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(bubble);
    Appearance::setSchemeOverride(frame.get(), scheme);
    frame->setFixedWidth(width);
    // The frame is never shown, so the layout is run by hand before the height is read, and again
    // after the resize.
    layout->activate();
    const int height = frame->hasHeightForWidth() ? frame->heightForWidth(width) : frame->sizeHint().height();

    std::optional<QImage> result;
    // The product stays a double until it has passed the limit, so a huge scale cannot overflow
    // the int conversions below. At factor 2, 16383 points (32766 pixels) fit and 16384 do not.
    const double pixelHeight = std::ceil(std::max(height, 1) * factor);
    if (pixelHeight <= maxPixelHeight) {
        frame->resize(width, std::max(height, 1));
        layout->activate();
        QImage image(QSize(int(std::ceil(width * factor)), int(pixelHeight)), QImage::Format_RGB32);
        if (!image.isNull()) {
            // With the ratio set, the painter works in points and the frame's 680-point layout
            // fills the whole bitmap width.
            image.setDevicePixelRatio(factor);
            image.fill(window);
            QPainter painter(&image);
            // Only the children are drawn, since the fill above already supplies the background.
            frame->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.end();
            result = std::move(image);
        }
    }
    // Hand the bubble back before the frame goes.
    layout->removeWidget(bubble);
    // Removing a widget from a layout leaves its parent unchanged; while still a child, the bubble
    // would be deleted along with the frame.
    bubble->setParent(nullptr);
    return result;
}

std::optional<QByteArray> pngData(const QImage& image)
{
    if (image.isNull()) return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return std::nullopt;
    return data;
}

QString suggestedFileName(const QDateTime& date)
{
    // The C locale keeps the digits and format the same whatever the user's language.
    const QLocale posix(QLocale::C);
    return QStringLiteral("Tolvane message ") +
           posix.toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd HH.mm")) + QStringLiteral(".png");
}

} // namespace tolvane::ChatBubbleImageRenderer
