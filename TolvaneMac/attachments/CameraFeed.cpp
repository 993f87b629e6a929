/*
 * Implements the camera interfaces on Qt Multimedia. The backend lists the video inputs and opens
 * a feed, which stays idle until start() names a device. A feed keeps one capture session with its
 * preview sink and still capture for its whole life, and start() and stop() swap the camera
 * attached to it. Results and errors come back as CameraFeed signals, some of them from inside the
 * call that caused them.
 */
#include "TolvaneMac/attachments/CameraFeed.h"

#include <QtMultimedia/QCamera>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QImageCapture>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

#include <algorithm>

namespace tolvane {

QList<CameraDevice> CameraDevices::defaultFirst(QList<CameraDevice> devices)
{
    // The partition is stable: A, B (default), C becomes B, A, C, and a list without a default
    // keeps its order.
    std::stable_partition(devices.begin(), devices.end(), [](const CameraDevice& d) { return d.isDefault; });
    return devices;
}

namespace {

/// A camera of Qt Multimedia: the session feeds a video sink (the preview)
/// and an image capture (the still).
class SystemCameraFeed final : public CameraFeed {
public:
    SystemCameraFeed()
    {
        m_session.setImageCapture(&m_capture);
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // One conversion per shown frame; a frame that cannot be mapped is skipped.
            const QImage image = frame.toImage();
            if (!image.isNull()) Q_EMIT this->frame(image);
        });
        connect(&m_capture, &QImageCapture::readyForCaptureChanged, this, &CameraFeed::readyForStillChanged);
        connect(&m_capture, &QImageCapture::imageCaptured, this,
                [this](int, const QImage& picture) { Q_EMIT stillTaken(picture); });
        connect(&m_capture, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString& message) { Q_EMIT failed(message); });
    }
    ~SystemCameraFeed() override { stop(); }

    void start(const QByteArray& id) override
    {
        // Stopping comes first, so a failed lookup below also leaves no earlier camera running.
        stop();
        // Listed afresh, because the device may have been unplugged since the caller got its id.
        const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
        const auto found = std::find_if(inputs.begin(), inputs.end(), [&](const QCameraDevice& d) { return d.id() == id; });
        if (found == inputs.end()) {
            Q_EMIT failed(QStringLiteral("This camera is no longer connected."));
            return;
        }
        m_camera = std::make_unique<QCamera>(*found);
        // Connected before start(), so an error raised while starting is reported too.
        connect(m_camera.get(), &QCamera::errorOccurred, this,
                [this](QCamera::Error, const QString& message) { Q_EMIT failed(message); });
        m_session.setCamera(m_camera.get());
        m_camera->start();
    }
    void stop() override
    {
        // Makes repeated calls harmless: start(), the sheet and the destructor each call stop()
        // without checking.
        if (!m_camera) return;
        m_camera->stop();
        // The session holds a plain pointer to the camera, so it is detached before the camera is
        // destroyed.
        m_session.setCamera(nullptr);
        m_camera.reset();
    }
    bool readyForStill() const override { return m_camera && m_capture.isReadyForCapture(); }
    void takeStill() override
    {
        // A negative id means no capture was begun and no picture will follow, so the request is
        // answered here.
        if (m_capture.capture() < 0) Q_EMIT failed(m_capture.errorString());
    }

private:
    QMediaCaptureSession m_session;
    QImageCapture m_capture;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
};

class SystemCameraBackend final : public CameraBackend {
public:
    QList<CameraDevice> devices() override
    {
        const QByteArray preferred = QMediaDevices::defaultVideoInput().id();
        QList<CameraDevice> out;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            out.append(CameraDevice{d.id(), d.description(), d.id() == preferred});
        return CameraDevices::defaultFirst(std::move(out));
    }
    std::unique_ptr<CameraFeed> open() override { return std::make_unique<SystemCameraFeed>(); }
};

} // namespace

std::shared_ptr<CameraBackend> CameraBackend::system()
{
    return std::make_shared<SystemCameraBackend>();
}

} // namespace tolvane
