#pragma once
// The state behind the workers disclosure under the rows of main sessions,
// one entry per session key ("machine|cli|id"), so a list of many rows keeps
// no widget per row: open or closed, loading, the fetched workers and the
// last failure. A press opens or closes; the first opening (and an opening
// after an empty answer) loads; after a failure only `retry` loads again.
// An answer counts only when "ok" is true and its parent names exactly the
// session asked about (machine included); anything else is refused as the
// decoding failure of "session workers", and the list already shown stays.
// Loads hold copies and a guarded pointer: they finish after the row or the
// controller went away without touching it. Main thread.

#include "TolvaneKit/models/organizer/SessionWorkers.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace tolvane {

class SessionWorkersDisclosureController : public QObject {
    Q_OBJECT
public:
    /// The parent row a disclosure belongs to.
    struct Parent {
        QString machine;
        QString cli;
        QString sessionID;
        /// machine|cli|sessionID
        QString key() const;
    };

    struct State {
        bool expanded = false;
        bool loading = false;
        QList<SessionWorker> workers;
        std::optional<QString> error;
        bool operator==(const State&) const = default;
    };

    /// `client` makes the client of each load (the configured server).
    explicit SessionWorkersDisclosureController(std::function<APIClient()> client, QObject* parent = nullptr);

    /// The state of one row; the initial state for a row never touched.
    State state(const QString& key) const { return m_states.value(key); }

    /// Inverts `expanded`; loads when it opened with no workers and no error.
    void toggle(const Parent& parent);
    /// Loads again (the "Retry" button).
    void retry(const Parent& parent);

    /// "Workers could not be loaded: "
    static QString failurePrefix();
    /// "session-workers-" + key
    static QString headerIdentifier(const QString& key);
    /// "session-worker-" + the worker's identity
    static QString lineIdentifier(const SessionWorker& worker);

Q_SIGNALS:
    /// The state of the row `key` changed.
    void stateChanged(const QString& key);

private:
    void load(const Parent& parent);
    void update(const QString& key, const std::function<void(State&)>& change);

    std::function<APIClient()> m_client;
    QHash<QString, State> m_states;
};

} // namespace tolvane
