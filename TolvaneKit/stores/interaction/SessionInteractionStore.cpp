/*
 * Keeps the prompt of one session current through polling and sends the owner's answer or
 * dismissal, with each network call written as a coroutine that may resume after the state has
 * moved on. The overloads taking an APIClient wrap the HTTP call in a function and hand it to the
 * overload that holds the rules. A refresh must come first, since it sets the session key that
 * submit and dismiss check. Each call copies its tokens before it awaits and compares them
 * afterwards, so a late answer is dropped. Setters signal only on a real change.
 */
#include "TolvaneKit/stores/interaction/SessionInteractionStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/chat/SessionConversationChronology.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include <QtCore/QUuid>

#include <cmath>

namespace tolvane {

namespace {

// Joins the session's key and the prompt's id, so the same prompt id in two sessions counts as two
// separate attempts.
QString interactionAttemptKey(const SessionConversationTarget& target, const QString& interactionID)
{
    return target.workspaceKey() + QLatin1Char(':') + interactionID;
}

Endpoint interactionRoute(const SessionConversationTarget& target)
{
    return Endpoint::sessionInteraction(MachineID(target.machine), CLIKind(target.cli), target.id);
}

} // namespace

SessionInteractionStore::SessionInteractionStore(Clock* clock, ErrorOutbox* errors, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_errors(errors)
{
}

QDateTime SessionInteractionStore::now() const
{
    return m_clock->now();
}

// The limit is exclusive: with 3 failures, a last success 8000 ms ago still gives false and 8001
// ms gives true.
bool SessionInteractionStore::isReconnecting() const
{
    if (!m_isOnline || m_pollFailureCount < kBackoffFailures) return false;
    if (!m_lastSuccessAt) return true;
    return double(m_lastSuccessAt->msecsTo(now())) / 1000.0 > kReconnectSeconds;
}

// Only the flag changes; failures counted while offline stay, so isReconnecting can turn true the
// moment the store goes back online.
void SessionInteractionStore::setOnline(bool online)
{
    if (online == m_isOnline) return;
    m_isOnline = online;
    Q_EMIT stateChanged();
}

// Polls repeat every few seconds and mostly bring the same value, so the comparison keeps
// listeners from redrawing an unchanged prompt.
void SessionInteractionStore::setInteraction(std::optional<SessionInteraction> value)
{
    if (value == m_interaction) return;
    m_interaction = std::move(value);
    Q_EMIT interactionChanged();
}

void SessionInteractionStore::setError(std::optional<QString> value)
{
    if (value == m_error) return;
    m_error = std::move(value);
    Q_EMIT stateChanged();
}

void SessionInteractionStore::setSending(bool value)
{
    if (value == m_isSending) return;
    m_isSending = value;
    Q_EMIT stateChanged();
}

void SessionInteractionStore::setSubmittedID(std::optional<QString> value)
{
    if (value == m_submittedID) return;
    m_submittedID = std::move(value);
    Q_EMIT stateChanged();
}

void SessionInteractionStore::setFailureCount(qint64 value)
{
    if (value == m_pollFailureCount) return;
    m_pollFailureCount = value;
    Q_EMIT stateChanged();
}

// Leaves m_attempted alone, so a prompt already answered stays locked when the owner returns to
// its session. m_isSending also stays: the submit in flight resets it when it resumes and finds
// its generation outdated.
void SessionInteractionStore::clear()
{
    // Both kinds of token come from one rising counter, so a value is not handed out twice: the
    // first clear sets generation 2, and the poll after it takes 3.
    m_generation = m_nextToken++;
    setInteraction(std::nullopt);
    setError(std::nullopt);
    m_targetKey.reset();
    setFailureCount(0);
    m_lastSuccessAt.reset();
}

void SessionInteractionStore::countFailure()
{
    setFailureCount(m_pollFailureCount + 1);
    Log::failure(QStringLiteral("session interaction refresh failed"));
}

bool SessionInteractionStore::allows(const SessionInteraction& prompt, const QString& action,
                                     const std::optional<QString>& optionID, const std::optional<QStringList>& optionIDs,
                                     const std::optional<QString>& text)
{
    const auto hasOption = [&prompt](const QString& id) {
        for (const SessionInteraction::Option& option : prompt.options)
            if (option.id == id) return true;
        return false;
    };
    if (action == QLatin1String("cancel")) return prompt.canCancel;
    if (action == QLatin1String("select")) {
        const bool choiceOrConfirm = prompt.kind == QLatin1String("choice") || prompt.kind == QLatin1String("confirm");
        // A confirm prompt can pass only here, with a single known option; the list form below is
        // for multi-select choices.
        if (choiceOrConfirm && optionID && hasOption(*optionID)) return true;
        if (prompt.kind == QLatin1String("choice") && prompt.isMultiSelect() && optionIDs && !optionIDs->isEmpty()) {
            // One unknown id refuses the whole list: with options a and b, the list a, b passes
            // and a, x fails.
            for (const QString& id : *optionIDs)
                if (!hasOption(id)) return false;
            return true;
        }
        return false;
    }
    if (action == QLatin1String("submit")) {
        if (!text || text->isEmpty()) return false;
        return prompt.kind == QLatin1String("text") || (prompt.kind == QLatin1String("choice") && prompt.allowsText());
    }
    return false;
}

QCoro::Task<void> SessionInteractionStore::refresh(SessionConversationTarget target, Fetch fetch, CancellationToken token)
{
    // A poll during a send could replace the prompt being answered, so it ends here without
    // counting as a failure.
    if (m_isSending) co_return;
    const QString key = target.workspaceKey();
    // The first poll of another session wipes the previous session's state before anything is
    // fetched. This must come before the generation is copied below, or the poll would make itself
    // stale.
    if (!m_targetKey || *m_targetKey != key) {
        clear();
        setSubmittedID(std::nullopt);
        m_targetKey = key;
    }
    const quint64 generation = m_generation;
    // Taking a new token makes the last started poll the only one that can apply. If poll 3 is
    // still waiting when poll 4 starts, the answer to 3 no longer matches and is dropped, even if
    // it arrives last.
    m_readGeneration = m_nextToken++;
    const quint64 readGeneration = m_readGeneration;

    std::optional<SessionInteractionSnapshot> snapshot;
    bool failed = false;
    try {
        auto fetching = fetch(target);
        snapshot = co_await std::move(fetching);
    } catch (...) {
        if (token.isCancelled()) co_return;
        // A cancelled request says nothing about the connection, so it must not move the count
        // towards the slower interval.
        if (APIError::from(std::current_exception()).kind() == APIError::Case::cancelled) co_return;
        failed = true;
    }
    if (token.isCancelled()) co_return;
    // Checked before the failure is handled, so a stale poll that failed is not counted either.
    if (m_generation != generation || m_readGeneration != readGeneration || m_isSending) co_return;
    if (!failed) {
        const std::optional<double> observed = snapshot->observedAt.isEmpty()
                                                   ? std::nullopt
                                                   : SessionConversationChronology::seconds(snapshot->observedAt);
        const double nowSeconds = double(now().toMSecsSinceEpoch()) / 1000.0;
        // Clock difference counts in both directions, and exactly 60 s is already refused. The
        // negated comparison also refuses a NaN time, which a plain "greater or equal" test would
        // let through.
        if (!snapshot->matches(target) || !observed || !(std::fabs(*observed - nowSeconds) < kStaleSeconds))
            failed = true;
    }
    if (failed) {
        countFailure();
        co_return;
    }
    std::optional<SessionInteraction> next = snapshot->interaction;
    // A session switch forgets m_submittedID but not the attempt. When the answered prompt shows
    // up again, this restores the id, so it reads as submitted.
    if (next && m_attempted.contains(interactionAttemptKey(target, next->id)) && m_submittedID != next->id)
        setSubmittedID(next->id);
    if (next && !next->isCurrent(now())) next.reset();
    // Copied out here because next is moved away on the following line.
    const std::optional<QString> nextID = next ? std::optional<QString>(next->id) : std::nullopt;
    setInteraction(std::move(next));
    // An error stays while the poll still shows the submitted prompt. After an unconfirmed answer
    // to p1, a poll with p1 keeps the message, while one with p2 or no prompt clears it.
    if (nextID != m_submittedID) setError(std::nullopt);
    setFailureCount(0);
    m_lastSuccessAt = now();
}

QCoro::Task<void> SessionInteractionStore::refresh(APIClient client, SessionConversationTarget target,
                                                   CancellationToken token)
{
    // The coroutine reads client and token from the lambda object, which must therefore outlive
    // it. The inner refresh takes the function by value and holds it until the await ends.
    Fetch fetch = [client, token](SessionConversationTarget polled) -> QCoro::Task<SessionInteractionSnapshot> {
        auto get = client.get<SessionInteractionSnapshot>(interactionRoute(polled), token);
        SessionInteractionSnapshot snapshot = co_await std::move(get);
        co_return snapshot;
    };
    auto running = refresh(std::move(target), std::move(fetch), token);
    co_await std::move(running);
    if (token.isCancelled()) co_return;
    // A failed poll sets no error itself, so what is reported here was left standing by an earlier
    // submit or dismiss.
    reportFailure();
}

QCoro::Task<void> SessionInteractionStore::submit(SessionConversationTarget target, QString interactionID,
                                                  QString action, std::optional<QString> optionID,
                                                  std::optional<QStringList> optionIDs, std::optional<QString> text,
                                                  Send send, CancellationToken token)
{
    if (m_isSending) {
        setError(kChangedError);
        co_return;
    }
    // m_attempted is checked as well as m_isSending, so an answer that ended unconfirmed cannot be
    // sent a second time.
    if (!m_targetKey || *m_targetKey != target.workspaceKey() || !m_interaction || m_interaction->id != interactionID ||
        !m_interaction->actionable || m_attempted.contains(interactionAttemptKey(target, interactionID)) ||
        !m_interaction->isCurrent(now())) {
        setError(kChangedError);
        co_return;
    }
    if (!allows(*m_interaction, action, optionID, optionIDs, text)) {
        setError(kActionError);
        co_return;
    }
    SessionInteractionRequest request;
    request.machine = target.machine;
    request.cli = target.cli;
    request.id = target.id;
    request.interactionId = interactionID;
    request.action = action;
    // Only the fields belonging to the action are filled, so text passed along with a select is
    // not sent.
    if (action == QLatin1String("select")) {
        request.optionId = optionID;
        request.optionIds = optionIDs;
    } else if (action == QLatin1String("submit")) {
        request.text = text;
    }
    request.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();

    const quint64 generation = m_generation;
    // Set directly, not through the setters, so listeners get one signal with all three values in
    // place. All of this happens before the first await: a second submit then meets m_isSending,
    // older polls are stale, and the attempt is on record even if the send fails.
    m_isSending = true;
    m_submittedID = interactionID;
    m_error.reset();
    m_readGeneration = m_nextToken++;
    m_attempted.insert(interactionAttemptKey(target, interactionID));
    Q_EMIT stateChanged();

    std::optional<SessionInteractionReceipt> receipt;
    try {
        auto sending = send(request);
        receipt = co_await std::move(sending);
    } catch (...) {
        // A failed request may still have reached the server, so it is treated like a receipt that
        // does not match: unconfirmed, not free to retry.
        receipt.reset();
    }
    // The outcome no longer concerns what is shown, so only the sending flag is released; without
    // that, later polls and submits would stay blocked.
    if (token.isCancelled() || m_generation != generation) {
        setSending(false);
        co_return;
    }
    if (receipt && receipt->matches(request)) {
        setInteraction(std::nullopt);
        setSending(false);
        co_return;
    }
    // The error is set before sending ends, so a listener that sees the flag drop can already read
    // the reason. The prompt itself stays in place.
    setError(kUnconfirmedError);
    Log::failure(QStringLiteral("session interaction submission unconfirmed"));
    setSending(false);
}

QCoro::Task<void> SessionInteractionStore::submit(APIClient client, SessionConversationTarget target,
                                                  QString interactionID, QString action,
                                                  std::optional<QString> optionID, std::optional<QStringList> optionIDs,
                                                  std::optional<QString> text, CancellationToken token)
{
    Send send = [client, token](SessionInteractionRequest request) -> QCoro::Task<SessionInteractionReceipt> {
        const SessionConversationTarget session{request.machine, request.cli, request.id};
        auto post = client.post<SessionInteractionReceipt>(interactionRoute(session), request.toJsonBytes(), token);
        SessionInteractionReceipt receipt = co_await std::move(post);
        co_return receipt;
    };
    auto running = submit(std::move(target), std::move(interactionID), std::move(action), std::move(optionID),
                          std::move(optionIDs), std::move(text), std::move(send), token);
    co_await std::move(running);
    if (token.isCancelled()) co_return;
    reportFailure();
}

QCoro::Task<void> SessionInteractionStore::dismiss(SessionConversationTarget target, QString interactionID,
                                                   DismissSend send, CancellationToken token)
{
    if (!m_targetKey || *m_targetKey != target.workspaceKey()) co_return;
    if (!m_interaction || m_interaction->id != interactionID || m_interaction->kind != QLatin1String("notice"))
        co_return;
    const quint64 generation = m_generation;
    // The notice disappears at once, and this copy brings it back if the server does not confirm.
    // No attempt is recorded, so the owner can try again.
    const SessionInteraction kept = *m_interaction;
    setInteraction(std::nullopt);
    setError(std::nullopt);
    // A poll started before the dismissal could still carry the notice and would show it again.
    m_readGeneration = m_nextToken++;
    const SessionInteractionDismissRequest request{target.machine, target.cli, target.id, interactionID};
    bool ok = false;
    try {
        auto sending = send(request);
        const SessionInteractionDismissReceipt receipt = co_await std::move(sending);
        ok = receipt.ok;
    } catch (...) {
        ok = false;
    }
    if (token.isCancelled() || m_generation != generation) co_return;
    if (ok) co_return;
    setInteraction(kept);
    setError(kDismissError);
    Log::failure(QStringLiteral("session interaction dismiss unconfirmed"));
}

QCoro::Task<void> SessionInteractionStore::dismiss(APIClient client, SessionConversationTarget target,
                                                   QString interactionID, CancellationToken token)
{
    DismissSend send = [client, token](SessionInteractionDismissRequest request)
        -> QCoro::Task<SessionInteractionDismissReceipt> {
        auto post = client.post<SessionInteractionDismissReceipt>(
            Endpoint::sessionInteractionDismiss(MachineID(request.machine), CLIKind(request.cli), request.id),
            request.toJsonBytes(), token);
        SessionInteractionDismissReceipt receipt = co_await std::move(post);
        co_return receipt;
    };
    auto running = dismiss(std::move(target), std::move(interactionID), std::move(send), token);
    co_await std::move(running);
}

void SessionInteractionStore::reportFailure()
{
    if (!m_error) return;
    // Compares with the last reported text only: the errors A, A, B, A are reported as A, B, A.
    if (m_reportedError == m_error) return;
    m_reportedError = m_error;
    // Recorded before the outbox check, so reportedErrors fills up even without an outbox.
    m_reported.append(*m_error);
    if (!m_errors) return;
    // The outbox persists, throttles and delivers; the detail is one of the
    // store's own sentences, never what the owner typed.
    ErrorOutbox* errors = m_errors;
    // The text is copied into the task because m_error may change or be cleared before the report
    // runs.
    OwnedTask::start(this, QStringLiteral("session interaction failure report"),
                     [errors, detail = *m_error](CancellationToken) -> QCoro::Task<void> {
                         auto reporting = errors->report(kReportKind, AppLogBuild::current(), detail);
                         co_await std::move(reporting);
                     });
}

} // namespace tolvane
