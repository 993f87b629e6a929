#pragma once
// The RUDEZ summary of each session as last read or saved in the link sheet,
// so that action lists show a new or removed link before the session list
// reloads. Readers pass the list's summary as the fallback; a cached entry
// wins. An all-absent summary means "known to have no RUDEZ". Entries are
// never removed. Main thread only; the application keeps one instance.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/sessionlifecycle/SessionRudezSummary.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class SessionRudezCache : public QObject {
    Q_OBJECT
public:
    explicit SessionRudezCache(QObject* parent = nullptr) : QObject(parent) {}

    /// The cached summary for `session`, else `fallback` as given.
    std::optional<SessionRudezSummary> rudez(const SessionTagIdentity& session,
                                             const std::optional<SessionRudezSummary>& fallback) const;
    /// Stores `summary` (none: the all-absent summary) under `session`;
    /// announces `changed` on every call.
    void set(const std::optional<SessionRudezSummary>& summary, const SessionTagIdentity& session);

Q_SIGNALS:
    void changed();

private:
    QHash<SessionTagIdentity, SessionRudezSummary> m_known;
};

} // namespace tolvane
