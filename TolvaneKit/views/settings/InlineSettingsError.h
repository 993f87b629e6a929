#pragma once
// A settings pane's failure shown in place: a red warning line (triangle and
// the message, wrapped onto as many lines as it needs, never cut short) and,
// when the pane gives a retry, a "Try again" button that runs it once per
// press. Keeps no state of its own. Main thread.

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tolvane {

class InlineSettingsError final : public QWidget {
    Q_OBJECT
public:
    explicit InlineSettingsError(QWidget* parent = nullptr);

    /// Shows `message`; `retry` empty: no button.
    void setError(const QString& message, std::function<void()> retry = {});

    QString message() const;
    /// The "Try again" button (hidden without a retry).
    QPushButton* retryButton() const { return m_retry; }

private:
    void applyLook();

    QLabel* m_icon;
    QLabel* m_message;
    QPushButton* m_retry;
    std::function<void()> m_action;
};

} // namespace tolvane
