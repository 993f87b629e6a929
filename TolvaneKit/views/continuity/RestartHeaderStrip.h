#pragma once
// The line under a session's header while its restart runs or after it
// ended badly: the server's restart status for the session wins (its row
// message), then the centre's result for the session, then the centre's
// running step with its percent and bar. Hidden (no space) otherwise.

#include "TolvaneKit/models/sessionactions/SessionRestartStatus.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class RestartProgressBar;
class RestartProgressCenter;

class RestartHeaderStrip : public QWidget {
    Q_OBJECT
public:
    RestartHeaderStrip(RestartProgressCenter& center, const QString& machine, const QString& cli, const QString& id,
                       QString title, QWidget* parent = nullptr);

    /// The restart status the server reports in the session's row.
    void setServerStatus(std::optional<SessionRestartStatus> status);

    const QString& key() const { return m_key; }
    /// The message line, or the step label; empty while hidden.
    QString shownText() const;
    /// The percent shown, if any.
    std::optional<int> shownPercent() const;

private:
    void refresh();

    RestartProgressCenter& m_center;
    QString m_key;
    QString m_title;
    std::optional<SessionRestartStatus> m_serverStatus;
    QLabel* m_text = nullptr;
    QLabel* m_percent = nullptr;
    QWidget* m_spinner = nullptr;
    RestartProgressBar* m_bar = nullptr;
};

} // namespace tolvane
