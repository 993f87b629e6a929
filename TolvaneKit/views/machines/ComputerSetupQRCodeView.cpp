/*
 * Turns a text into a QR code with libqrencode and paints it, or a placeholder when there is no
 * code. The text is the one thing kept: each paint encodes it again through matrix() and places
 * the dark modules with moduleRect(), so a new text needs no more than a repaint.
 */
#include "TolvaneKit/views/machines/ComputerSetupQRCodeView.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>

#include <qrencode.h>

namespace tolvane {

ComputerSetupQRCodeView::ComputerSetupQRCodeView(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("computer-setup-qr"));
    setAccessibleName(QStringLiteral("QR code for the setup link"));
    setFixedSize(side, side);
    Appearance::follow(this, [this] { update(); });
}

void ComputerSetupQRCodeView::setText(const QString& text)
{
    if (m_text == text) return;
    m_text = text;
    update();
}

std::optional<ComputerSetupQRCodeView::Matrix> ComputerSetupQRCodeView::matrix(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the bytes. The result belongs
    // to the caller, so the modules are copied out before QRcode_free.
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code) return std::nullopt;
    Matrix m;
    m.width = code->width;
    m.dark.reserve(qsizetype(code->width) * code->width);
    // Bit 0 alone tells dark from light; the higher bits hold other flags, so testing the whole
    // byte would darken light modules.
    for (int i = 0; i < code->width * code->width; ++i) m.dark.append((code->data[i] & 1) != 0);
    QRcode_free(code);
    return m;
}

QRect ComputerSetupQRCodeView::moduleRect(int width, int x, int y)
{
    const int modules = width + 2 * quietModules;
    // Whole pixels per module keep the edges sharp, and the remainder is split between both sides.
    // For width 33 there are 37 modules with the quiet zone: unit 150 / 37 = 4, origin (150 - 148)
    // / 2 = 1, and module (0, 0) starts at 1 + 2 * 4 = 9.
    const int unit = std::max(1, side / modules);
    const int origin = (side - unit * modules) / 2;
    return {origin + (x + quietModules) * unit, origin + (y + quietModules) * unit, unit, unit};
}

void ComputerSetupQRCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const std::optional<Matrix> code = matrix(m_text);
    if (code) {
        painter.fillRect(rect(), Qt::white);
        for (int y = 0; y < code->width; ++y)
            for (int x = 0; x < code->width; ++x)
                if (code->at(x, y)) painter.fillRect(moduleRect(code->width, x, y), Qt::black);
        return;
    }
    // The placeholder: three finder squares and a few modules, in the secondary colour.
    const QColor muted = RedesignPalette::muted.resolve(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(rect()).adjusted(30, 30, -30, -30);
    // The box is 150 - 60 = 90 pixels wide, so a unit is 10.
    const double unit = box.width() / 9.0;
    const auto finder = [&](double x, double y) {
        painter.setPen(QPen(muted, unit * 0.7));
        painter.setBrush(Qt::NoBrush);
        // The stroke is centred on the rectangle's edge, so insetting by half its width makes the
        // ring fill exactly 3 by 3 units.
        painter.drawRect(QRectF(x + unit * 0.35, y + unit * 0.35, unit * 2.3, unit * 2.3));
        painter.fillRect(QRectF(x + unit, y + unit, unit, unit), muted);
    };
    finder(box.left(), box.top());
    finder(box.right() - 3 * unit, box.top());
    finder(box.left(), box.bottom() - 3 * unit);
    // These cell positions count from 1: (5, 5) starts 4 units in from the box's corner.
    for (const QPointF& p : {QPointF(5, 5), QPointF(6, 7), QPointF(8, 5), QPointF(5, 8), QPointF(7, 8)})
        painter.fillRect(QRectF(box.left() + p.x() * unit - unit, box.top() + p.y() * unit - unit, unit, unit), muted);
}

} // namespace tolvane
