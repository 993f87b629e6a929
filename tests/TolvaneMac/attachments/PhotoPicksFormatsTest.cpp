// Picked photos as the desktop reads them: HEIC converted to JPEG, the EXIF
// user comment telling screenshots, names by the picture's own type, and
// picked videos that go through their own pick folder.
#include "TolvaneKit/models/attachments/AttachmentTempFolders.h"
#include "TolvaneKit/stores/attachments/SessionVideoCompressor.h"
#include "TolvaneMac/attachments/MacPhotoPicks.h"
#include "TolvaneMac/attachments/PhotoFileFormats.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

#include <libexif/exif-data.h>
#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace tolvane;

namespace {

QImage picksPicture(int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

QByteArray picksEncoded(const QImage& image, const char* format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

/// TIFF-form EXIF data (no "Exif\0\0") holding a user comment with the ASCII character code.
QByteArray picksExifWithComment(const QString& comment)
{
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    ExifMem* mem = exif_mem_new_default();
    ExifEntry* entry = exif_entry_new_mem(mem);
    const QByteArray text = QByteArray("ASCII\0\0\0", 8) + comment.toLatin1();
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, ExifLong(text.size())));
    std::memcpy(entry->data, text.constData(), size_t(text.size()));
    entry->size = unsigned(text.size());
    entry->components = static_cast<unsigned long>(text.size());
    entry->format = EXIF_FORMAT_UNDEFINED;
    entry->tag = EXIF_TAG_USER_COMMENT;
    exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], entry);
    exif_entry_unref(entry);
    exif_mem_unref(mem);
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data, &saved, &length);
    QByteArray out(reinterpret_cast<const char*>(saved), int(length));
    free(saved);
    exif_data_unref(data);
    if (out.startsWith(QByteArray("Exif\0\0", 6))) out.remove(0, 6);
    return out;
}

/// The CRC-32 of a PNG chunk.
quint32 picksCrc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A PNG with an "eXIf" chunk right after its header chunk.
QByteArray picksPngWithComment(const QImage& image, const QString& comment)
{
    QByteArray png = picksEncoded(image, "PNG");
    const QByteArray tiff = picksExifWithComment(comment);
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(tiff.size()), chunk.data());
    const QByteArray typed = QByteArray("eXIf") + tiff;
    chunk += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(picksCrc32(typed), crc.data());
    chunk += crc;
    png.insert(8 + 25, chunk); // signature, then the 25-byte header chunk
    return png;
}

/// A JPEG with an APP1 "Exif" segment right after its start marker.
QByteArray picksJpegWithComment(const QImage& image, const QString& comment)
{
    QByteArray jpeg = picksEncoded(image, "JPEG");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + picksExifWithComment(comment);
    QByteArray segment("\xff\xe1");
    QByteArray length(2, '\0');
    qToBigEndian<quint16>(quint16(payload.size() + 2), length.data());
    segment += length + payload;
    jpeg.insert(2, segment);
    return jpeg;
}

heif_error picksHeifWrite(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

/// A HEIC picture (HEVC through libheif), with an EXIF comment when given one.
QByteArray picksHeic(const QImage& picture, const std::optional<QString>& comment = std::nullopt)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 80);
    heif_image* image = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y) std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width() * 3));
    heif_image_handle* handle = nullptr;
    heif_context_encode_image(context, image, encoder, nullptr, &handle);
    if (comment) {
        const QByteArray tiff = picksExifWithComment(*comment);
        heif_context_add_exif_metadata(context, handle, tiff.constData(), int(tiff.size()));
    }
    QByteArray out;
    heif_writer writer{1, picksHeifWrite};
    heif_context_write(context, &writer, &out);
    heif_image_handle_release(handle);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

} // namespace

