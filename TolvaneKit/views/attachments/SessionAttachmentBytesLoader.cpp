/*
 * Downloads an attachment's bytes through the API client and decodes bytes into a picture on a
 * worker thread. `load` and `image` are independent coroutines: a caller usually awaits the first
 * and hands its bytes to the second, which makes a request of its own only when the first decode
 * throws. Both take their arguments by value, so a suspended call doesn't depend on the caller's
 * objects, and no state is shared between calls.
 */
#include "TolvaneKit/views/attachments/SessionAttachmentBytesLoader.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/models/attachments/SessionAttachmentExport.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/PlatformError.h"
#include "TolvaneKit/views/attachments/SessionAttachmentImageDecoder.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <variant>

namespace tolvane {

namespace {

/// A decode's picture or its failure (a named type: it lives in a coroutine frame).
using BytesLoaderDecoded = std::variant<QImage, std::exception_ptr>;

// A decode failure comes back as a value, not as an exception, because `image` must await a second
// download after it and C++ allows no co_await inside a catch block.
QFuture<BytesLoaderDecoded> bytesLoaderDecodeAsync(SessionAttachmentBytesLoader::Decode decode, QByteArray bytes)
{
    return QtConcurrent::run([decode = std::move(decode), bytes = std::move(bytes)]() -> BytesLoaderDecoded {
        try {
            return decode(bytes);
        } catch (...) {
            return std::current_exception();
        }
    });
}

} // namespace

QCoro::Task<QByteArray> SessionAttachmentBytesLoader::load(SessionMessageAttachment attachment,
                                                           SessionConversationTarget target, APIClient client,
                                                           CancellationToken token)
{
    // Zero and exactly `chatBytes` pass this test; -1 and `chatBytes` + 1 don't. The exception
    // surfaces when the task is awaited.
    if (attachment.size < 0 || attachment.size > SessionAttachmentLimits::chatBytes)
        throw SessionAttachmentBytesError(SessionAttachmentBytesError::Code::tooLarge);
    QCoro::Task<QByteArray> fetch = client.getData(
        Endpoint::sessionAttachmentPreview(MachineID(target.machine), CLIKind(target.cli), target.id, attachment.attachmentId),
        token);
    QByteArray bytes = co_await std::move(fetch);
    co_return SessionAttachmentExport::checked(std::move(bytes), attachment.size);
}

QCoro::Task<QImage> SessionAttachmentBytesLoader::image(QByteArray bytes, SessionMessageAttachment attachment,
                                                        SessionConversationTarget target, APIClient client, Decode decode,
                                                        CancellationToken token)
{
    // `decode` is copied because the fallback needs it again; the bytes are moved because nothing
    // reads them afterwards.
    BytesLoaderDecoded first = co_await bytesLoaderDecodeAsync(decode, std::move(bytes));
    if (const QImage* picture = std::get_if<QImage>(&first)) co_return *picture;
    Log::failure(QStringLiteral("attachment decode failed, using the server preview: ") +
                 PlatformErrors::userDescription(std::get<std::exception_ptr>(first)));
    // The decode takes no token, so a cancellation during it is noticed here, before another
    // request goes out.
    token.throwIfCancelled();
    QCoro::Task<QByteArray> fetch = client.getData(Endpoint::sessionAttachmentServerPreview(MachineID(target.machine),
                                                                                            CLIKind(target.cli), target.id,
                                                                                            attachment.attachmentId),
                                                   token);
    QByteArray preview = co_await std::move(fetch);
    BytesLoaderDecoded second = co_await bytesLoaderDecodeAsync(decode, std::move(preview));
    // There is no third try: the caller gets the error of the preview's decode, while the first
    // error is only logged.
    if (const auto* failure = std::get_if<std::exception_ptr>(&second)) std::rethrow_exception(*failure);
    co_return std::get<QImage>(second);
}

SessionAttachmentBytesLoader::Decode SessionAttachmentBytesLoader::decoder(int maxPixels)
{
    return [maxPixels](const QByteArray& bytes) { return SessionAttachmentImageDecoder::decode(bytes, maxPixels); };
}

} // namespace tolvane
