#include "TolvaneMac/attachments/MacPhotoPicks.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtGui/QImageReader>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace tolvane {

namespace {
constexpr qint64 photoPicksLimit = 26214400;

QString photoPicksNotReadable(const QString& name)
{
    return QStringLiteral("The file “") + name + QStringLiteral("” could not be read because it is not in the correct format.");
}

} // namespace

namespace MacPhotoPicksDetail {
/// What the worker thread read of one file (a named type: it lives in a coroutine frame).
struct PhotoPicksRead {
    QByteArray data;
    std::optional<QString> error;
    qint64 size = 0;
};
} // namespace MacPhotoPicksDetail
using MacPhotoPicksDetail::PhotoPicksRead;

SessionAttachmentInput PhotoAttachmentNaming::input(const QByteArray& data, const std::optional<QString>& fileName)
{
    const QString name = fileName.value_or(QString());
    const QString suffix = QFileInfo(name).suffix().toLower();
    const bool heif = suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
    QString mime;
    if (heif) {
        mime = suffix == QLatin1String("heic") ? QStringLiteral("image/heic") : QStringLiteral("image/heif");
    } else {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!reader.canRead()) throw std::runtime_error(photoPicksNotReadable(name.isEmpty() ? QStringLiteral("photo") : name).toStdString());
        mime = QMimeDatabase().mimeTypeForData(data).name();
        if (!mime.startsWith(QLatin1String("image/"))) mime = QStringLiteral("application/octet-stream");
    }
    const bool screenshot = name.startsWith(QLatin1String("Screenshot"), Qt::CaseInsensitive) ||
                            name.startsWith(QLatin1String("Screen Shot"), Qt::CaseInsensitive);
    return SessionAttachmentInput::make(data, fileName, mime,
                                        screenshot ? SessionAttachmentKind::screenshot : SessionAttachmentKind::photo);
}

bool PickedVideoFile::isVideo(const QString& mimeType)
{
    return mimeType.startsWith(QLatin1String("video/"));
}

QString MacPhotoPicks::dialogFilter()
{
    return QStringLiteral("Images and videos (*.png *.jpg *.jpeg *.gif *.webp *.heic *.heif *.bmp *.tif *.tiff *.mp4 *.mov "
                          "*.m4v *.webm *.mkv *.avi)");
}

AttachmentResult MacPhotoPicks::resultOf(const QString& path, const QByteArray& data, const std::optional<QString>& readError,
                                         qint64 size)
{
    const QString name = QFileInfo(path).fileName();
    if (readError) return *readError;
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    try {
        if (PickedVideoFile::isVideo(mime)) {
            if (size > photoPicksLimit)
                return QStringLiteral("“") + name +
                       QStringLiteral("” is larger than 25 MB, and videos cannot be made smaller on this computer yet.");
            return SessionAttachmentInput::make(data, name, mime, std::nullopt);
        }
        if (size > photoPicksLimit) throw SessionAttachmentInputError(SessionAttachmentInputError::Case::tooLarge);
        return PhotoAttachmentNaming::input(data, name);
    } catch (const SessionAttachmentInputError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
}

QCoro::Task<AttachmentResult> MacPhotoPicks::load(QString path)
{
    QFuture<PhotoPicksRead> reading = QtConcurrent::run([path] {
        PhotoPicksRead read;
        QFile file(path);
        read.size = QFileInfo(path).size();
        if (read.size > photoPicksLimit) return read; // not read: too large either way
        if (!file.open(QIODevice::ReadOnly)) {
            read.error = QStringLiteral("Could not read ") + QFileInfo(path).fileName() + QStringLiteral(": ") + file.errorString();
            return read;
        }
        read.data = file.readAll();
        return read;
    });
    const PhotoPicksRead read = co_await std::move(reading);
    co_return resultOf(path, read.data, read.error, read.size);
}

} // namespace tolvane
