/*
 * Paints the stream's current image into the largest centred rectangle of a fixed aspect, with a
 * connecting badge over it while the stream connects. The stream's two signals only ask for a
 * repaint, and paintEvent reads the image and state afresh each time. A null stream is allowed and
 * leaves the black stage alone.
 */
#include "TolvaneKit/views/computer/ComputerStreamCanvas.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/views/computer/ComputerStreamModel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

ComputerStreamCanvas::ComputerStreamCanvas(ComputerStreamModel* stream, QWidget* parent)
    : QWidget(parent)
    , m_stream(stream)
{
    setObjectName(QStringLiteral("computer-stream-canvas"));
    setAccessibleName(QStringLiteral("Computer %1 screen").arg(stream ? stream->slot() : 1));
    if (stream) {
        connect(stream, &ComputerStreamModel::imageChanged, this, qOverload<>(&QWidget::update));
        connect(stream, &ComputerStreamModel::changed, this, qOverload<>(&QWidget::update));
    }
}

// Tries the full width first and falls back to the full height when that is too tall. With an
// aspect of 1.6, an 800 by 400 box would first need 500 px of height, so it becomes 640 by 400
// with 80 px free on each side.
QRect ComputerStreamCanvas::stageRect() const
{
    const QSize box = size();
    int w = box.width();
    int h = int(w / aspect);
    if (h > box.height()) {
        h = box.height();
        w = int(h * aspect);
    }
    return QRect((box.width() - w) / 2, (box.height() - h) / 2, w, h);
}

bool ComputerStreamCanvas::showsConnectingBadge() const
{
    return m_stream && m_stream->isConnecting();
}

void ComputerStreamCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect stage = stageRect();
    p.fillRect(stage, Qt::black);
    if (m_stream && !m_stream->currentImage().isNull()) p.drawImage(stage, m_stream->currentImage());
    if (!showsConnectingBadge()) return;

    const QString text = QStringLiteral("Connecting\u2026");
    const QFont font = DesignFont::system(13, QFont::Medium);
    const QFontMetrics metrics(font);
    // 14 px of padding on each side, with the 20 px ring, an 8 px gap and the text stacked
    // between.
    const QSize badge(std::max(metrics.horizontalAdvance(text), 20) + 28, 20 + 8 + metrics.height() + 28);
    const QRect box(stage.center() - QPoint(badge.width() / 2, badge.height() / 2), badge);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, QColor(255, 255, 255, 46));
    // A still ring stands for the spinner in this plain view.
    const QRect ring(box.center().x() - 10, box.top() + 14, 20, 20);
    p.setPen(QPen(QColor(255, 255, 255), 2.5));
    // Qt counts arcs in sixteenths of a degree; this starts at the top and runs 270 degrees
    // clockwise, leaving the upper left quarter open.
    p.drawArc(ring, 90 * 16, -270 * 16);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 217));
    p.drawText(QRect(box.left(), ring.bottom() + 8, box.width(), metrics.height()), Qt::AlignCenter, text);
}

} // namespace tolvane
