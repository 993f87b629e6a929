#pragma once
// The capture sheet over a window: the live preview of one camera (a chooser
// when more than one is connected), "Take Photo" once the camera can take a
// still, and "Cancel". It ends once, through `ended`: taken with the picture,
// or not taken (Cancel, Escape, closed). A camera failure is shown in the
// sheet, which stays open for another camera or Cancel. `dismiss` closes it
// without `ended`.

#include "TolvaneMac/attachments/CameraFeed.h"

#include <QtWidgets/QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace tolvane {

class CameraPreviewView;

class CameraCaptureSheet final : public QDialog {
    Q_OBJECT
public:
    using Ended = std::function<void(bool taken, QImage picture)>;

    CameraCaptureSheet(QList<CameraDevice> devices, std::unique_ptr<CameraFeed> feed, Ended ended, QWidget* window);
    ~CameraCaptureSheet() override;

    /// Closes the sheet without answering.
    void dismiss();

    const QImage& lastFrame() const;
    QComboBox* deviceChooser() const { return m_devices; }
    QPushButton* takeButton() const { return m_take; }
    QLabel* failureLine() const { return m_failure; }

    void done(int result) override;

private:
    void startDevice(int index);
    void updateTake();
    void end(bool taken, const QImage& picture);

    QList<CameraDevice> m_deviceList;
    std::unique_ptr<CameraFeed> m_feed;
    Ended m_ended;
    QComboBox* m_devices;
    CameraPreviewView* m_preview;
    QLabel* m_failure;
    QPushButton* m_take;
    bool m_taking = false;
};

} // namespace tolvane
