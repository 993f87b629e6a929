/*
 * Checks an attachment, sends it as one POST and accepts the answer only if the receipt describes
 * the same upload. Control runs from validation through building the request, sending and
 * recording to the status check and the receipt check. Transport failures, error statuses and
 * unusable receipts leave as exceptions, so a returned attachment has passed all the checks.
 * Telemetry is recorded before the outcome is judged, so refused uploads are counted too.
 */
#include "TolvaneKit/networking/SessionAttachmentUpload.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/RequestTelemetrySpan.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/SessionAttachmentLimits.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/telemetry/TelemetryClient.h"

#include <algorithm>

namespace tolvane {

SessionAttachmentInputError::SessionAttachmentInputError(Case kind)
    : std::runtime_error(kind == Case::empty ? "The selected attachment is empty."
                                             : "Attachments must be 25 MB or smaller.")
    , m_case(kind)
{
}

QString SessionAttachmentInputError::errorDescription() const { return QString::fromUtf8(what()); }

SessionAttachmentInput SessionAttachmentInput::make(QByteArray data, std::optional<QString> name, QString mime,
                                                    std::optional<SessionAttachmentKind> kind)
{
    if (data.isEmpty()) throw SessionAttachmentInputError(SessionAttachmentInputError::Case::empty);
    if (data.size() > SessionAttachmentLimits::chatBytes)
        throw SessionAttachmentInputError(SessionAttachmentInputError::Case::tooLarge);
    SessionAttachmentInput input;
    input.data = std::move(data);
    // An empty name leaves the field unset, so later code has one form of "no name" to handle.
    if (name && !name->isEmpty()) input.name = std::move(name);
    input.mime = mime.isEmpty() ? QStringLiteral("application/octet-stream") : std::move(mime);
    input.kind = kind;
    return input;
}

// `ok` and `attachment` must be present, while `reference` may be missing. The upload turns a
// JsonError from here into a decoding error.
SessionAttachmentResponse SessionAttachmentResponse::fromJson(const QJsonValue& value, const QString& path)
{
    json::ObjectReader r(value, path);
    SessionAttachmentResponse response;
    response.ok = r.required<bool>(QStringLiteral("ok"));
    response.attachment = r.required<SessionAttachment>(QStringLiteral("attachment"));
    response.reference = r.optional<QString>(QStringLiteral("reference"));
    return response;
}

namespace {
const QString receiptMismatch = QStringLiteral("The upload receipt did not match this session and file.");
}

QCoro::Task<SessionAttachment> APIClient::uploadSessionAttachment(SessionConversationTarget target,
                                                                  SessionAttachmentInput input,
                                                                  std::function<void(double)> progress,
                                                                  CancellationToken token) const
{
    // Copied before the first co_await, because the client behind `this` may be gone when the
    // coroutine resumes. The copy lives in the coroutine's frame.
    const APIClient self = *this;
    const SessionConversationTarget to = target;
    const QByteArray data = input.data;
    const QString mime = input.mime;
    // Validation first: nothing is sent for bytes that cannot be uploaded.
    (void)SessionAttachmentInput::make(data, input.name, mime, input.kind);

    const Endpoint route = Endpoint::sessionAttachment(MachineID(to.machine), CLIKind(to.cli), to.id, input.name,
                                                       mime, input.kind);
    auto build = self.authorizedRequest(route, QStringLiteral("POST"));
    // Awaited outside the try block below, so a failure to build the request reaches the caller
    // unchanged and leaves no telemetry record.
    URLRequest request = co_await std::move(build);
    request.method = "POST";
    request.setHeader("Content-Type", mime.isEmpty() ? QByteArray("application/octet-stream") : mime.toUtf8());
    request.setHeader("Content-Length", QByteArray::number(data.size()));
    request.body = data;

    URLTaskOptions options;
    if (progress) {
        // Reports a fraction: 50 of 200 bytes gives 0.25. An unknown or zero total is skipped,
        // which also avoids a division by zero, and the clamp keeps the value within 0 to 1.
        options.uploadProgress = [progress](qint64 sent, qint64 total) {
            if (total <= 0) return;
            progress(std::clamp(double(sent) / double(total), 0.0, 1.0));
        };
    }
    // Start marks are taken after the request is built, so the time spent on authorization is not
    // counted as part of the upload.
    InteractionRecorder::shared().requestStarted();
    const RequestTelemetrySpan span(self, request.url.path(), QStringLiteral("POST"));
    auto recordWith = [&span](int status) { span.record(status, std::nullopt); };

    URLSessionResponse reply;
    std::exception_ptr failure;
    try {
        URLSession* const session = self.session();
        // Thrown inside the try so that a client without a session takes the same path as a
        // network failure: recorded with status 0, then converted to an APIError.
        if (!session) throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
        auto send = session->data(request, token, options);
        reply = co_await std::move(send);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        recordWith(0);
        throw APIError::from(failure);
    }
    const int status = reply.head.statusCode;
    // Recorded before the status is judged. This and the record of status 0 above exclude each
    // other, so an upload that gets this far is recorded once.
    recordWith(status);
    // Status 0 is not refused here; such an answer must still pass the receipt checks below.
    if (status != 0 && (status < 200 || status > 299)) {
        const QString body = APIError::errorBodyText(reply.data);
        // A 413 without an error text of the server's own becomes the error that carries the
        // actual and the allowed size. When the server did explain itself, its body is kept in the
        // general HTTP error.
        if (status == 413 && !APIError::serverError(body))
            throw SessionAttachmentTooBigError(data.size(), SessionAttachmentLimits::chatBytes);
        throw APIError::httpStatus(status, body);
    }
    const QString what = QStringLiteral("session attachment");
    SessionAttachmentResponse receipt;
    try {
        receipt = SessionAttachmentResponse::fromJson(json::parse(reply.data));
    } catch (const JsonError& e) {
        throw APIError::decoding(what, e.text());
    }
    SessionAttachment attachment = receipt.attachment;
    // The reference may come inside the attachment or beside it in the receipt; the inner one wins
    // when both are there.
    if (!attachment.reference) attachment.reference = receipt.reference;
    // A success status is not enough: the receipt must name the same machine, CLI, session and
    // byte count. If 1000 bytes were sent and it says 999, the upload fails as a decoding error.
    if (!receipt.ok || attachment.machine != to.machine || attachment.cli != to.cli || attachment.id != to.id
        || attachment.size != qint64(data.size()))
        throw APIError::decoding(what, receiptMismatch);
    co_return attachment;
}

} // namespace tolvane
