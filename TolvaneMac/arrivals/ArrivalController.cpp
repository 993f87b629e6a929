/*
 * Follows one pending arrival, which the tmux store owns, from its appearance to its end. A new
 * arrival starts an asynchronous lookup; the answer either sets m_arrivalType and starts a
 * timeout, or consumes the arrival. Opening, dismissing, selecting its tab, the timeout and
 * turning the setting off also end it through consumeArrival. Visibility is not tracked
 * separately: updateBanner works it out again from the store, the type and the setting after each
 * of these changes.
 */
#include "TolvaneMac/arrivals/ArrivalController.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/arrivals/ArrivalBanner.h"
#include "TolvaneMac/terminal/TerminalErrorText.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/window/WindowHost.h"

#include <QtCore/QPointer>

namespace tolvane {

ArrivalController::ArrivalController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
    , m_banner(new ArrivalBanner())
{
    m_banner->hide();
    host.addOverlay(m_banner, WindowOverlayPlace::corner);
    TmuxStore* store = &app.store();
    MainWindowTabState* tabs = &host.tabs();
    connect(m_banner, &ArrivalBanner::openRequested, this, [store, tabs] {
        if (!store->appeared()) return;
        // A copy is needed: setSelected can reach onSelectionChanged, which consumes the same
        // arrival, and the store's value may be gone before the last line uses it.
        const LocalSession session = *store->appeared();
        tabs->setSelected(SelectedTerminal::local(session));
        store->consumeArrival(session);
    });
    connect(m_banner, &ArrivalBanner::dismissRequested, this, [store] {
        if (store->appeared()) store->consumeArrival(*store->appeared());
    });
    connect(store, &TmuxStore::appearedChanged, this, &ArrivalController::onAppearedChanged);
    // An arrival can be known before the session list contains it, so a new list can be what makes
    // the banner appear.
    connect(store, &TmuxStore::sessionsChanged, this, &ArrivalController::updateBanner);
    connect(tabs, &MainWindowTabState::selectedChanged, this, &ArrivalController::onSelectionChanged);
    // An arrival that was pending before this object connected sends no further signal, so it is
    // looked up here.
    if (store->appeared()) resolveArrivalType(*store->appeared());
}

bool ArrivalController::notifySessionStartsElsewhere() const
{
    return Preferences().value(notifyElsewhereKey, true).toBool();
}

void ArrivalController::setNotifySessionStartsElsewhere(bool on)
{
    Preferences().setValue(notifyElsewhereKey, on);
    // Turning the setting on needs no more work; it takes effect with the next arrival.
    if (on) return;
    TmuxStore& store = m_app.store();
    if (store.appeared()) store.consumeArrival(*store.appeared());
    m_arrivalType.reset();
    updateBanner();
}

void ArrivalController::onSelectionChanged()
{
    const std::optional<SelectedTerminal>& selected = m_host.tabs().selected();
    TmuxStore& store = m_app.store();
    if (selected && store.appeared())
        if (const auto* local = std::get_if<LocalSession>(&selected->payload()); local && local->name == store.appeared()->name)
            store.consumeArrival(*store.appeared());
    updateBanner();
}

void ArrivalController::onAppearedChanged()
{
    // The old type must not carry over: if B replaces a main session A, the banner stays hidden
    // until B's own lookup has answered. Cancelling A's timeout keeps it from running on beside
    // B's.
    m_arrivalType.reset();
    if (m_timeout) m_timeout->cancel();
    m_timeout.reset();
    if (const std::optional<LocalSession>& appeared = m_app.store().appeared()) resolveArrivalType(*appeared);
    updateBanner();
}

void ArrivalController::resolveArrivalType(const LocalSession& session)
{
    m_arrivalType.reset();
    TmuxStore* store = &m_app.store();
    if (!notifySessionStartsElsewhere()) {
        store->consumeArrival(session);
        return;
    }
    // The lookup can outlast both this object and the pending arrival, so the task holds a guarded
    // pointer and its own copy of the session.
    QPointer<ArrivalController> self(this);
    const APIClient client = m_app.makeClient();
    Clock* clock = &m_app.context().clock();
    OwnedTask::start(this, QStringLiteral("session arrival lookup"),
                     [self, store, client, clock, session](CancellationToken) -> QCoro::Task<void> {
                         std::optional<FleetSessionSearchResponse> answer;
                         // The failure is kept as text, so the check that this object still exists
                         // comes before either outcome is handled.
                         QString failure;
                         try {
                             auto reading = client.get<FleetSessionSearchResponse>(Endpoint::homeSessionSearch());
                             answer = co_await std::move(reading);
                         } catch (...) {
                             failure = TerminalErrorText::of(std::current_exception());
                         }
                         if (!self) co_return;
                         if (!answer) {
                             Log::failure(QStringLiteral("session arrival type lookup failed: ") + failure);
                             store->consumeArrival(session);
                             co_return;
                         }
                         // The arrival may have been consumed or replaced during the request. If
                         // A's answer comes while B is pending, it is dropped here and B keeps its
                         // own lookup.
                         if (!store->appeared() || store->appeared()->name != session.name) co_return;
                         std::optional<SessionType> type;
                         bool matched = false;
                         for (const FleetSearchSession& row : answer->sessions)
                             if (row.machine.rawValue == MachineID::mac().rawValue && row.cli.rawValue == session.cli &&
                                 row.sessionID == session.id) {
                                 type = row.type;
                                 matched = true;
                                 break;
                             }
                         self->m_arrivalType = type;
                         // The setting is read again because it may have been turned off while the
                         // request was running.
                         if (matched && type == SessionType::main && self->notifySessionStartsElsewhere()) {
                             if (self->m_timeout) self->m_timeout->cancel();
                             CancellationToken timeout;
                             // The member and the task share this token, which lets
                             // onAppearedChanged or a later lookup stop the wait.
                             self->m_timeout = timeout;
                             // The 6 seconds count from the lookup's answer, not from the moment
                             // the banner becomes visible.
                             OwnedTask::start(
                                 self, QStringLiteral("arrival banner timeout"),
                                 [self, store, clock, session](CancellationToken token) -> QCoro::Task<void> {
                                     try {
                                         auto sleeping = clock->sleepFor(arrivalBannerMs, token);
                                         co_await std::move(sleeping);
                                     } catch (const CancelledError&) {
                                         throw;
                                     } catch (const std::exception&) {
                                     }
                                     token.throwIfCancelled();
                                     // If the user opened or dismissed the banner during the wait,
                                     // there is nothing left to end.
                                     if (!self || !store->appeared() || store->appeared()->name != session.name) co_return;
                                     store->consumeArrival(session);
                                     self->m_arrivalType.reset();
                                     self->updateBanner();
                                 },
                                 timeout);
                         } else {
                             store->consumeArrival(session);
                         }
                         // Reached from both branches: it shows the banner for a main session and
                         // hides it after the arrival was consumed.
                         self->updateBanner();
                     });
}

void ArrivalController::updateBanner()
{
    TmuxStore& store = m_app.store();
    bool shown = false;
    // Four conditions must hold together: an arrival is pending, its type is main, the setting is
    // on, and the session list has its name. With "a" pending and just "b" listed, the banner
    // stays hidden until a later list includes "a".
    if (const std::optional<LocalSession>& appeared = store.appeared();
        appeared && m_arrivalType == SessionType::main && notifySessionStartsElsewhere()) {
        for (const LocalSession& listed : store.sessions())
            if (listed.name == appeared->name) {
                shown = true;
                break;
            }
        if (shown) m_banner->setSession(*appeared, CLIKind(appeared->cli).shortLabel());
    }
    m_banner->setVisible(shown);
    m_host.overlaysChanged();
}

} // namespace tolvane
