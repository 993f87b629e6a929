/*
 * Keeps one row of subscription sign-in state per machine and drives status reads, sign-in,
 * cancelling and sign-out through a service. The public operations pass a QPointer to the
 * coroutines of `SubscriptionsCardModelFlows`, which copy a row, change it and hand it to `store`,
 * the place where a changed row is signalled. A sign-in runs from `start` through the service's
 * login to `beginPoll`, whose task calls `pollOnce` after each interval until the login ends. The
 * flows share the rows, one poll token per machine, and a generation number per machine that tells
 * a late login answer from a current one.
 */
#include "TolvaneKit/stores/cliupdates/SubscriptionsCardModel.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/cli/SubscriptionsError.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QPointer>

#include <vector>

namespace tolvane {

namespace {

// Needs a non-null exception, as rethrowing a null one is undefined; callers come here only after
// a catch has filled it. The handlers are tried in order, so a SubscriptionsError gives its own
// message before the general case is considered.
QString subscriptionsFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SubscriptionsError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

} // namespace

struct SubscriptionsCardModelFlows {
    using Model = SubscriptionsCardModel;

    static QCoro::Task<void> refresh(QPointer<Model> self, MachineID machine, CancellationToken token)
    {
        if (!self) co_return;
        // A disconnected machine is not asked. Its old error is dropped, while the last known
        // signedIn value stays.
        if (MachineRegistrySnapshot::isDisconnected(machine)) {
            Model::Row row = self->row(machine);
            row.error.reset();
            self->store(machine, row);
            co_return;
        }
        std::shared_ptr<TolvaneSubscriptionsServing> service = self->m_service;
        std::optional<SubscriptionStatus> answer;
        std::exception_ptr failure;
        try {
            auto asking = service->status(machine, token);
            answer = co_await std::move(asking);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        // The row is read after the await, not before, because another flow may have changed its
        // panel or busy flag meanwhile and an older copy would undo that.
        Model::Row row = self->row(machine);
        if (answer) {
            // Starts from false, so a provider missing from the answer counts as signed out.
            row.signedIn = false;
            for (const SubscriptionProvider& provider : std::as_const(answer->providers))
                if (provider.id == Model::providerID()) {
                    row.signedIn = provider.signedIn;
                    break;
                }
            row.error.reset();
        } else {
            // Only the error changes; a failed read says nothing about the sign-in, so signedIn
            // keeps its value.
            row.error = subscriptionsFailureText(failure);
        }
        self->store(machine, row);
    }

    static QCoro::Task<void> start(QPointer<Model> self, MachineID machine, CancellationToken token)
    {
        if (!self) co_return;
        self->stopPoll(machine);
        // Marks this call as the newest action. For example, a first start gets 1; a cancel during
        // the request raises the number to 2, and the answer then finds 2 instead of 1 and is not
        // applied.
        const quint64 generation = self->bump(machine);
        Model::Row row = self->row(machine);
        row.error.reset();
        row.panel = Model::Panel{Model::Panel::Kind::starting, {}, std::nullopt, {}};
        row.busy = true;
        self->store(machine, row);
        // The shared pointer keeps the service alive across the awaits, even when the model goes;
        // the cancel request below may be sent with no model left.
        std::shared_ptr<TolvaneSubscriptionsServing> service = self->m_service;
        std::optional<SubscriptionLoginStart> answer;
        std::exception_ptr failure;
        try {
            auto starting = service->login(machine, Model::providerID(), token);
            answer = co_await std::move(starting);
        } catch (...) {
            failure = std::current_exception();
        }
        const bool current = self && self->m_generations.value(machine) == generation;
        if (answer && !current) {
            // A newer action moved on: the server's login is not wanted.
            try {
                // Sent with a token that is never cancelled, since the caller's own may already
                // be, and the server's login has to be ended all the same. A failure is swallowed
                // because the row no longer belongs to this call.
                auto cancelling = service->cancel(answer->loginId, CancellationToken::none());
                co_await std::move(cancelling);
            } catch (...) {
            }
            co_return;
        }
        // A failed login that was overtaken leaves the row to the newer action.
        if (!current) co_return;
        Model::Row now = self->row(machine);
        now.busy = false;
        if (answer) {
            now.loginId = answer->loginId;
            now.panel = Model::Panel{Model::Panel::Kind::waiting, answer->userCode, answer->verificationURL(), {}};
            self->store(machine, now);
            // Comes after the row is stored, because `pollOnce` gives up when the row's loginId is
            // not the one it was started with.
            self->beginPoll(machine, answer->loginId);
        } else {
            now.panel = Model::Panel{Model::Panel::Kind::failed, {}, std::nullopt, subscriptionsFailureText(failure)};
            self->store(machine, now);
        }
    }

    /// One poll; true when polling is done.
    static QCoro::Task<bool> pollOnce(QPointer<Model> self, MachineID machine, QString loginId, CancellationToken token)
    {
        if (!self) co_return true;
        std::shared_ptr<TolvaneSubscriptionsServing> service = self->m_service;
        std::optional<SubscriptionLoginState> answer;
        std::exception_ptr failure;
        try {
            auto asking = service->loginState(loginId, token);
            answer = co_await std::move(asking);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || token.isCancelled()) co_return true;
        Model::Row row = self->row(machine);
        // The login was cancelled, replaced or signed out during the request, so this answer must
        // not touch the row.
        if (row.loginId != loginId) co_return true;
        if (!answer) {
            row.error = subscriptionsFailureText(failure);
            self->store(machine, row);
            co_return false; // the code stays; the next poll follows
        }
        using State = SubscriptionLoginState::State;
        switch (answer->state) {
        case State::waiting: co_return false;
        case State::signedIn:
            row.panel = Model::Panel{Model::Panel::Kind::signedIn, {}, std::nullopt, {}};
            row.signedIn = true;
            break;
        case State::expired: row.panel = Model::Panel{Model::Panel::Kind::expired, {}, std::nullopt, {}}; break;
        case State::error:
            row.panel = Model::Panel{Model::Panel::Kind::failed, {}, std::nullopt, answer->message.value_or(QStringLiteral("Sign-in failed."))};
            break;
        }
        // The login is over on the server's side; without an id a later `cancel` sends no request
        // for it.
        row.loginId.reset();
        self->store(machine, row);
        // Removed without cancelling, unlike in `stopPoll`; the `true` returned next is what ends
        // the loop.
        self->m_polls.remove(machine); // the caller is this poll's own task
        co_return true;
    }

    static QCoro::Task<void> cancel(QPointer<Model> self, MachineID machine, CancellationToken token)
    {
        if (!self) co_return;
        self->stopPoll(machine);
        // Needed when the login request is still under way: there is no loginId to send yet, so
        // the raised generation makes `start` cancel the login itself once its answer comes.
        self->bump(machine);
        Model::Row row = self->row(machine);
        const std::optional<QString> loginId = row.loginId;
        row.panel.reset();
        row.loginId.reset();
        row.busy = false;
        // The card is cleared before the request goes out, so it does not wait for the server. A
        // failed request adds its text later and does not bring the panel back.
        self->store(machine, row);
        if (!loginId) co_return;
        std::shared_ptr<TolvaneSubscriptionsServing> service = self->m_service;
        std::exception_ptr failure;
        try {
            auto cancelling = service->cancel(*loginId, token);
            co_await std::move(cancelling);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || !failure) co_return;
        Model::Row now = self->row(machine);
        now.error = subscriptionsFailureText(failure);
        self->store(machine, now);
    }

    static QCoro::Task<void> logout(QPointer<Model> self, MachineID machine, CancellationToken token)
    {
        if (!self) co_return;
        Model::Row row = self->row(machine);
        row.busy = true;
        row.error.reset();
        self->store(machine, row);
        std::shared_ptr<TolvaneSubscriptionsServing> service = self->m_service;
        std::exception_ptr failure;
        try {
            auto leaving = service->logout(machine, Model::providerID(), token);
            co_await std::move(leaving);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        Model::Row now = self->row(machine);
        if (!failure) {
            now.signedIn = false;
            now.panel.reset();
            // A poll still running for an unfinished login finds no matching id at its next answer
            // and ends.
            now.loginId.reset();
        } else {
            // On failure signedIn, the panel and loginId stay as they were, because the sign-out
            // was not confirmed.
            now.error = subscriptionsFailureText(failure);
        }
        now.busy = false;
        self->store(machine, now);
    }
};

const QString& SubscriptionsCardModel::providerID()
{
    static const QString id = QStringLiteral("openai-codex");
    return id;
}

QList<MachineID> SubscriptionsCardModel::machines()
{
    return MachineRegistrySnapshot::orderedIDs();
}

// A null clock means the system clock. The pointer is not owned, and running polls hold it too, so
// a clock passed in must outlive them.
SubscriptionsCardModel::SubscriptionsCardModel(std::shared_ptr<TolvaneSubscriptionsServing> service, qint64 pollIntervalMs, Clock* clock,
                                               QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_pollIntervalMs(pollIntervalMs), m_clock(clock ? clock : Clock::system())
{
}

SubscriptionsCardModel::~SubscriptionsCardModel()
{
    // Wakes polls that are asleep, so they end now and not after their interval.
    for (CancellationToken& token : m_polls) token.cancel();
}

void SubscriptionsCardModel::store(const MachineID& machine, const Row& row)
{
    // An equal row is neither written nor signalled. The first write for a machine always signals,
    // even when the row equals a default one.
    const auto it = m_rows.constFind(machine);
    if (it != m_rows.constEnd() && *it == row) return;
    m_rows.insert(machine, row);
    Q_EMIT rowChanged(machine);
}

quint64 SubscriptionsCardModel::bump(const MachineID& machine)
{
    // A machine without an entry reads as 0, so its first action gets 1.
    const quint64 next = m_generations.value(machine) + 1;
    m_generations.insert(machine, next);
    return next;
}

void SubscriptionsCardModel::stopPoll(const MachineID& machine)
{
    const auto it = m_polls.find(machine);
    if (it == m_polls.end()) return;
    it->cancel();
    m_polls.erase(it);
}

// The machine's previous poll must already be stopped, as `start` does: the insert at the end
// replaces a stored token without cancelling it.
void SubscriptionsCardModel::beginPoll(const MachineID& machine, const QString& loginId)
{
    QPointer<SubscriptionsCardModel> self(this);
    Clock* clock = m_clock;
    const CancellationToken token = OwnedTask::start(this, QStringLiteral("subscription sign-in poll"),
                                                     [self, clock, machine, loginId](CancellationToken token) -> QCoro::Task<void> {
        while (!token.isCancelled()) {
            // Read anew in each round; the default only stands in when the model is gone, and the
            // test after the sleep then ends the loop.
            const qint64 interval = self ? self->m_pollIntervalMs : defaultPollIntervalMs;
            try {
                auto sleeping = clock->sleepFor(interval, token);
                co_await std::move(sleeping);
            } catch (const CancelledError&) {
            }
            // A cancelled sleep is caught above and lands here, so no request is sent for it.
            if (token.isCancelled() || !self) co_return;
            auto polling = SubscriptionsCardModelFlows::pollOnce(self, machine, loginId, token);
            const bool done = co_await std::move(polling);
            if (done || token.isCancelled()) co_return;
        }
    });
    m_polls.insert(machine, token);
}

QCoro::Task<void> SubscriptionsCardModel::refreshAll(CancellationToken token)
{
    QList<MachineID> kept;
    for (const MachineID& id : machines()) {
        const std::optional<MachineRow> registry = MachineRegistrySnapshot::row(id);
        // The server is kept whatever its row says, and so is a machine the registry has no row
        // for; only a machine known to be disconnected is left out.
        if (id.isServer() || !registry || !registry->isDisconnected()) kept.append(id);
    }
    QPointer<SubscriptionsCardModel> self(this);
    // The lambda captures nothing and takes parameters instead: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    return [](QPointer<SubscriptionsCardModel> self, QList<MachineID> kept, CancellationToken token) -> QCoro::Task<void> {
        // Each refresh starts at once and applies its own answer when it comes.
        std::vector<QCoro::Task<void>> running;
        for (const MachineID& id : kept) running.push_back(SubscriptionsCardModelFlows::refresh(self, id, token));
        // Waits in list order, though the requests overlap. `refresh` turns a service failure into
        // row text, so one failing machine does not keep the others from being awaited.
        for (QCoro::Task<void>& task : running) co_await std::move(task);
    }(self, kept, std::move(token));
}

QCoro::Task<void> SubscriptionsCardModel::refresh(MachineID machine, CancellationToken token)
{
    return SubscriptionsCardModelFlows::refresh(QPointer<SubscriptionsCardModel>(this), std::move(machine), std::move(token));
}

QCoro::Task<void> SubscriptionsCardModel::startLogin(MachineID machine, CancellationToken token)
{
    return SubscriptionsCardModelFlows::start(QPointer<SubscriptionsCardModel>(this), std::move(machine), std::move(token));
}

QCoro::Task<void> SubscriptionsCardModel::cancelLogin(MachineID machine, CancellationToken token)
{
    return SubscriptionsCardModelFlows::cancel(QPointer<SubscriptionsCardModel>(this), std::move(machine), std::move(token));
}

QCoro::Task<void> SubscriptionsCardModel::logout(MachineID machine, CancellationToken token)
{
    return SubscriptionsCardModelFlows::logout(QPointer<SubscriptionsCardModel>(this), std::move(machine), std::move(token));
}

// Ends local work without asking the server to cancel logins being polled. Rows that show a code
// keep their panel and loginId, but are no longer polled.
void SubscriptionsCardModel::stop()
{
    for (CancellationToken& token : m_polls) token.cancel();
    m_polls.clear();
    for (const MachineID& id : machines()) {
        // A login request still under way now finds itself outdated, and `start` cancels it on the
        // server when the answer comes.
        bump(id);
        Row row = this->row(id);
        // `start` will not write this row again after the bump, so the panel and busy flag must be
        // cleared here or the row would stay busy.
        if (row.panel && row.panel->kind == Panel::Kind::starting) {
            row.panel.reset();
            row.busy = false;
            store(id, row);
        }
    }
}

} // namespace tolvane
