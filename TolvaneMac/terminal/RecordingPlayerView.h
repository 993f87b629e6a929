#pragma once
// A recording tab: a bar with Play/Pause, Restart, the progress line and a
// failed load's error, above a read-only terminal of the recording's size.
// Nothing typed into it goes anywhere.

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class Clock;
class RecordingPlayer;
class TerminalEmulator;
class TerminalView;

class RecordingPlayerView : public QWidget {
    Q_OBJECT
public:
    /// The view does not own the player.
    explicit RecordingPlayerView(RecordingPlayer* player, Clock* clock = nullptr, QWidget* parent = nullptr);

    RecordingPlayer* player() const { return m_player; }
    TerminalView* terminal() const { return m_view; }
    TerminalEmulator* emulator() const { return m_emulator; }
    QPushButton* playButton() const { return m_play; }
    QPushButton* restartButton() const { return m_restart; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* errorLabel() const { return m_error; }
    /// Terminal resizes applied so far (once per new recording size).
    int sizeChanges() const { return m_sizeChanges; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    RecordingPlayer* m_player;
    TerminalEmulator* m_emulator;
    TerminalView* m_view;
    QPushButton* m_play;
    QPushButton* m_restart;
    QLabel* m_status;
    QLabel* m_error;
    QString m_appliedSize;
    int m_sizeChanges = 0;
};

} // namespace tolvane
