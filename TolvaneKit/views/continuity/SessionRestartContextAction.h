#pragma once
// A menu entry that restarts one session through a continuity store. It asks
// first whether the session's CLI can be restarted (offering the update to a
// newer version when the server says the CLI is behind, and saying why not
// when it cannot), shows the store's progress text while a restart runs, and
// reports a refusal because the session is working through `busy()`.

#include "TolvaneKit/models/sessionactions/SessionRestartAvailability.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>

#include <optional>

namespace tolvane {

class ContinuityStore;

class SessionRestartContextAction : public QAction {
    Q_OBJECT
public:
    SessionRestartContextAction(QString machine, QString cli, QString id, std::optional<QString> updateVersion,
                                ContinuityStore* store, QObject* parent = nullptr);

    /// The second line: why a restart is not possible; empty otherwise.
    QString reasonLine() const { return m_reason; }
    const std::optional<QString>& discoveredUpdateVersion() const { return m_discovered; }
    /// Whether the restart sends `update`.
    bool sendsUpdate() const { return m_updateVersion.has_value() || m_discovered.has_value(); }

Q_SIGNALS:
    /// The server refused the restart because the session is working.
    void busy();

private:
    void refresh();
    void checkAvailability();
    void restart();

    QString m_machine;
    QString m_cli;
    QString m_id;
    std::optional<QString> m_updateVersion;
    QPointer<ContinuityStore> m_store;
    std::optional<QString> m_discovered;
    std::optional<SessionRestartAvailability> m_availability;
    QString m_reason;
};

} // namespace tolvane
