#include "TolvaneMac/attachments/PhotoFileFormats.h"

#include "TolvaneKit/core/LibrarySymbols.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>
#include <QtGui/QImageWriter>

#include <libexif/exif-data.h>
#include <libheif/heif.h>

#include <memory>
#include <type_traits>

namespace tolvane {

namespace {

const QByteArray exifHeader("Exif\0\0", 6);

/// libheif, opened the first time a picture is checked, so that it and the
/// codec libraries it pulls in (x265, libde265, dav1d, aom) stay out of the
/// process's start. Only its header is compiled in; every function used is
/// resolved here, and a missing library or function leaves `ok` false.
struct HeifFunctions {
    bool ok = false;
    decltype(&heif_check_filetype) checkFiletype = nullptr;
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryHandle = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_image_handle_get_list_of_metadata_block_IDs) metadataIDs = nullptr;
    decltype(&heif_image_handle_get_metadata_size) metadataSize = nullptr;
    decltype(&heif_image_handle_get_metadata) metadata = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
};

const HeifFunctions& heif()
{
    static const HeifFunctions functions = [] {
        HeifFunctions f;
        // By its soname, from the system's library folders, as the linker would have.
        QLibrary library(QStringLiteral("heif"), 1);
        if (!library.load()) return f;
        const auto resolve = [&library](auto& slot, const char* name) {
            return LibrarySymbols::resolve(library, slot, name);
        };
        f.ok = resolve(f.checkFiletype, "heif_check_filetype") && resolve(f.contextAlloc, "heif_context_alloc")
               && resolve(f.contextFree, "heif_context_free")
               && resolve(f.readFromMemory, "heif_context_read_from_memory_without_copy")
               && resolve(f.primaryHandle, "heif_context_get_primary_image_handle")
               && resolve(f.handleRelease, "heif_image_handle_release")
               && resolve(f.metadataIDs, "heif_image_handle_get_list_of_metadata_block_IDs")
               && resolve(f.metadataSize, "heif_image_handle_get_metadata_size")
               && resolve(f.metadata, "heif_image_handle_get_metadata") && resolve(f.decodeImage, "heif_decode_image")
               && resolve(f.imageRelease, "heif_image_release")
               && resolve(f.planeReadonly, "heif_image_get_plane_readonly")
               && resolve(f.imageWidth, "heif_image_get_width") && resolve(f.imageHeight, "heif_image_get_height");
        // The library stays loaded for the process's life (QLibrary does not unload on destruction).
        return f;
    }();
    return functions;
}

struct HeifContextFree {
    void operator()(heif_context* c) const { heif().contextFree(c); }
};
struct HeifHandleFree {
    void operator()(heif_image_handle* h) const { heif().handleRelease(h); }
};
struct HeifImageFree {
    void operator()(heif_image* i) const { heif().imageRelease(i); }
};
using HeifContext = std::unique_ptr<heif_context, HeifContextFree>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifHandleFree>;
using HeifImage = std::unique_ptr<heif_image, HeifImageFree>;

/// The primary image handle of HEIF bytes (the context must outlive it).
HeifHandle heifPrimary(const QByteArray& bytes, HeifContext& context)
{
    const HeifFunctions& h = heif();
    if (!h.ok) return nullptr;
    context.reset(h.contextAlloc());
    if (!context) return nullptr;
    if (h.readFromMemory(context.get(), bytes.constData(), size_t(bytes.size()), nullptr).code != heif_error_Ok)
        return nullptr;
    heif_image_handle* handle = nullptr;
    if (h.primaryHandle(context.get(), &handle).code != heif_error_Ok) return nullptr;
    return HeifHandle(handle);
}

/// The "eXIf" chunk of a PNG, when there is one.
std::optional<QByteArray> pngExif(const QByteArray& bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature)) return std::nullopt;
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (qint64(length) > bytes.size() - at - 12) return std::nullopt;
        if (type == "eXIf") return exifHeader + bytes.mid(at + 8, length);
        if (type == "IDAT" || type == "IEND") return std::nullopt; // eXIf comes before the picture data
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

