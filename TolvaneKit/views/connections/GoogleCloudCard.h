#pragma once
// Which Google Cloud rows the "Connected apps" page shows, from two readings
// of the same facts: the Google Cloud tool's own status (stamped with its
// read time) and the connected account's Google Cloud summary from the
// connections list (stamped with its own). The newer reading wins; equal
// times give the tool's status; a reading never made yields to the other.
// Pure functions over plain values, with `factsOf` to read them from a
// connections store.

#include "TolvaneKit/models/connections/GoogleConnections.h"
#include "TolvaneKit/models/google/GoogleCloudRecords.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace tolvane {

class ConnectionsStore;

namespace GoogleCloudCard {

/// A Google account is connected but Google Cloud is not active for it.
struct NeedsRepair {
    QString reason;
    bool operator==(const NeedsRepair&) const = default;
};
/// The connected account's Google Cloud is signed in.
struct Ready {
    QString account;
    std::optional<QString> project;
    bool operator==(const Ready&) const = default;
};
/// The connection facts are not there yet.
struct Checking {
    bool operator==(const Checking&) const = default;
};
/// No Google account is connected.
struct NeedsGoogleConnection {
    bool operator==(const NeedsGoogleConnection&) const = default;
};
using Card = std::variant<NeedsRepair, Ready, Checking, NeedsGoogleConnection>;

/// What the rules read of the connections store.
struct ConnectionFacts {
    std::optional<QDateTime> factsReadAt;
    std::optional<GoogleCloudAccountSummary> cloud;
    bool googleAccountConnected = false;
    std::optional<QString> cloudFailureReason;
    bool loaded = false;
    bool statusLoadFailed = false;
};
ConnectionFacts factsOf(const ConnectionsStore& store);

inline constexpr const char* connectedAccountWords = "your connected Google account";
inline constexpr const char* notSignedInReason = "Google Cloud is not signed in on the server yet.";

/// The card of the not-signed-in view (none: no connections store).
Card card(const std::optional<ConnectionFacts>& connections, std::optional<bool> cloudStatusSignedIn);
/// The connection facts were read strictly after the tool's status.
bool listFactsAreNewer(const std::optional<ConnectionFacts>& connections, const std::optional<QDateTime>& statusReadAt);
/// The newer signed-in reading (none when neither says).
std::optional<bool> effectiveSignedIn(std::optional<bool> statusSignedIn, const std::optional<QDateTime>& statusReadAt,
                                      const std::optional<ConnectionFacts>& connections);
/// The account a signed-in view shows for the tool's `account`.
QString shownAccount(const QString& account, const std::optional<ConnectionFacts>& connections,
                     const std::optional<QDateTime>& statusReadAt);
/// The project a signed-in view shows for the tool's `project`.
std::optional<QString> shownProject(const std::optional<QString>& project, const std::optional<ConnectionFacts>& connections,
                                    const std::optional<QDateTime>& statusReadAt);

/// "Google Cloud ready: " + account + ", project " + the project or "none set".
QString readyLine(const QString& account, const std::optional<QString>& project);
/// "Link works for N minutes" for a pending link at `now`.
QString minutesLeftLine(const GoogleCloudPending& pending, const QDateTime& now);

} // namespace GoogleCloudCard
} // namespace tolvane
