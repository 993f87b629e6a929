/*
 * Runs one photo capture as a window-modal dialog. The chosen camera is started on a CameraFeed,
 * whose signals drive the rest: frames go to the preview, readiness changes update the take
 * button, a still ends the sheet and a failure shows a line of text. m_taking marks a requested
 * still that has not been answered yet. m_ended is emptied before it is called, so the caller
 * hears at most one answer, and the sheet deletes itself through deleteLater once it ends or is
 * dismissed.
 */
#include "TolvaneMac/attachments/CameraCaptureSheet.h"

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

/// The newest frame, scaled to fit and centred on black; "Starting camera…" until one arrives.
class CameraPreviewView final : public QWidget {
public:
    explicit CameraPreviewView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("camera-capture-preview"));
        setAccessibleName(QStringLiteral("Camera preview"));
        setMinimumSize(480, 360);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Hides QWidget::show() for calls made through this type. update() only schedules a repaint,
    // so when several frames arrive before it, just the newest is drawn.
    void show(const QImage& frame)
    {
        m_frame = frame;
        update();
    }
    void clear()
    {
        m_frame = QImage();
        update();
    }
    const QImage& frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull()) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Starting camera…"));
            return;
        }
        // A 1280x720 frame in a 480x360 view becomes 480x270, drawn at x 0 and y (360 - 270) / 2 =
        // 45.
        const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
};

// The devices are reordered before the chooser is filled, so a chooser index is also an index into
// m_deviceList.
CameraCaptureSheet::CameraCaptureSheet(QList<CameraDevice> devices, std::unique_ptr<CameraFeed> feed, Ended ended,
                                       QWidget* window)
    : QDialog(window)
    , m_deviceList(CameraDevices::defaultFirst(std::move(devices)))
    , m_feed(std::move(feed))
    , m_ended(std::move(ended))
    , m_devices(new QComboBox(this))
    , m_preview(new CameraPreviewView(this))
    , m_failure(new QLabel(this))
    , m_take(new QPushButton(QStringLiteral("Take Photo"), this))
{
    setObjectName(QStringLiteral("camera-capture-sheet"));
    setAccessibleName(QStringLiteral("Take a photo"));
    setWindowTitle(QStringLiteral("Take a Photo"));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    m_devices->setObjectName(QStringLiteral("camera-capture-device"));
    m_devices->setAccessibleName(QStringLiteral("Camera"));
    for (const CameraDevice& device : m_deviceList) m_devices->addItem(device.description);
    // One camera needs no choice.
    m_devices->setVisible(m_deviceList.size() > 1);
    column->addWidget(m_devices);
    column->addWidget(m_preview, 1);
    m_failure->setObjectName(QStringLiteral("camera-capture-failure"));
    m_failure->setAccessibleName(QStringLiteral("Camera failure"));
    m_failure->setWordWrap(true);
    QPalette red = m_failure->palette();
    red.setColor(QPalette::WindowText, QColor(0xd0, 0x30, 0x30));
    m_failure->setPalette(red);
    m_failure->hide();
    column->addWidget(m_failure);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("camera-capture-cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_take->setObjectName(QStringLiteral("camera-capture-take"));
    m_take->setAccessibleName(QStringLiteral("Take Photo"));
    m_take->setDefault(true);
    // ActionRole makes the box emit neither accepted nor rejected, so a click leaves the sheet
    // open until the still arrives.
    buttons->addButton(m_take, QDialogButtonBox::ActionRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_take, &QPushButton::clicked, this, [this] {
        if (!m_feed || !m_feed->readyForStill() || m_taking) return;
        // Set before takeStill(), which may emit failed at once; set afterwards, it would undo
        // that handler's reset and leave the button disabled.
        m_taking = true;
        m_failure->hide();
        updateTake();
        m_feed->takeStill();
    });

    if (m_feed) {
        connect(m_feed.get(), &CameraFeed::frame, this, [this](const QImage& frame) { m_preview->show(frame); });
        connect(m_feed.get(), &CameraFeed::readyForStillChanged, this, &CameraCaptureSheet::updateTake);
        connect(m_feed.get(), &CameraFeed::stillTaken, this, [this](const QImage& picture) {
            // A still that arrives after a failure or a change of camera finds m_taking false and
            // is dropped.
            if (m_taking) end(true, picture);
        });
        connect(m_feed.get(), &CameraFeed::failed, this, [this](const QString& message) {
            m_taking = false;
            m_failure->setText(message.isEmpty() ? QStringLiteral("The camera stopped.") : message);
            m_failure->show();
            updateTake();
        });
    }
    // Connected after the chooser is filled, because adding the first item moves the index from -1
    // to 0 and would already start the camera. With no devices the index stays -1 and startDevice
    // returns.
    connect(m_devices, &QComboBox::currentIndexChanged, this, &CameraCaptureSheet::startDevice);
    startDevice(m_devices->currentIndex());
    updateTake();
}

CameraCaptureSheet::~CameraCaptureSheet()
{
    m_ended = nullptr;
    if (m_feed) m_feed->stop();
}

const QImage& CameraCaptureSheet::lastFrame() const
{
    return m_preview->frame();
}

void CameraCaptureSheet::startDevice(int index)
{
    if (!m_feed || index < 0 || index >= m_deviceList.size()) return;
    m_taking = false;
    // Cleared before start(), since a feed may report failure from inside that call and its
    // message must stay visible.
    m_failure->hide();
    m_preview->clear();
    m_feed->start(m_deviceList.at(index).id);
    updateTake();
}

void CameraCaptureSheet::updateTake()
{
    m_take->setEnabled(m_feed && m_feed->readyForStill() && !m_taking);
}

void CameraCaptureSheet::done(int result)
{
    // Cancel, Escape and the window's close button all come here.
    end(false, QImage());
    QDialog::done(result);
}

void CameraCaptureSheet::end(bool taken, const QImage& picture)
{
    // A moved-from std::function has no specified state, hence the explicit reset below. The
    // callback runs last, when the camera is stopped and the sheet hidden; deletion is deferred
    // because this can run inside a signal of the sheet's own feed.
    Ended ended = std::move(m_ended);
    m_ended = nullptr;
    if (m_feed) m_feed->stop();
    hide();
    deleteLater();
    if (ended) ended(taken, picture);
}

void CameraCaptureSheet::dismiss()
{
    // Dropped first, so a later done() finds no callback to answer.
    m_ended = nullptr;
    if (m_feed) m_feed->stop();
    hide();
    deleteLater();
}

} // namespace tolvane
