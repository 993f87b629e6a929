#pragma once
// The camera of this computer: the video inputs of a `CameraBackend` (Qt
// Multimedia's unless told otherwise) and the capture sheet over them. Linux
// has no camera permission to ask for: a device that refuses to open says so
// inside the sheet. With no video input there is no sheet, and the picker
// answers with its no-camera message.

#include "TolvaneMac/attachments/CameraCaptureSheet.h"
#include "TolvaneMac/attachments/CameraFeed.h"
#include "TolvaneMac/attachments/MacCameraPlatform.h"

#include <QtCore/QPointer>

namespace tolvane {

class LinuxCameraPlatform final : public MacCameraPlatform {
public:
    explicit LinuxCameraPlatform(std::shared_ptr<CameraBackend> backend = CameraBackend::system());
    ~LinuxCameraPlatform() override;

    bool hasVideoDevice() override;
    Authorization authorization() override { return Authorization::authorized; }
    QCoro::Task<bool> requestAccess() override { co_return true; }
    bool beginCapture(QWidget* window, CaptureDone done) override;
    void endCapture() override;
    bool isCapturing() const override;

    /// The shown sheet, if any.
    CameraCaptureSheet* sheet() const { return m_sheet; }

private:
    std::shared_ptr<CameraBackend> m_backend;
    QPointer<CameraCaptureSheet> m_sheet;
};

} // namespace tolvane
