/*
 * Shows at most one capture sheet at a time, built from the backend's current devices and a newly
 * opened feed.
 */
#include "TolvaneMac/attachments/LinuxCameraPlatform.h"

#include "TolvaneMac/attachments/CameraCaptureSheet.h"

#include <QtWidgets/QWidget>

namespace tolvane {

LinuxCameraPlatform::LinuxCameraPlatform(std::shared_ptr<CameraBackend> backend) : m_backend(std::move(backend)) {}

LinuxCameraPlatform::~LinuxCameraPlatform()
{
    // The window owns the sheet, which could otherwise outlive this object and still call back.
    endCapture();
}

bool LinuxCameraPlatform::hasVideoDevice()
{
    return m_backend && !m_backend->devices().isEmpty();
}

bool LinuxCameraPlatform::beginCapture(QWidget* window, CaptureDone done)
{
    // When false is returned, done is never called.
    if (!m_backend || !window || isCapturing()) return false;
    const QList<CameraDevice> devices = m_backend->devices();
    std::unique_ptr<CameraFeed> feed = devices.isEmpty() ? nullptr : m_backend->open();
    if (!feed) return false;
    auto* sheet = new CameraCaptureSheet(devices, std::move(feed), std::move(done), window);
    m_sheet = sheet;
    sheet->open();
    return true;
}

void LinuxCameraPlatform::endCapture()
{
    if (CameraCaptureSheet* sheet = m_sheet) sheet->dismiss();
    m_sheet.clear();
}

bool LinuxCameraPlatform::isCapturing() const
{
    // An ended sheet lingers until its deferred deletion, so a non-null pointer alone does not
    // mean capturing.
    return m_sheet && m_sheet->isVisible();
}

} // namespace tolvane
