#pragma once
// Follows the owner's profile while the owner is connected: connected, it
// runs the profile store's watch (a read, then long-held reads); not
// connected, it cancels the watch and resets the store (no profile, no error,
// machine revision 0). A change of the flag cancels the running watch before
// the next step starts, so at most one watch runs; destroying the root
// cancels the watch and resets nothing. The application owns one root over
// its one store. Main thread only.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QObject>

namespace tolvane {

class AccountProfileStore;

class AccountProfileRoot : public QObject {
    Q_OBJECT
public:
    explicit AccountProfileRoot(AccountProfileStore& store, QObject* parent = nullptr);
    ~AccountProfileRoot() override;

    AccountProfileStore& store() const { return m_store; }

    /// Starts the watch (true) or stops it and resets the store (false).
    /// The same value again changes nothing, unless no watch runs yet.
    void setConnected(bool connected);
    bool connected() const { return m_connected; }
    /// A watch task is running.
    bool watching() const { return m_watching; }

Q_SIGNALS:
    void watchingChanged(bool watching);

private:
    void stopWatch();

    AccountProfileStore& m_store;
    bool m_connected = false;
    bool m_started = false;
    bool m_watching = false;
    CancellationToken m_watch;
    quint64 m_generation = 0;
};

} // namespace tolvane
