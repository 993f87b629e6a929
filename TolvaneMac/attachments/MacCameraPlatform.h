#pragma once
// What the camera picker needs of the desktop: whether a video capture
// device exists, whether camera access is granted (asking when it has not
// been asked), and a modal capture sheet with a live preview over a window.
// `LinuxCameraPlatform` (Qt Multimedia) is the build's implementation.

#include <QtGui/QImage>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace tolvane {

class MacCameraPlatform {
public:
    enum class Authorization { notDetermined, authorized, denied, restricted };
    /// How a capture sheet ended: a picture taken (OK), or closed without one.
    using CaptureDone = std::function<void(bool taken, QImage picture)>;

    virtual ~MacCameraPlatform() = default;
    virtual bool hasVideoDevice() = 0;
    virtual Authorization authorization() = 0;
    /// Asks the owner for camera access; true when granted.
    virtual QCoro::Task<bool> requestAccess() = 0;
    /// Shows the capture sheet over `window`; `done` is called once when it
    /// ends by itself. False when no sheet can be shown.
    virtual bool beginCapture(QWidget* window, CaptureDone done) = 0;
    /// Closes a shown sheet without calling its `done`.
    virtual void endCapture() = 0;
    /// Whether a capture sheet is shown.
    virtual bool isCapturing() const = 0;
};

} // namespace tolvane
