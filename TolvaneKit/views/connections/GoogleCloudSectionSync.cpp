// GoogleCloudSection: choosing the rows from the two stores, and the actions.
#include "TolvaneKit/views/connections/GoogleCloudSection.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/connections/ConnectionsStore.h"
#include "TolvaneKit/stores/google/GoogleCloudCLIStore.h"
#include "TolvaneKit/views/connections/GoogleCloudCard.h"
#include "TolvaneKit/views/connections/GoogleCloudCodeField.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace tolvane {

namespace {

// Actions that `runCloud` takes as a plain int. `cloudSignOut` has no case there and is reached
// through the default branch, so a new value without its own case would sign the account out.
enum GoogleCloudSectionAction { cloudStartSignIn, cloudFinish, cloudStartAgain, cloudSaveProject, cloudSignOut };

// Changes only the text colour of the label's palette. The colour is resolved against the label at
// the time of the call, so it has to be set again to pick up a different resolved value.
void cloudSectionColor(QLabel* label, const DynamicColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color.resolve(label));
    label->setPalette(p);
}

} // namespace

// Field texts are copied before the task starts, so typing while it runs does not change what is
// sent. The coroutine holds QPointers because the stores and the section can be destroyed while it
// waits; the section is captured only to clear the code field.
void GoogleCloudSection::runCloud(const QString& what, int action)
{
    if (!m_store) return;
    QPointer<GoogleCloudCLIStore> store = m_store;
    QPointer<ConnectionsStore> connections = m_connections;
    QPointer<GoogleCloudSection> self(this);
    // Both fields are read whatever the action is, so both widgets must exist before the first
    // call.
    const QString code = m_code->text();
    const QString project = m_project->text();
    OwnedTask::start(store, what, [store, connections, self, action, code, project](CancellationToken token) -> QCoro::Task<void> {
        if (!store) co_return;
        switch (action) {
        case cloudStartSignIn: co_await store->startSignIn(token); break;
        case cloudStartAgain: co_await store->startAgain(token); break;
        case cloudSaveProject: co_await store->saveProject(project, token); break;
        case cloudFinish: {
            auto finishing = store->finishSignIn(code, token);
            const bool finished = co_await std::move(finishing);
            token.throwIfCancelled();
            // Clearing waits for success, so a refused code stays in the field for another try.
            // `self` is tested because the section may have closed during the wait.
            if (finished && self) self->m_code->clear();
            break;
        }
        default: {
            co_await store->signOut(token);
            token.throwIfCancelled();
            // The connected account's summary is read again, whether or not the sign-out went through.
            if (connections) co_await connections->refresh(token);
            break;
        }
        }
    });
}

// Runs three steps in order: the web sign-in, a fresh read of the tool's status, then handing the
// connected account's cloud summary to the tool's store. The summary goes in after the status
// read, not before it.
void GoogleCloudSection::connectCloud()
{
    if (!m_connections || !m_store) return;
    QPointer<GoogleCloudCLIStore> store = m_store;
    QPointer<ConnectionsStore> connections = m_connections;
    OwnedTask::start(connections, QStringLiteral("google cloud connect"), [store, connections](CancellationToken token) -> QCoro::Task<void> {
        auto connecting = connections->connectCloudWithWebAuthSession(token);
        const bool ok = co_await std::move(connecting);
        token.throwIfCancelled();
        // A sign-in that did not succeed ends here, with no status read.
        if (!ok || !store || !connections) co_return;
        co_await store->refresh(false, token);
        token.throwIfCancelled();
        // Both pointers are tested again, since either store may have gone during the refresh.
        if (store && connections) store->applyUnifiedCloud(connections->cloud());
    });
}

// Runs under the connections store and passes the tool's store along. No result is read here:
// `sync()` shows the progress through `repairing()` and picks the card anew from the stores.
void GoogleCloudSection::repair()
{
    if (!m_connections || !m_store) return;
    QPointer<GoogleCloudCLIStore> store = m_store;
    QPointer<ConnectionsStore> connections = m_connections;
    OwnedTask::start(connections, QStringLiteral("google cloud repair"), [store, connections](CancellationToken token) -> QCoro::Task<void> {
        auto repairing = connections->repairCloud(store.data(), token);
        co_await std::move(repairing);
    });
}

