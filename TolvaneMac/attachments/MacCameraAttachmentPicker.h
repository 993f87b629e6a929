#pragma once
// Takes one picture with the camera and answers it as a PNG attachment
// input. Each request is answered exactly once: with an input, with a failure
// text for the owner, or with nothing (cancelled, closed, or the window went
// away). An `open` while a request is in progress is ignored; `cancel` ends
// the request (closing a shown sheet) and answers it with nothing, and a
// permission answer that arrives after that is dropped. Main thread only.

#include "TolvaneMac/attachments/AttachmentResult.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <functional>
#include <optional>

class QWidget;

namespace tolvane {

class MacCameraPlatform;

class MacCameraAttachmentPicker : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<AttachmentResult>)>;
    using KeyWindow = std::function<QWidget*()>;

    static inline const QString noWindowMessage = QStringLiteral("Open a Tolvane window before taking a photo.");
    static inline const QString noCameraMessage =
        QStringLiteral("No camera is available. Connect a camera or choose Photos or Files.");
    static inline const QString accessMessage =
        QStringLiteral("Camera access is not allowed. Enable Tolvane Desktop in System Settings > Privacy & Security > "
                       "Camera, or choose Photos or Files.");
    static inline const QString pickerMessage =
        QStringLiteral("The camera picker could not open. Please try again or choose Photos or Files.");
    static inline const QString unreadableMessage = QStringLiteral("The camera image could not be read. Please try again.");

    /// `keyWindow` empty: the application's active window.
    MacCameraAttachmentPicker(MacCameraPlatform* platform, KeyWindow keyWindow = {}, QObject* parent = nullptr);
    ~MacCameraAttachmentPicker() override;

    void open(Completion completion);
    void cancel();
    bool isBusy() const { return bool(m_completion); }

    /// The answer of a taken picture: a PNG input (no name, "image/png",
    /// kind photo), or the failure text.
    static AttachmentResult pictureResult(const QImage& picture);

private:
    void captureEnded(QUuid request, bool taken, const QImage& picture);
    void finish(std::optional<AttachmentResult> result);

    MacCameraPlatform* m_platform;
    KeyWindow m_keyWindow;
    Completion m_completion;
    std::optional<QUuid> m_requestID;
    QPointer<QWidget> m_sourceWindow;
    bool m_showing = false;
};

} // namespace tolvane
