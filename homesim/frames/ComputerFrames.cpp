/*
 * Paints the state of one simulated computer into a picture and encodes it as JPEG. install
 * registers a callback; a call to it runs jpeg, which runs draw, and the encoded bytes go back to
 * the caller. Nothing is kept between frames: the picture depends on the screen passed in alone.
 * Shapes are painted back to front, so the order of the calls in draw decides what covers what.
 */
#include "homesim/frames/ComputerFrames.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

namespace tolvane::homesim::ComputerFrames {

namespace {

/// Seven segments a digit lights: a, b, c, d, e, f, g.
constexpr unsigned char kFrameSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Bit i of the digit's mask lights segments[i], so the order of the rectangles must match the
// table. A digit is size wide and twice as high, with strokes a sixth of the width: size 60 gives
// 60 by 120 with strokes of 10, and below size 18 the minimum of 3 takes over.
void drawFrameDigit(QPainter& p, int digit, QPoint at, int size, const QColor& colour)
{
    const int w = size;
    const int h = size * 2;
    const int t = std::max(3, size / 6);
    const QRect segments[7] = {
        {at.x() + t, at.y(), w - 2 * t, t},                 // a
        {at.x() + w - t, at.y() + t, t, h / 2 - t},         // b
        {at.x() + w - t, at.y() + h / 2, t, h / 2 - t},     // c
        {at.x() + t, at.y() + h - t, w - 2 * t, t},         // d
        {at.x(), at.y() + h / 2, t, h / 2 - t},             // e
        {at.x(), at.y() + t, t, h / 2 - t},                 // f
        {at.x() + t, at.y() + h / 2 - t / 2, w - 2 * t, t}, // g
    };
    for (int i = 0; i < 7; ++i)
        if (kFrameSegments[digit % 10] & (1 << i)) p.fillRect(segments[i], colour);
}

void drawFrameNumber(QPainter& p, qint64 number, QPoint at, int size, const QColor& colour)
{
    // A negative number is shown as 0, which also keeps out the minus sign: its digitValue is -1,
    // an index before the start of the table.
    const QString digits = QString::number(std::max<qint64>(0, number));
    // A digit advances by one and a half sizes. The five-digit counter at x 960 with size 24 steps
    // by 36 and ends at 960 + 4 * 36 + 24 = 1128, inside the 1280 wide page.
    for (qsizetype i = 0; i < digits.size(); ++i)
        drawFrameDigit(p, digits.at(i).digitValue(), at + QPoint(int(i) * (size + size / 2), 0), size, colour);
}

QColor frameSlotColour(int slot)
{
    switch (slot) {
    case 1: return QColor(0x2F, 0x6F, 0xDE);
    case 2: return QColor(0x1F, 0x9D, 0x74);
    default: return QColor(0xB8, 0x5C, 0x2E);
    }
}

} // namespace

QImage draw(const ComputerDemoScreen& screen)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF3, 0xEF));
    QPainter p(&image);
    const QColor accent = frameSlotColour(screen.slot);
    // Browser chrome, the page's heading blocks and its form fields.
    p.fillRect(0, 0, width, 56, QColor(0xE2, 0xE0, 0xDA));
    p.fillRect(16, 14, 860, 28, Qt::white);
    p.fillRect(0, 56, width, 6, accent);
    drawFrameNumber(p, screen.slot, QPoint(80, 120), 60, accent);
    p.fillRect(220, 130, 640, 36, QColor(0x1A, 0x1A, 0x18));
    p.fillRect(220, 190, 420, 18, QColor(0x6B, 0x6A, 0x64));
    p.fillRect(80, 280, 540, 48, Qt::white);
    p.fillRect(80, 350, 540, 48, Qt::white);
    p.fillRect(80, 420, 180, 48, accent);
    for (int row = 0; row < 6; ++row) p.fillRect(700, 280 + row * 60, 500 - row * 40, 20, QColor(0xCF, 0xCD, 0xC6));
    // The running frame counter, bottom right.
    drawFrameNumber(p, screen.frame % 100000, QPoint(960, 650), 24, QColor(0x6B, 0x6A, 0x64));
    // The last input: a marker at a click, a bar as long as the typed text.
    const QJsonObject& input = screen.lastInput;
    const QString action = input.value(QStringLiteral("action")).toString();
    // Goes by the coordinates and not by the action, so a scroll that carries x and y gets the
    // marker as well as its own mark. With no input yet, the object has neither key and no marker
    // is drawn.
    if (input.contains(QStringLiteral("x")) && input.contains(QStringLiteral("y"))) {
        const QPoint at(input.value(QStringLiteral("x")).toInt(), input.value(QStringLiteral("y")).toInt());
        p.setPen(QPen(QColor(0xD9, 0x3A, 0x2B), 4));
        p.drawEllipse(at, 18, 18);
        p.drawLine(at - QPoint(28, 0), at + QPoint(28, 0));
        p.drawLine(at - QPoint(0, 28), at + QPoint(0, 28));
    }
    // The address bar shows the page; the first field the last text typed,
    // a key cap under the fields the last named key.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(QColor(0x3A, 0x39, 0x35));
    p.drawText(QRect(28, 14, 836, 28), Qt::AlignVCenter | Qt::AlignLeft, screen.pageUrl);
    if (action == QLatin1String("text") || action == QLatin1String("keys")) {
        const QString typed = input.value(QStringLiteral("text")).toString().left(50);
        p.setPen(QColor(0x1A, 0x1A, 0x18));
        font.setPixelSize(22);
        p.setFont(font);
        p.drawText(QRect(92, 280, 520, 48), Qt::AlignVCenter | Qt::AlignLeft, typed);
    } else if (action == QLatin1String("key")) {
        const QString key = input.value(QStringLiteral("key")).toString().left(20);
        const QRect cap(280, 420, 200, 48);
        p.fillRect(cap, QColor(0x1A, 0x1A, 0x18));
        p.setPen(Qt::white);
        font.setPixelSize(20);
        p.setFont(font);
        p.drawText(cap, Qt::AlignCenter, key);
    } else if (action == QLatin1String("scroll")) {
        // A missing deltaY reads as 0 and takes the lower mark, like a positive one.
        const int dy = input.value(QStringLiteral("deltaY")).toInt();
        p.fillRect(1250, dy >= 0 ? 500 : 300, 12, 120, QColor(0x6B, 0x6A, 0x64));
    }
    if (screen.controller == QLatin1String("human")) p.fillRect(0, height - 10, width, 10, QColor(0xE0, 0x9A, 0x2A));
    else if (screen.controller == QLatin1String("agent")) p.fillRect(0, height - 10, width, 10, accent);
    p.end();
    return image;
}

QByteArray jpeg(const ComputerDemoScreen& screen, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // A failed encode gives an empty array, not a partly written one.
    if (!writer.write(draw(screen))) return {};
    return bytes;
}

void install()
{
    // The lambda fills in the default quality: a default argument is not part of a function's
    // type, so jpeg itself would not fit a callback taking one screen.
    setComputerFrameSource([](const ComputerDemoScreen& screen) { return jpeg(screen); });
}

} // namespace tolvane::homesim::ComputerFrames