std::optional<QByteArray> heifExif(const QByteArray& bytes)
{
    HeifContext context;
    const HeifHandle handle = heifPrimary(bytes, context);
    if (!handle) return std::nullopt;
    heif_item_id id = 0;
    const HeifFunctions& h = heif();
    if (h.metadataIDs(handle.get(), "Exif", &id, 1) < 1) return std::nullopt;
    const size_t size = h.metadataSize(handle.get(), id);
    if (size < 4) return std::nullopt;
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (h.metadata(handle.get(), id, block.data()).code != heif_error_Ok) return std::nullopt;
    // The block starts with the offset of the TIFF header after its own four bytes.
    const quint32 offset = qFromBigEndian<quint32>(block.constData());
    if (qint64(offset) > qint64(size) - 4) return std::nullopt;
    QByteArray tiff = block.mid(4 + qsizetype(offset));
    if (tiff.startsWith(exifHeader)) return tiff;
    return exifHeader + tiff;
}

/// The user comment's text after its eight-byte character code.
QString userCommentText(const ExifEntry* entry, ExifByteOrder order)
{
    const QByteArray raw(reinterpret_cast<const char*>(entry->data), int(entry->size));
    const QByteArray code = raw.left(8);
    QByteArray text = raw.mid(8);
    if (raw.size() < 8) text = raw;
    QString out;
    if (code.startsWith("UNICODE")) {
        const qsizetype units = text.size() / 2;
        QList<char16_t> utf16(units);
        for (qsizetype i = 0; i < units; ++i)
            utf16[i] = order == EXIF_BYTE_ORDER_MOTOROLA ? qFromBigEndian<quint16>(text.constData() + 2 * i)
                                                         : qFromLittleEndian<quint16>(text.constData() + 2 * i);
        out = QString(reinterpret_cast<const QChar*>(utf16.constData()), units);
    } else if (code.startsWith("ASCII")) {
        out = QString::fromLatin1(text);
    } else {
        out = QString::fromUtf8(text);
    }
    while (out.endsWith(QChar(0))) out.chop(1);
    return out;
}

} // namespace

bool PhotoFileFormats::isHeif(const QByteArray& bytes)
{
    if (bytes.size() < 12) return false;
    const HeifFunctions& h = heif();
    if (!h.ok) return false;
    const heif_filetype_result type =
        h.checkFiletype(reinterpret_cast<const uint8_t*>(bytes.constData()), int(std::min<qsizetype>(bytes.size(), 64)));
    return type == heif_filetype_yes_supported || type == heif_filetype_maybe;
}

QImage PhotoFileFormats::decodeHeif(const QByteArray& bytes)
{
    HeifContext context;
    const HeifHandle handle = heifPrimary(bytes, context);
    if (!handle) return {};
    const HeifFunctions& h = heif();
    heif_image* raw = nullptr;
    if (h.decodeImage(handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code != heif_error_Ok)
        return {};
    const HeifImage decoded(raw);
    int stride = 0;
    const uint8_t* pixels = h.planeReadonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = h.imageWidth(decoded.get(), heif_channel_interleaved);
    const int height = h.imageHeight(decoded.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0) return {};
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
}

std::optional<QByteArray> PhotoFileFormats::exifBlock(const QByteArray& bytes)
{
    if (bytes.startsWith("\xff\xd8")) {
        // JPEG: the APP1 segment that holds "Exif\0\0".
        qsizetype at = 2;
        while (at + 4 <= bytes.size() && uchar(bytes[at]) == 0xff) {
            const uchar marker = uchar(bytes[at + 1]);
            const quint16 length = qFromBigEndian<quint16>(bytes.constData() + at + 2);
            if (marker == 0xda || length < 2) break; // the picture data starts
            if (marker == 0xe1 && bytes.mid(at + 4, 6) == exifHeader) return bytes.mid(at + 4, length - 2);
            at += 2 + length;
        }
        return std::nullopt;
    }
    if (const std::optional<QByteArray> png = pngExif(bytes)) return png;
    if (isHeif(bytes)) return heifExif(bytes);
    return std::nullopt;
}

std::optional<QString> PhotoFileFormats::exifUserComment(const QByteArray& bytes)
{
    const std::optional<QByteArray> block = exifBlock(bytes);
    if (!block) return std::nullopt;
    ExifData* data = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(block->constData()),
                                             unsigned(block->size()));
    if (!data) return std::nullopt;
    std::optional<QString> comment;
    if (ExifEntry* entry = exif_data_get_entry(data, EXIF_TAG_USER_COMMENT); entry && entry->data)
        comment = userCommentText(entry, exif_data_get_byte_order(data));
    exif_data_unref(data);
    return comment;
}

QByteArray PhotoFileFormats::jpegData(const QImage& image, int quality)
{
    if (image.isNull()) return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image)) return {};
    return out;
}

} // namespace tolvane
