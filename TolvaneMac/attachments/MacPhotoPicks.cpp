#include "TolvaneMac/attachments/MacPhotoPicks.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/models/attachments/PhotoAttachmentNaming.h"
#include "TolvaneKit/models/attachments/PickedVideoFile.h"
#include "TolvaneKit/stores/attachments/SessionVideoCompressor.h"
#include "TolvaneMac/attachments/PhotoFileFormats.h"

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

QString photoPicksNotReadable(const QString& name)
{
    return QStringLiteral("The file “") + name + QStringLiteral("” could not be read because it is not in the correct format.");
}

QString photoPicksErrorText(const std::exception& e)
{
    if (const auto* input = dynamic_cast<const SessionAttachmentInputError*>(&e)) return input->errorDescription();
    if (const auto* video = dynamic_cast<const SessionVideoCompressionError*>(&e)) return video->errorDescription();
    if (const auto* file = dynamic_cast<const SessionAttachmentFileError*>(&e)) return file->errorDescription();
    return QString::fromStdString(e.what());
}

AttachmentResult photoPicksPhoto(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (QFileInfo(path).size() > SessionAttachmentLimits::chatBytes)
        throw SessionAttachmentInputError(SessionAttachmentInputError::Case::tooLarge); // not read: too large either way
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Could not read ") + name + QStringLiteral(": ") + file.errorString();
    return PhotoAttachmentNaming::input(file.readAll(), name);
}

AttachmentResult photoPicksVideo(const QString& path, const SessionVideoCompressorSteps& steps)
{
    QString error;
    const std::optional<PickedVideoFile> copy = PickedVideoFile::importCopy(path, &error);
    if (!copy) return QStringLiteral("Could not read ") + QFileInfo(path).fileName() + QStringLiteral(": ") + error;
    try {
        SessionAttachmentInput input = SessionVideoCompressor::input(copy->path(), SessionAttachmentLimits::chatBytes, steps);
        copy->remove();
        return input;
    } catch (...) {
        copy->remove();
        throw;
    }
}

} // namespace

SessionAttachmentInput PhotoAttachmentNaming::input(const QByteArray& data, const std::optional<QString>& fileName)
{
    const QString shownName = fileName && !fileName->isEmpty() ? *fileName : QStringLiteral("photo");
    const bool screenshot = isScreenshotComment(PhotoFileFormats::exifUserComment(data));
    const SessionAttachmentKind kind = screenshot ? SessionAttachmentKind::screenshot : SessionAttachmentKind::photo;
    if (PhotoFileFormats::isHeif(data)) {
        const QByteArray jpeg = PhotoFileFormats::jpegData(PhotoFileFormats::decodeHeif(data), jpegQuality);
        if (jpeg.isEmpty()) throw std::runtime_error(photoPicksNotReadable(shownName).toStdString());
        return SessionAttachmentInput::make(jpeg, convertedJpegName(fileName), QStringLiteral("image/jpeg"), kind);
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) throw std::runtime_error(photoPicksNotReadable(shownName).toStdString());
    QString mime = QMimeDatabase().mimeTypeForData(data).name();
    if (!mime.startsWith(QLatin1String("image/"))) mime = QStringLiteral("application/octet-stream");
    return SessionAttachmentInput::make(data, originalName(fileName, mime), mime, kind);
}

QString MacPhotoPicks::dialogFilter()
{
    return QStringLiteral("Images and videos (*.png *.jpg *.jpeg *.gif *.webp *.heic *.heif *.bmp *.tif *.tiff *.mp4 *.mov "
                          "*.m4v *.webm *.mkv *.avi)");
}

AttachmentResult MacPhotoPicks::resultOf(const QString& path, const SessionVideoCompressorSteps& steps)
{
    try {
        if (PickedVideoFile::isVideo({QMimeDatabase().mimeTypeForFile(path).name()})) return photoPicksVideo(path, steps);
        return photoPicksPhoto(path);
    } catch (const CancelledError&) {
        return QStringLiteral("The video was not attached.");
    } catch (const std::exception& e) {
        return photoPicksErrorText(e);
    }
}

QCoro::Task<AttachmentResult> MacPhotoPicks::load(QString path, VideoReporter reporter)
{
    QFuture<AttachmentResult> working = QtConcurrent::run([path, reporter = std::move(reporter)] {
        return resultOf(path, SessionVideoCompressorSteps::defaults(reporter));
    });
    co_return co_await std::move(working);
}

} // namespace tolvane
