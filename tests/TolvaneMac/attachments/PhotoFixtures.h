/*
 * Builds picture bytes in memory, so the tests need no sample files. A plain image is encoded by
 * Qt or libheif, and the variants with a comment add an EXIF block where their container keeps it:
 * a chunk in PNG, a segment in JPEG, metadata on the image in HEIC. One TIFF-form block serves all
 * three, and each wrapper adds its own framing.
 */
#pragma once
// Made-up picture files for the picking tests: a plain picture, PNG and JPEG
// files carrying an EXIF user comment, and HEIC pictures encoded with libheif.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtEndian>
#include <QtGui/QImage>

#include <libexif/exif-data.h>
#include <libheif/heif.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace tolvane::test {

inline QImage picksPicture(int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// The buffer writes straight into the returned array. A format Qt has no writer for gives an empty
// array, not an error.
inline QByteArray picksEncoded(const QImage& image, const char* format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

/// TIFF-form EXIF data (no "Exif\0\0") holding a user comment with the ASCII character code.
inline QByteArray picksExifWithComment(const QString& comment)
{
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    ExifMem* mem = exif_mem_new_default();
    ExifEntry* entry = exif_entry_new_mem(mem);
    // The comment's first 8 bytes name its character code: "ASCII" and three zeros, kept by the
    // explicit length. "Screenshot" thus gives 8 + 10 = 18 bytes.
    const QByteArray text = QByteArray("ASCII\0\0\0", 8) + comment.toLatin1();
    // Taken from the entry's own allocator, because the entry frees its data through it.
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, ExifLong(text.size())));
    std::memcpy(entry->data, text.constData(), size_t(text.size()));
    entry->size = unsigned(text.size());
    // The undefined format counts single bytes, so components and size are equal.
    entry->components = static_cast<unsigned long>(text.size());
    entry->format = EXIF_FORMAT_UNDEFINED;
    entry->tag = EXIF_TAG_USER_COMMENT;
    // The directory takes its own reference, so the two unrefs below drop only the local ones.
    exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], entry);
    exif_entry_unref(entry);
    exif_mem_unref(mem);
    unsigned char* saved = nullptr;
    unsigned int length = 0;
    exif_data_save_data(data, &saved, &length);
    QByteArray out(reinterpret_cast<const char*>(saved), int(length));
    free(saved);
    exif_data_unref(data);
    // JPEG alone needs this 6-byte prefix and adds it again itself; in a PNG chunk the TIFF header
    // must come first.
    if (out.startsWith(QByteArray("Exif\0\0", 6))) out.remove(0, 6);
    return out;
}

/// The CRC-32 of a PNG chunk.
inline quint32 picksCrc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        // Without the cast a negative char would be sign-extended and flip the upper 24 bits too.
        crc ^= quint8(c);
        // 0u - 1u wraps to all ones, so the polynomial is mixed in just when the low bit was set;
        // otherwise the mask is 0.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/// A PNG with an "eXIf" chunk right after its header chunk.
inline QByteArray picksPngWithComment(const QImage& image, const QString& comment)
{
    QByteArray png = picksEncoded(image, "PNG");
    const QByteArray tiff = picksExifWithComment(comment);
    QByteArray chunk(4, '\0');
    // The length counts the data alone, while the checksum covers type and data, hence the
    // separate typed array.
    qToBigEndian<quint32>(quint32(tiff.size()), chunk.data());
    const QByteArray typed = QByteArray("eXIf") + tiff;
    chunk += typed;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(picksCrc32(typed), crc.data());
    chunk += crc;
    // The header chunk is 4 length, 4 type, 13 data and 4 checksum bytes, so the new chunk lands
    // at offset 33.
    png.insert(8 + 25, chunk); // signature, then the 25-byte header chunk
    return png;
}

/// A JPEG with an APP1 "Exif" segment right after its start marker.
inline QByteArray picksJpegWithComment(const QImage& image, const QString& comment)
{
    QByteArray jpeg = picksEncoded(image, "JPEG");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + picksExifWithComment(comment);
    QByteArray segment("\xff\xe1");
    QByteArray length(2, '\0');
    // Counts its own two bytes but not the marker, so 16 bits allow a payload of at most 65,533
    // bytes.
    qToBigEndian<quint16>(quint16(payload.size() + 2), length.data());
    segment += length + payload;
    jpeg.insert(2, segment);
    return jpeg;
}

// Appends, so output handed over in several pieces still ends up whole in the array behind
// userdata.
inline heif_error picksHeifWrite(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

/// A HEIC picture (HEVC through libheif), with an EXIF comment when given one.
inline QByteArray picksHeic(const QImage& picture, const std::optional<QString>& comment = std::nullopt)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // Without an HEVC encoder the result is empty, which callers have to check.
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
    // Copied row by row, since either side may pad its lines: a 64-pixel row holds 192 bytes, but
    // the stride can be larger.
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


} // namespace tolvane::test