// Needs a non-null `m_store`, which `sync()` has checked. The account and project arrive already
// reconciled with the connected account, so they may differ from those in the store's phase.
void GoogleCloudSection::syncSignedIn(const QString& account, const std::optional<QString>& project)
{
    m_signedInAs->setText(QStringLiteral("Signed in as ") + account);
    const QString subtitle = m_store->signedInSubtitle(account, m_connections.data());
    m_subtitle->setText(subtitle);
    // The colour hangs on the subtitle's wording: if the store's text stops starting with "Does
    // not match", a mismatch is drawn in the ordinary secondary colour.
    cloudSectionColor(m_subtitle, subtitle.startsWith(QLatin1String("Does not match")) ? ConsolePalette::danger : SystemColors::secondary);
    m_signedInReady->setText(GoogleCloudCard::readyLine(account, project));
    // A missing project and an empty one both read as "None".
    const bool hasProject = project && !project->isEmpty();
    m_defaultProject->setText(QStringLiteral("Default project  ") + (hasProject ? *project : QStringLiteral("None")));
    // Filling stops once the flag is set, so later syncs keep what the field holds. With no
    // project and an empty field nothing changes and the flag stays false; if "demo" arrives in a
    // later sync, it is filled in then.
    if (!m_editedProject) {
        const QString fill = project.value_or(QString());
        // A fill that changes the text counts as an edit too: the field takes the server's project once.
        if (m_project->text() != fill) {
            m_project->setText(fill);
            m_editedProject = true;
        }
    }
    const bool busy = m_store->busy();
    m_saveProject->setEnabled(!busy);
    m_signOut->setEnabled(!busy);
    // The button and its confirmation take turns: exactly one of them is set visible.
    m_signOut->setVisible(!m_confirmingSignOut);
    m_signOutConfirm->setVisible(m_confirmingSignOut);
}

