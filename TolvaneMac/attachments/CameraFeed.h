#pragma once
// What the capture sheet needs of this computer's cameras: the list of video
// inputs, a live preview of one of them and one still picture.
// `CameraBackend::system()` is Qt Multimedia's (`QMediaDevices`, `QCamera`,
// `QMediaCaptureSession`, `QImageCapture`, `QVideoSink`); tests hand the
// platform a backend of their own. Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>

namespace tolvane {

struct CameraDevice {
    QByteArray id;
    QString description;
    bool isDefault = false;

    bool operator==(const CameraDevice&) const = default;
};

/// One open camera: frames while it runs, a still on request. Every failure
/// (the device refused, the still could not be taken) is one `failed` text.
class CameraFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraFeed() override = default;

    /// Starts the preview of the device `id` (stopping the one shown before).
    virtual void start(const QByteArray& id) = 0;
    virtual void stop() = 0;
    /// Whether a still can be taken now.
    virtual bool readyForStill() const = 0;
    /// Asks for one still: answered by `stillTaken` or `failed`.
    virtual void takeStill() = 0;

Q_SIGNALS:
    void frame(const QImage& frame);
    void readyForStillChanged(bool ready);
    void stillTaken(const QImage& picture);
    void failed(const QString& message);
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    /// The video inputs now connected, the system's default first.
    virtual QList<CameraDevice> devices() = 0;
    virtual std::unique_ptr<CameraFeed> open() = 0;

    /// Qt Multimedia's cameras.
    static std::shared_ptr<CameraBackend> system();
};

namespace CameraDevices {

/// The default device first, the others in the order given.
QList<CameraDevice> defaultFirst(QList<CameraDevice> devices);

} // namespace CameraDevices

} // namespace tolvane
