#include "TolvaneMac/attachments/MacCameraAttachmentPicker.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneMac/attachments/MacCameraPlatform.h"

#include <QtCore/QBuffer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace tolvane {

MacCameraAttachmentPicker::MacCameraAttachmentPicker(MacCameraPlatform* platform, KeyWindow keyWindow, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_keyWindow(std::move(keyWindow))
{
}

MacCameraAttachmentPicker::~MacCameraAttachmentPicker()
{
    // Nobody is left to answer: a shown sheet closes, the completion is dropped.
    m_requestID.reset();
    if (m_showing && m_platform) m_platform->endCapture();
}

AttachmentResult MacCameraAttachmentPicker::pictureResult(const QImage& picture)
{
    if (picture.isNull()) return unreadableMessage;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG") || png.isEmpty()) return unreadableMessage;
    try {
        return SessionAttachmentInput::make(png, std::nullopt, QStringLiteral("image/png"), SessionAttachmentKind::photo);
    } catch (const SessionAttachmentInputError& e) {
        return e.errorDescription();
    }
}

void MacCameraAttachmentPicker::open(Completion completion)
{
    if (m_completion) return;
    m_completion = std::move(completion);
    QWidget* window = m_keyWindow ? m_keyWindow() : QApplication::activeWindow();
    if (!window) {
        finish(AttachmentResult(noWindowMessage));
        return;
    }
    m_sourceWindow = window;
    const QUuid request = QUuid::createUuid();
    m_requestID = request;
    QPointer<MacCameraAttachmentPicker> self(this);
    MacCameraPlatform* platform = m_platform;
    QPointer<QWidget> weakWindow(window);
    OwnedTask::start(this, QStringLiteral("camera capture"), [self, platform, request, weakWindow](CancellationToken) -> QCoro::Task<void> {
        if (!platform || !platform->hasVideoDevice()) {
            if (self && self->m_requestID == request) self->finish(AttachmentResult(noCameraMessage));
            co_return;
        }
        bool authorised = false;
        const MacCameraPlatform::Authorization status = platform->authorization();
        if (status == MacCameraPlatform::Authorization::notDetermined) {
            auto asking = platform->requestAccess();
            authorised = co_await std::move(asking);
        } else {
            authorised = status == MacCameraPlatform::Authorization::authorized;
        }
        // Cancelled or replaced while the owner was asked: not a word.
        if (!self || self->m_requestID != request) co_return;
        if (!authorised) {
            self->finish(AttachmentResult(accessMessage));
            co_return;
        }
        if (!weakWindow || !weakWindow->isVisible()) {
            self->finish(std::nullopt);
            co_return;
        }
        QPointer<MacCameraAttachmentPicker> picker = self;
        const bool shown = platform->beginCapture(weakWindow, [picker, request](bool taken, QImage picture) {
            if (picker) picker->captureEnded(request, taken, picture);
        });
        if (!shown) {
            self->finish(AttachmentResult(pickerMessage));
            co_return;
        }
        self->m_showing = true;
    });
}

void MacCameraAttachmentPicker::captureEnded(QUuid request, bool taken, const QImage& picture)
{
    if (m_requestID != request) return;
    m_showing = false;
    if (!taken) {
        finish(std::nullopt);
        return;
    }
    finish(pictureResult(picture));
}

void MacCameraAttachmentPicker::cancel()
{
    m_requestID.reset();
    if (m_showing && m_platform && m_sourceWindow && m_platform->isCapturing()) m_platform->endCapture();
    m_showing = false;
    finish(std::nullopt);
}

void MacCameraAttachmentPicker::finish(std::optional<AttachmentResult> result)
{
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    m_requestID.reset();
    m_showing = false;
    m_sourceWindow.clear();
    if (completion) completion(std::move(result));
}

} // namespace tolvane
