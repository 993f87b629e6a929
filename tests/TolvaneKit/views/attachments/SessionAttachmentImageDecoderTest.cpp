// The attachment image decoder: bounded to the asked long side without
// enlarging, upright by the image's orientation, and refusing empty,
// oversize and non-image bytes with the right error.
#include "TolvaneKit/views/attachments/AttachmentThumbnails.h"
#include "TolvaneKit/views/attachments/SessionAttachmentImageDecoder.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <optional>

using namespace tolvane;

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

/// A JPEG of `image` whose EXIF orientation tag says `orientation`.
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation)
{
    const QByteArray jpeg = encoded(image, "JPEG");
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);           // big-endian TIFF header, first directory at 8
    exif += QByteArray("\0\x01", 2);                        // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);      // Orientation, SHORT, one value
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4);                      // no next directory
    QByteArray segment("\xff\xe1", 2);
    const int length = int(exif.size()) + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, x < width / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
    return image;
}

bool reddish(QRgb pixel) { return qRed(pixel) > 150 && qBlue(pixel) < 100; }
bool bluish(QRgb pixel) { return qBlue(pixel) > 150 && qRed(pixel) < 100; }

struct BoundCase {
    const char* label;
    QSize stored;
    const char* format;
    int maxPixels;
    QSize expected;
};

TEST(SessionAttachmentImageDecoder, BoundsTheLongSideAndNeverEnlarges)
{
    const BoundCase cases[] = {
        {"a landscape photo for a chip", {4000, 3000}, "JPEG", 480, {480, 360}},
        {"a portrait screenshot", {600, 1200}, "PNG", 480, {240, 480}},
        {"already small", {64, 40}, "PNG", 480, {64, 40}},
        {"exactly the bound", {480, 100}, "PNG", 480, {480, 100}},
        {"the quick preview's bound", {5000, 2500}, "PNG", 4096, {4096, 2048}},
    };
    for (const BoundCase& c : cases) {
        QImage picture(c.stored, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QImage decoded = SessionAttachmentImageDecoder::decode(encoded(picture, c.format), c.maxPixels);
        EXPECT_EQ(decoded.size(), c.expected) << c.label;
    }
}

TEST(SessionAttachmentImageDecoder, AnOrientedPhotoComesOutUpright)
{
    // Left half red, right half blue, stored with "rotate 90° clockwise to view":
    // upright, the red half is on top.
    const QImage decoded = SessionAttachmentImageDecoder::decode(jpegWithOrientation(halves(80, 40), 6), 480);
    ASSERT_EQ(decoded.size(), QSize(40, 80));
    EXPECT_TRUE(reddish(decoded.pixel(20, 10)));
    EXPECT_TRUE(bluish(decoded.pixel(20, 70)));
    // The bound applies to the upright picture as well.
    EXPECT_EQ(SessionAttachmentImageDecoder::decode(jpegWithOrientation(halves(800, 400), 6), 100).size(), QSize(50, 100));
}

TEST(SessionAttachmentImageDecoder, RefusesEmptyOversizeAndNonImageBytes)
{
    using Code = SessionAttachmentImageDecodeError::Code;
    const auto failure = [](const QByteArray& bytes) -> std::optional<Code> {
        try {
            SessionAttachmentImageDecoder::decode(bytes, 480);
        } catch (const SessionAttachmentImageDecodeError& e) {
            return e.code();
        }
        return std::nullopt;
    };
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::white);
    const QByteArray png = encoded(small, "PNG");
    // Bytes of a real picture padded past the limit: refused for their size, before any decoding.
    QByteArray oversize = png;
    oversize.append(QByteArray(26'214'401 - png.size(), '\0'));
    QByteArray atLimit = png;
    atLimit.append(QByteArray(26'214'400 - png.size(), '\0'));
    struct Case {
        const char* label;
        QByteArray bytes;
        std::optional<Code> expected;
    };
    const Case cases[] = {
        {"empty", QByteArray(), Code::tooLarge},
        {"one byte over 25 MiB", oversize, Code::tooLarge},
        {"exactly 25 MiB", atLimit, std::nullopt},
        {"text", QByteArray("just some text, not a picture"), Code::corrupt},
        {"a truncated PNG", png.left(20), Code::corrupt},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.bytes), c.expected) << c.label;
    // The thumbnail table's decoder gives a null image for the same failures.
    EXPECT_TRUE(AttachmentThumbnails::decode(QByteArray("not a picture")).isNull());
    EXPECT_EQ(AttachmentThumbnails::decode(png).size(), QSize(8, 8));
}

} // namespace
