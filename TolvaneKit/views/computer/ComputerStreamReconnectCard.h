#pragma once
// The dark card over the middle of the stage while a slot's picture connects
// ("computer-stream-reconnect-card"): a spinner (none with Reduce Motion),
// "Connecting…" before the first frame and "Reconnecting…" after one
// ("computer-stream-status"), the socket's last error on at most 3 lines
// (only the socket's own text: typed input never reaches it), and "Retry"
// ("computer-stream-retry"), which opens the stream again when it is active.
// It follows its stream; the screen decides when it shows.

#include "TolvaneKit/views/computer/ComputerStreamModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class QLabel;

namespace tolvane {

class ActivitySpinner;
class ComputerCapsuleButton;
class ReduceMotionSetting;

class ComputerStreamReconnectCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int maxWidth = 320;

    ComputerStreamReconnectCard(ReduceMotionSetting* reduceMotion, QWidget* parent = nullptr);

    /// The stream shown (may be null: nothing to retry).
    void setStream(ComputerStreamModel* stream);
    ComputerStreamModel* stream() const { return m_stream; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* errorLabel() const { return m_error; }
    ComputerCapsuleButton* retryButton() const { return m_retry; }
    ActivitySpinner* spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<ComputerStreamModel> m_stream;
    QPointer<ReduceMotionSetting> m_reduceMotion;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_image;
    ActivitySpinner* m_spinner;
    QLabel* m_status;
    QLabel* m_error;
    ComputerCapsuleButton* m_retry;
};

} // namespace tolvane