// Works out every row from both stores on each call instead of tracking changes. Without a
// connections store there are no facts to reconcile, and the buttons that need that store are
// hidden.
void GoogleCloudSection::sync()
{
    if (!m_store) return;
    const GoogleCloudCLIStore::Phase phase = m_store->phase();
    const std::optional<GoogleCloudCard::ConnectionFacts> facts =
        m_connections ? std::optional(GoogleCloudCard::factsOf(*m_connections)) : std::nullopt;
    const std::optional<bool> statusSignedIn = m_store->status() ? std::optional(m_store->status()->signedIn) : std::nullopt;
    const std::optional<bool> effective = GoogleCloudCard::effectiveSignedIn(statusSignedIn, m_store->statusReadAt(), facts);

    // These point into the local copy `phase`, so they stay valid to the end of the function; at
    // most one is non-null.
    const auto* simple = std::get_if<GoogleCloudCLIStore::Simple>(&phase);
    const auto* waiting = std::get_if<GoogleCloudCLIStore::Waiting>(&phase);
    const auto* signedIn = std::get_if<GoogleCloudCLIStore::SignedIn>(&phase);
    m_loading->setVisible(simple && *simple == GoogleCloudCLIStore::Simple::loading);
    m_unavailable->setVisible(simple && *simple == GoogleCloudCLIStore::Simple::unavailable);
    m_notInstalled->setVisible(simple && *simple == GoogleCloudCLIStore::Simple::notInstalled);
    // Only an effective value of false overrules a signed-in phase. Unset keeps the signed-in
    // rows, while false moves the same phase to the not-signed-in rows.
    const bool showSignedIn = signedIn && effective.value_or(true);
    const bool showNotSignedIn = (signedIn && !showSignedIn) || waiting || (simple && *simple == GoogleCloudCLIStore::Simple::signedOut);
    m_signedIn->setVisible(showSignedIn);
    m_notSignedIn->setVisible(showNotSignedIn);
    if (showSignedIn)
        syncSignedIn(GoogleCloudCard::shownAccount(signedIn->account, facts, m_store->statusReadAt()),
                     GoogleCloudCard::shownProject(signedIn->project, facts, m_store->statusReadAt()));

    // "Other ways to sign in" opens when the phase turns to waiting; only the owner closes it.
    if (waiting && !m_wasWaiting && !m_showFallback) m_otherWays->setChecked(true);
    // Updated after the test above, so the change to waiting is seen once per wait and later syncs
    // do not open the rows again.
    m_wasWaiting = waiting != nullptr;
    const bool busy = m_store->busy();
    const bool accountConnected = m_connections && m_connections->googleAccountConnected();
    // A connected Google account hides the waiting link even though the phase is still waiting;
    // the card takes its place.
    const bool showWaiting = waiting && !accountConnected;
    m_waiting->setVisible(showNotSignedIn && showWaiting);
    if (showWaiting) {
        // When the store allows a new start, the link, the minutes, the code field and "Finish
        // sign-in" all give way to "Start again".
        const bool again = m_store->canStartAgain();
        const QDateTime now = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTimeUtc();
        m_minutes->setText(GoogleCloudCard::minutesLeftLine(waiting->pending, now));
        m_minutes->setVisible(!again);
        m_linkControls->setVisible(!again);
        m_openSignIn->setEnabled(waiting->pending.browserURL().has_value());
        m_code->setVisible(!again);
        m_finish->setVisible(!again);
        m_finish->setEnabled(!busy);
        m_finish->setText(busy ? QStringLiteral("Finishing sign-in…") : QStringLiteral("Finish sign-in"));
        m_startAgain->setVisible(again);
        m_startAgain->setEnabled(!busy);
        m_startAgain->setText(busy ? QStringLiteral("Starting again…") : QStringLiteral("Start again"));
    }

    // The card is worked out even when it is not shown, so each of its rows is also gated by
    // `showCard`.
    const GoogleCloudCard::Card card = GoogleCloudCard::card(facts, effective);
    const bool showCard = showNotSignedIn && !showWaiting;
    const auto* ready = std::get_if<GoogleCloudCard::Ready>(&card);
    const auto* needsRepair = std::get_if<GoogleCloudCard::NeedsRepair>(&card);
    const bool needsConnection = std::holds_alternative<GoogleCloudCard::NeedsGoogleConnection>(card);
    m_readyCard->setVisible(showCard && ready);
    if (ready) m_readyCard->setText(GoogleCloudCard::readyLine(ready->account, ready->project));
    m_checking->setVisible(showCard && std::holds_alternative<GoogleCloudCard::Checking>(card));
    m_repairRows->setVisible(showCard && needsRepair);
    if (needsRepair) ConnectionsViewParts::showOptional(m_repairReason, needsRepair->reason);
    const bool repairing = m_connections && m_connections->repairing();
    m_repair->setVisible(m_connections != nullptr);
    // Work in either store blocks a repair, because `repair()` involves both.
    m_repair->setEnabled(!repairing && !busy);
    m_repair->setText(repairing ? QStringLiteral("Repairing…") : QStringLiteral("Repair"));
    m_connectRows->setVisible(showCard && needsConnection);
    const bool includeDrive = !m_connections || m_connections->includeDriveInSignIn();
    m_connectCaption->setText(includeDrive ? QStringLiteral("Connect Google above to sign in to Google Cloud and Google Drive at the same time.")
                                           : QStringLiteral("Connect Google to sign in to Google Cloud."));
    const bool clientConfigured = m_connections && m_connections->clientConfigured();
    const bool includeCloud = m_connections && m_connections->includeCloudInSignIn();
    // At most one of these three buttons is set visible. With a client configured and cloud
    // sign-in off, that is `m_turnOnCloud`; without a connections store, none.
    m_addClientFirst->setVisible(m_connections && !clientConfigured);
    m_connect->setVisible(m_connections && clientConfigured && includeCloud);
    m_turnOnCloud->setVisible(m_connections && clientConfigured && !includeCloud);
    const bool connecting = m_connections && m_connections->connecting();
    m_connect->setEnabled(!connecting);
    m_connect->setText(connecting ? QStringLiteral("Connecting Google…") : QStringLiteral("Connect Google"));
    m_otherWays->setArrowType(m_showFallback ? Qt::DownArrow : Qt::RightArrow);
    m_fallback->setVisible(m_showFallback);
    m_oneTimeCode->setEnabled(!busy);
    m_oneTimeCode->setText(busy ? QStringLiteral("Starting sign-in…") : QStringLiteral("Sign in with a one-time code"));

    // The symbol and colour are set even when there is no message, so they already fit when the
    // line is shown.
    const bool isError = m_store->messageIsError();
    m_message->setSymbol(isError ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"));
    m_message->setColor(isError ? ConsolePalette::danger : SystemColors::green);
    ConnectionsViewParts::showOptional(m_message, m_store->message());
}

} // namespace tolvane