TEST(PhotoAttachmentNaming, PicksBecomeInputsWithTheirNameTypeAndKind)
{
    const QImage picture = picksPicture();
    const QByteArray heic = picksHeic(picture);
    ASSERT_FALSE(heic.isEmpty()) << "libheif could not encode HEVC";
    const QByteArray jpeg = picksEncoded(picture, "JPEG");
    const QByteArray png = picksEncoded(picture, "PNG");
    const struct {
        const char* name;
        QByteArray data;
        std::optional<QString> fileName;
        std::optional<QString> expectedName;
        QString mime;
        SessionAttachmentKind kind;
        bool sameBytes;
    } cases[] = {
        {"a HEIC photo", heic, QStringLiteral("IMG_0042.HEIC"), QStringLiteral("IMG_0042.jpg"), "image/jpeg",
         SessionAttachmentKind::photo, false},
        {"a HEIC photo named by a UUID", heic, QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301.heic"), std::nullopt,
         "image/jpeg", SessionAttachmentKind::photo, false},
        {"a HEIC screenshot", picksHeic(picture, QStringLiteral("Screenshot")), QStringLiteral("IMG_0043.heic"),
         QStringLiteral("IMG_0043.jpg"), "image/jpeg", SessionAttachmentKind::screenshot, false},
        {"a marked PNG", picksPngWithComment(picture, "Screenshot"), QStringLiteral("Screenshot 2024-05-01 at 10.00.00.png"),
         QStringLiteral("Screenshot 2024-05-01 at 10.00.00.png"), "image/png", SessionAttachmentKind::screenshot, true},
        {"a comment in lower case with blanks", picksPngWithComment(picture, " screenshot "), QStringLiteral("shot.png"),
         QStringLiteral("shot.png"), "image/png", SessionAttachmentKind::screenshot, true},
        {"a comment that says more", picksPngWithComment(picture, "Screenshot taken"), QStringLiteral("shot.png"),
         QStringLiteral("shot.png"), "image/png", SessionAttachmentKind::photo, true},
        {"a screenshot's name alone", png, QStringLiteral("Screenshot 2024-05-02.png"), QStringLiteral("Screenshot 2024-05-02.png"),
         "image/png", SessionAttachmentKind::photo, true},
        {"a marked JPEG", picksJpegWithComment(picture, "SCREENSHOT"), QStringLiteral("capture.jpg"),
         QStringLiteral("capture.jpg"), "image/jpeg", SessionAttachmentKind::screenshot, true},
        {"a JPEG named .png", jpeg, QStringLiteral("photo.png"), QStringLiteral("photo.jpeg"), "image/jpeg",
         SessionAttachmentKind::photo, true},
        {"a PNG without extension", png, QStringLiteral("picture"), QStringLiteral("picture.png"), "image/png",
         SessionAttachmentKind::photo, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SessionAttachmentInput input = PhotoAttachmentNaming::input(c.data, c.fileName);
        EXPECT_EQ(input.name, c.expectedName);
        EXPECT_EQ(input.mime, c.mime);
        EXPECT_EQ(input.kind, c.kind);
        if (c.sameBytes) {
            EXPECT_EQ(input.data, c.data);
        } else {
            // The conversion is a JPEG of the same picture.
            EXPECT_TRUE(input.data.startsWith("\xff\xd8"));
            EXPECT_EQ(QImage::fromData(input.data).size(), picture.size());
        }
    }
    try {
        PhotoAttachmentNaming::input("no picture here", QStringLiteral("notes.png"));
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "The file “notes.png” could not be read because it is not in the correct format.");
    }
    // A HEIC file whose picture data is cut off fails the same way.
    EXPECT_THROW(PhotoAttachmentNaming::input(heic.left(heic.size() / 2), QStringLiteral("cut.heic")), std::runtime_error);
}

TEST(MacPhotoPicks, AVideoWithinTheLimitGoesThroughItsPickFolderUnchanged)
{
    QTemporaryDir dir;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toUtf8());
    const QString clip = dir.filePath("clip.mp4");
    {
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10 * 1024, 'v'));
    }
    int encodes = 0;
    SessionVideoCompressorSteps steps;
    steps.exporter = [&](const QString&, const QString&, const VideoCancelFlag&) { ++encodes; };
    steps.capped = [&](const QString&, qint64, const QString&, const VideoCancelFlag&) { ++encodes; };
    steps.duration = [](const QString&) { return 1.0; };
    const AttachmentResult result = MacPhotoPicks::resultOf(clip, steps);
    ASSERT_TRUE(std::holds_alternative<SessionAttachmentInput>(result));
    const auto& input = std::get<SessionAttachmentInput>(result);
    EXPECT_EQ(input.name, QStringLiteral("clip.mp4"));
    EXPECT_EQ(input.mime, "video/mp4");
    EXPECT_EQ(input.data.size(), 10 * 1024);
    EXPECT_EQ(encodes, 0);
    EXPECT_TRUE(QDir(AttachmentTempFolders::area(AttachmentTempFolders::pickedVideos)).isEmpty());
    // A video that cannot be read reports its own text.
    const AttachmentResult missing = MacPhotoPicks::resultOf(dir.filePath("gone.mov"), steps);
    ASSERT_TRUE(std::holds_alternative<QString>(missing));
    EXPECT_TRUE(std::get<QString>(missing).startsWith("Could not read gone.mov"));
    qputenv("TMPDIR", oldTemp);
}
