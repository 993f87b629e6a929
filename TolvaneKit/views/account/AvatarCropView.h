#pragma once
// "Crop your avatar": the picked picture in a round 256-point preview with
// an accent ring, the sliders "Zoom" (1...4), "Horizontal position" and
// "Vertical position" (0...1, centred at first), and "Use avatar". Using it
// cuts the framed square into a 256 × 256 PNG off the main thread and awaits
// `onUse` with its data address (the button disabled, "Saving…", meanwhile),
// then closes. A crop that fails shows "This image could not be cropped.
// Choose another image." in red until the view closes and logs "avatar crop
// failed". "Cancel" closes without using anything. Main thread.

#include <QtGui/QImage>
#include <QtWidgets/QDialog>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;
class QSlider;

namespace tolvane {

class AvatarCropView final : public QDialog {
    Q_OBJECT
public:
    using UseAction = std::function<QCoro::Task<void>(QString dataURL)>;

    /// `picture` is already decoded (`AvatarImageDecoder::decode`).
    AvatarCropView(QImage picture, UseAction onUse, QWidget* parent = nullptr);

    const QImage& picture() const { return m_picture; }
    double zoom() const;
    double horizontal() const;
    double vertical() const;
    /// Moves the sliders (zoom 1...4, positions 0...1) as the owner would.
    void setFrame(double zoom, double horizontal, double vertical);
    /// The square of the picture the preview shows and "Use avatar" keeps.
    QRectF square() const;
    bool saving() const { return m_saving; }
    QString errorText() const;
    QPushButton* useButton() const { return m_use; }
    QWidget* preview() const { return m_preview; }

    /// "Use avatar".
    void useAvatar();

Q_SIGNALS:
    /// The crop (or its failure) has been made; the view may still await `onUse`.
    void cropFinished(bool succeeded);

private:
    void setSaving(bool saving);

    QImage m_picture;
    UseAction m_onUse;
    QWidget* m_preview;
    QSlider* m_zoom;
    QSlider* m_horizontal;
    QSlider* m_vertical;
    QLabel* m_error;
    QPushButton* m_use;
    QPushButton* m_cancel;
    bool m_saving = false;
};

} // namespace tolvane
