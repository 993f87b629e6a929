#pragma once
// The "Recordings" pane of the Workspace settings: the saved terminal
// recordings (name, size in SI units and the server's modification time,
// "Open" or "Open again") and, under them, the player of the opened one:
// its name, "Play"/"Pause", "Restart", "N events · M played" and the output
// as plain text in a read-only editor that grows one event at a time
// ("Press Play to start this recording." while empty; no wrapping, 180 to
// 420 points tall). It loads each time it is shown.

#include <QtWidgets/QScrollArea>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tolvane {

class RecordingsStore;
class TNPillButton;

class RecordingsView final : public QScrollArea {
    Q_OBJECT
public:
    /// `store` is adopted when it has no parent.
    explicit RecordingsView(RecordingsStore* store, QWidget* parent = nullptr);

    RecordingsStore* store() const { return m_store; }
    QPlainTextEdit* outputView() const { return m_output; }

    /// "12 events · 3 played".
    static QString counterText(qsizetype events, int played);
    /// "12 KB · 2026-12-18T10:15:00Z": the size with SI units, then the time as received.
    static QString detailText(qint64 size, const QString& modified);

    /// As tall as its content: inside another scrolling page it never scrolls on its own.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildRows();
    void updateView();

    RecordingsStore* m_store;
    QStringList m_shownRows;

    TNPillButton* m_refresh = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_player = nullptr;
    QLabel* m_playerTitle = nullptr;
    TNPillButton* m_play = nullptr;
    TNPillButton* m_restart = nullptr;
    QLabel* m_counter = nullptr;
    QPlainTextEdit* m_output = nullptr;
};

} // namespace tolvane
