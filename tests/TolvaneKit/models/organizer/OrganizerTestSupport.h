/*
 * Builds the values organizer tests start from and decodes JSON for them. The modifiers take a row
 * or entry by value and return the changed copy, so calls nest, as in pinned(entry(...)), and
 * leave the caller's value alone. ScopedRegistry is the exception: it changes the published
 * registry, which is shared state.
 */
#pragma once
// Builders for organizer tests: fleet rows, organisation entries and a
// published machine registry that is put back afterwards.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QJsonDocument>

#include <optional>

namespace tolvane::test::organizer {

// Machine and CLI names simply repeat their ids. The working directory derives from the session
// id, so id "d" gives "/work/d", which tests can search for.
inline FleetSearchSession row(const QString& machine, const QString& cli, const QString& id,
                              std::optional<QString> lastUsedAt = std::nullopt, const QString& title = QStringLiteral("A title"))
{
    FleetSearchSession::Fields f;
    f.machine = MachineID(machine);
    f.machineName = machine;
    f.cli = CLIKind(cli);
    f.cliName = cli;
    f.sessionID = id;
    f.title = title;
    f.cwd = QStringLiteral("/work/") + id;
    f.lastUsedAt = std::move(lastUsedAt);
    return FleetSearchSession(std::move(f));
}

inline FleetSearchSession typed(FleetSearchSession r, std::optional<SessionType> type)
{
    r.type = type;
    return r;
}

// Without a state the row is live but its activity is left as it was.
inline FleetSearchSession live(FleetSearchSession r, std::optional<SessionActivity::State> state = std::nullopt)
{
    r.live = true;
    if (state) r.activity = SessionActivity{*state, std::nullopt, std::nullopt, std::nullopt};
    return r;
}

// Starts as a plain conversation, neither pinned nor archived by this function; the two modifiers
// below add that.
inline SessionOrganizationEntry entry(std::optional<QString> machine, const QString& cli, const QString& id)
{
    SessionOrganizationEntry e;
    e.machine = std::move(machine);
    e.cli = cli;
    e.id = id;
    e.kind = SessionOrganizationKind::conversation;
    return e;
}

// A pin without a time is allowed, so tests can cover entries that lack one.
inline SessionOrganizationEntry pinned(SessionOrganizationEntry e, std::optional<QString> pinnedAt = std::nullopt)
{
    e.pinned = true;
    e.pinnedAt = std::move(pinnedAt);
    return e;
}

inline SessionOrganizationEntry archived(SessionOrganizationEntry e, const QString& at = QStringLiteral("2025-03-01T00:00:00Z"))
{
    e.archivedAt = at;
    return e;
}

inline OrganizedSession organized(FleetSearchSession s, std::optional<SessionOrganizationEntry> e = std::nullopt,
                                  bool inCatalog = true)
{
    return OrganizedSession{std::move(s), std::move(e), inCatalog};
}

inline QStringList keys(const QList<OrganizedSession>& rows)
{
    QStringList out;
    for (const OrganizedSession& r : rows) out.append(r.id());
    return out;
}

inline MachineRow machineRow(const QString& id, const QString& name)
{
    // Only the id "server" sets the seventh argument to true.
    return MachineRow(MachineID(id), name, name, MachineOS::linux, QString(), 0, id == QLatin1String("server"), false);
}

/// Publishes machines for one test and restores the built-in registry after.
class ScopedRegistry {
public:
    explicit ScopedRegistry(const QList<MachineRow>& rows) { MachineRegistrySnapshot::publish(rows, true); }
    void publish(const QList<MachineRow>& rows) { MachineRegistrySnapshot::publish(rows, true); }
    // Also runs when an ASSERT leaves the test early. It publishes the built-in row, not whatever
    // was there before, so scopes must not be nested.
    ~ScopedRegistry() { MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false); }
    // A copy would reset the registry when it was destroyed, while the first object was still in
    // use.
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;
};

// Returns the JsonError's text, or nullopt when decoding succeeds; other exceptions pass through.
template <class T> std::optional<QString> decodeError(const QByteArray& text)
{
    try {
        T::fromJson(json::parse(text), QString());
        return std::nullopt;
    } catch (const JsonError& e) {
        return e.text();
    }
}

// Lets a JsonError escape, so it suits input that is expected to be valid.
template <class T> T decode(const QByteArray& text)
{
    return T::fromJson(json::parse(text), QString());
}

inline QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace tolvane::test::organizer
