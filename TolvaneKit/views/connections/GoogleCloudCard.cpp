/*
 * Decides which Google Cloud card, account and project to show, working on a plain snapshot that
 * factsOf copies out of the store. card picks one of four states by testing them in a fixed order,
 * while effectiveSignedIn, shownAccount and shownProject choose between the tool's reading and the
 * list's by their read times. The last two functions word the results for display.
 */
#include "TolvaneKit/views/connections/GoogleCloudCard.h"

#include "TolvaneKit/stores/connections/ConnectionsStore.h"

namespace tolvane::GoogleCloudCard {

// The result is a copy, so later store changes do not reach it; take a new snapshot after each
// change.
ConnectionFacts factsOf(const ConnectionsStore& store)
{
    ConnectionFacts facts;
    facts.factsReadAt = store.factsReadAt();
    facts.cloud = store.cloud();
    facts.googleAccountConnected = store.googleAccountConnected();
    facts.cloudFailureReason = store.cloudFailureReason();
    facts.loaded = store.loaded();
    facts.statusLoadFailed = store.statusLoadFailed();
    return facts;
}

Card card(const std::optional<ConnectionFacts>& connections, std::optional<bool> cloudStatusSignedIn)
{
    if (!connections) return NeedsGoogleConnection{};
    const std::optional<GoogleCloudAccountSummary>& cloud = connections->cloud;
    // A missing tool status does not block Ready, but an explicit false does: list true with
    // status false falls through to NeedsRepair if an account is connected.
    if (cloud && cloud->signedIn.value_or(false) && cloudStatusSignedIn.value_or(true))
        return Ready{cloud->account.value_or(QString::fromLatin1(connectedAccountWords)), cloud->project};
    if (connections->googleAccountConnected)
        return NeedsRepair{connections->cloudFailureReason.value_or(QString::fromLatin1(notSignedInReason))};
    // An absent account is believed only after a load whose status did not fail; otherwise the
    // answer stays Checking.
    if (connections->loaded && !connections->statusLoadFailed) return NeedsGoogleConnection{};
    return Checking{};
}

bool listFactsAreNewer(const std::optional<ConnectionFacts>& connections, const std::optional<QDateTime>& statusReadAt)
{
    return connections && connections->factsReadAt && statusReadAt && *connections->factsReadAt > *statusReadAt;
}

std::optional<bool> effectiveSignedIn(std::optional<bool> statusSignedIn, const std::optional<QDateTime>& statusReadAt,
                                      const std::optional<ConnectionFacts>& connections)
{
    const std::optional<QDateTime> factsReadAt = connections ? connections->factsReadAt : std::nullopt;
    const std::optional<bool> listSignedIn = connections && connections->cloud ? connections->cloud->signedIn : std::nullopt;
    // With facts read at 10:05 and status at 10:00 the list wins, even when it has no answer; at
    // equal times the status is returned below.
    if (statusReadAt && factsReadAt && *factsReadAt > *statusReadAt) return listSignedIn;
    if (!statusReadAt) return listSignedIn;
    return statusSignedIn;
}

QString shownAccount(const QString& account, const std::optional<ConnectionFacts>& connections,
                     const std::optional<QDateTime>& statusReadAt)
{
    if (listFactsAreNewer(connections, statusReadAt) && connections->cloud && connections->cloud->account) {
        const QString& listed = *connections->cloud->account;
        return listed.isEmpty() ? QString::fromLatin1(connectedAccountWords) : listed;
    }
    return account;
}

std::optional<QString> shownProject(const std::optional<QString>& project, const std::optional<ConnectionFacts>& connections,
                                    const std::optional<QDateTime>& statusReadAt)
{
    // A newer list without a project clears the tool's project, and readyLine then says "none
    // set".
    if (listFactsAreNewer(connections, statusReadAt)) return connections->cloud ? connections->cloud->project : std::nullopt;
    return project;
}

QString readyLine(const QString& account, const std::optional<QString>& project)
{
    const QString shown = project && !project->isEmpty() ? *project : QStringLiteral("none set");
    return QStringLiteral("Google Cloud ready: ") + account + QStringLiteral(", project ") + shown;
}

QString minutesLeftLine(const GoogleCloudPending& pending, const QDateTime& now)
{
    return QStringLiteral("Link works for ") + QString::number(pending.minutesLeft(now)) + QStringLiteral(" minutes");
}

} // namespace tolvane::GoogleCloudCard
