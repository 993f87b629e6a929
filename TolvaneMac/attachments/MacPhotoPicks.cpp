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

AttachmentResult photoPicksVideo(const QString& path, const SessionVideoCompressorSteps& steps,
                                 const VideoCancelFlag& cancel)
{
    QString error;
    const std::optional<PickedVideoFile> copy = PickedVideoFile::importCopy(path, &error);
    if (!copy) return QStringLiteral("Could not read ") + QFileInfo(path).fileName() + QStringLiteral(": ") + error;
    try {
        SessionAttachmentInput input =
            SessionVideoCompressor::input(copy->path(), SessionAttachmentLimits::chatBytes, steps, cancel);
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

QString MacPhotoPicks::cancelledText()
{
    return QStringLiteral("The video was not attached.");
}

AttachmentResult MacPhotoPicks::resultOf(const QString& path, const SessionVideoCompressorSteps& steps,
                                         const VideoCancelFlag& cancel)
{
    try {
        if (PickedVideoFile::isVideo({QMimeDatabase().mimeTypeForFile(path).name()}))
            return photoPicksVideo(path, steps, cancel);
        return photoPicksPhoto(path);
    } catch (const CancelledError&) {
        return cancelledText();
    } catch (...) {
        return SessionVideoCompressor::errorText(std::current_exception());
    }
}

QCoro::Task<AttachmentResult> MacPhotoPicks::load(QString path, VideoReporter reporter, CancellationToken token)
{
    // The worker reads the flag between packets; the token's signal sets it on this thread.
    const VideoCancelFlag cancel = std::make_shared<std::atomic_bool>(token.isCancelled());
    QObject::connect(token.state(), &CancellationState::cancelled, token.state(), [cancel] { cancel->store(true); });
    QFuture<AttachmentResult> working = QtConcurrent::run([path, reporter = std::move(reporter), cancel] {
        return resultOf(path, SessionVideoCompressorSteps::defaults(reporter), cancel);
    });
    co_return co_await std::move(working);
}

} // namespace tolvane
