#pragma once
// The bytes of an attachment of a sent message, fetched from the home
// server, and the picture they make:
// - `load` refuses a declared size over 25 MiB (or negative) before any
//   request, GETs "/api/home/chat/attachment?machine=…&cli=…&id=…&attachmentId=…"
//   and accepts exactly the declared number of bytes;
// - `image` decodes bytes the caller holds off the main thread and, when
//   they do not decode, falls back once to the server's own preview
//   ("&preview=1"), decoded the same way.
// Failures are thrown: SessionAttachmentBytesError (sizes), the client's
// APIError, or the decoder's error.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/chat/SessionMessageAttachment.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane::SessionAttachmentBytesLoader {

/// Bytes to a picture; throws when they make none. Called on a worker thread.
using Decode = std::function<QImage(const QByteArray&)>;

QCoro::Task<QByteArray> load(SessionMessageAttachment attachment, SessionConversationTarget target, APIClient client,
                             CancellationToken token = CancellationToken::none());
QCoro::Task<QImage> image(QByteArray bytes, SessionMessageAttachment attachment, SessionConversationTarget target,
                          APIClient client, Decode decode, CancellationToken token = CancellationToken::none());
/// `SessionAttachmentImageDecoder::decode` bounded by `maxPixels`.
Decode decoder(int maxPixels);

} // namespace tolvane::SessionAttachmentBytesLoader
