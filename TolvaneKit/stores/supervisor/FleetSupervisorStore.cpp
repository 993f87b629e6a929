/*
 * Sends the supervisor requests and holds what the page shows of them. Page-wide requests go
 * through perform, which keeps one working flag, one error and one presentation, and lets a
 * handler pick extra state out of an accepted answer. Requests on a single approval card go
 * through cardRequest instead, with working marks and errors kept per card id. An approval asked
 * for with requestApproval is remembered as id, tool and arguments, which execute and
 * denyRemembered need. Views learn of changes through the one signal, changed.
 */
#include "TolvaneKit/stores/supervisor/FleetSupervisorStore.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/supervisor/SupervisorRequests.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringDecoder>
#include <QtCore/QUuid>

#include <cmath>

namespace tolvane {

namespace {

// The oldest notices are dropped beyond this number.
constexpr qsizetype supervisorNoticeLimit = 5;

// Only the tail and inspect routes have a layout of their own; any other answer is presented in
// the general shape.
SupervisorPresentation::Shape shapeOf(const Endpoint& endpoint)
{
    if (endpoint.route() == Endpoint::Case::supervisorTail) return SupervisorPresentation::Shape::sessionActivity;
    if (endpoint.route() == Endpoint::Case::supervisorInspect) return SupervisorPresentation::Shape::fleetInspection;
    return SupervisorPresentation::Shape::general;
}

/// The top-level object of `body`; an empty object for anything else.
QJsonObject supervisorAnswerObject(const QByteArray& body)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) return {};
    return doc.object();
}

// Only a literal false under "ok" counts as a refusal. A missing member, or one that is not a
// boolean, such as the text "false", does not.
bool refusedAnswer(const QJsonObject& answer)
{
    const QJsonValue ok = answer.value(QStringLiteral("ok"));
    return ok.isBool() && !ok.toBool();
}

// Only white space starts a new word, and the other letters are lowered: "restart SESSION" becomes
// "Restart Session", but "send_text" becomes "Send_text".
QString capitalisedWords(const QString& text)
{
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
            continue;
        }
        c = start ? c.toUpper() : c.toLower();
        start = false;
    }
    return out;
}

// Gives an empty object when the member is missing or of another type, so callers can chain a
// further lookup without checks and simply find nothing.
QJsonObject objectMember(const QJsonObject& object, const char* key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    return v.isObject() ? v.toObject() : QJsonObject();
}

} // namespace

FleetSupervisorStore::FleetSupervisorStore(APIClient client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
{
}

// Filters on each call and keeps the order of m_cards.
QList<SupervisorApprovalCard> FleetSupervisorStore::pendingApprovals() const
{
    QList<SupervisorApprovalCard> out;
    for (const SupervisorApprovalCard& card : m_cards)
        if (card.isActionable()) out.append(card);
    return out;
}

// The newest notice, as appendNotice adds at the end.
std::optional<QString> FleetSupervisorStore::approvalResult() const
{
    if (m_notices.isEmpty()) return std::nullopt;
    return m_notices.last();
}

QString FleetSupervisorStore::alreadyFinishedMessage()
{
    return QStringLiteral("That approval has already been completed or denied.");
}

// Used by cardRequest only when the refusal carries no error text of its own.
QString FleetSupervisorStore::refusedMessage()
{
    return QStringLiteral("Tolvane refused this exact approval.");
}

QString FleetSupervisorStore::executeWithoutApprovalMessage()
{
    return QStringLiteral("Request approval for this exact session before executing a mutation.");
}

// For a tool "restart session" the text reads "Restart Session completed for", then the machine
// and CLI names joined by a middle dot and closed with a full stop. The denied form leaves the
// tool out.
QString FleetSupervisorStore::resultMessage(const SupervisorApprovalCard& card, bool denied)
{
    const QString where = card.session.machine.displayName() + QStringLiteral(" \u00B7 ") + card.session.cli.displayName() + QLatin1Char('.');
    if (denied) return QStringLiteral("Action denied for ") + where;
    return capitalisedWords(card.tool) + QStringLiteral(" completed for ") + where;
}

// Text for the debug view: a JSON object or array is indented, other valid UTF-8 is shown as it
// came, and bytes that are not valid UTF-8 give an empty string.
QString FleetSupervisorStore::pretty(const QByteArray& body)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error == QJsonParseError::NoError && (doc.isObject() || doc.isArray()))
        return QString::fromUtf8(doc.toJson(QJsonDocument::Indented)).trimmed();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The explicit QString type makes the decoding happen here; the decoder call alone returns a
    // lazy object, and hasError below would have nothing to report yet.
    const QString text = decoder(body);
    return decoder.hasError() ? QString() : text;
}

// Reads a count leniently: anything but a number gives 0, and a fraction is cut toward zero, so
// 2.9 gives 2 and -2.9 gives -2.
qint64 FleetSupervisorStore::integer(const QJsonValue& value)
{
    if (!value.isDouble()) return 0;
    const double d = value.toDouble();
    // The limits are plus and minus 2^63. The upper one is excluded because it does not fit a
    // qint64, and converting such a double would be undefined behaviour; the lower one fits
    // exactly.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return 0;
    // Asks the JSON value for its integer instead of casting d, since a double is exact only up to
    // 2^53: 9007199254740993 would come out of the cast as 9007199254740992.
    if (d == std::floor(d)) return value.toInteger(static_cast<qint64>(d));
    return static_cast<qint64>(std::trunc(d));
}

void FleetSupervisorStore::appendNotice(const QString& text)
{
    m_notices.append(text);
    while (m_notices.size() > supervisorNoticeLimit) m_notices.removeFirst();
}

// Common path of the page-wide requests. A failed or refused request does not throw: it ends
// normally with m_error set, which is how callers that go on with a second request tell the
// outcomes apart.
QCoro::Task<void> FleetSupervisorStore::perform(Endpoint endpoint, QByteArray body, Handler handler, CancellationToken token)
{
    m_isWorking = true;
    // Clearing the error first is what lets callers read m_error afterwards as the result of this
    // very request.
    m_error.reset();
    Q_EMIT changed();

    QByteArray answerBytes;
    std::exception_ptr failure;
    try {
        // The tools route is the only one fetched with GET, so its body is ignored; the others are
        // posted.
        if (endpoint.route() == Endpoint::Case::supervisorTools) {
            auto fetch = m_client.getData(endpoint, token);
            answerBytes = co_await std::move(fetch);
        } else {
            auto send = m_client.postData(endpoint, body, token);
            answerBytes = co_await std::move(send);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Stands outside the try, so cancellation leaves as an exception instead of becoming error
    // text, and nothing from a cancelled request is applied.
    token.throwIfCancelled();

    // An error also removes the previous presentation and payload, so an old answer is not shown
    // beside a new failure.
    const auto fail = [this](const QString& text) {
        m_error = text;
        m_presentation.reset();
        m_debugPayload.clear();
    };
    if (failure) {
        fail(ErrorUserText::of(failure));
    } else {
        const QJsonObject answer = supervisorAnswerObject(answerBytes);
        if (refusedAnswer(answer)) {
            // A refusal is shown with the wording of a decoding error for this path; the answer's
            // own error text is not used here, unlike in cardRequest.
            fail(APIError::decoding(endpoint.path(), {}).errorDescription());
        } else {
            m_presentation = SupervisorPresentation::make(shapeOf(endpoint), answer);
            m_debugPayload = pretty(answerBytes);
            const QJsonValue tools = answer.value(QStringLiteral("tools"));
            if (tools.isArray()) {
                QStringList names;
                // The names are taken over only if every element is text: ["a", 3] leaves m_tools
                // as it was, while an empty array empties it.
                bool allText = true;
                for (const QJsonValue& v : tools.toArray()) {
                    allText = allText && v.isString();
                    names.append(v.toString());
                }
                if (allText) m_tools = names;
            }
            // Runs only for accepted answers, and before the final signal, so what the handler
            // changes is announced together with the presentation.
            if (handler) handler(answer);
        }
    }
    m_isWorking = false;
    Q_EMIT changed();
}

// Replaces the state from the tools answer as a whole: a missing member empties its list or sets
// its count to 0 instead of keeping the old value. Here the tool names are the keys of an object.
void FleetSupervisorStore::applyTools(const QJsonObject& answer)
{
    const QJsonValue tools = answer.value(QStringLiteral("tools"));
    QStringList names = tools.isObject() ? tools.toObject().keys() : QStringList();
    std::sort(names.begin(), names.end());
    m_tools = names;

    const QJsonValue cards = answer.value(QStringLiteral("approvalCards"));
    m_cards.clear();
    if (cards.isArray()) {
        try {
            // The list is decoded in one piece, so a single card that cannot be read leaves no
            // cards at all rather than a partial list.
            m_cards = json::decode<QList<SupervisorApprovalCard>>(cards, QStringLiteral("approvalCards"));
        } catch (const JsonError&) {
            m_cards.clear();
        }
    }
    const QJsonObject summary = objectMember(answer, "approvalSummary");
    m_finished = integer(summary.value(QStringLiteral("finished")));
    // Approvals granted but not yet used still need someone to run them, so they count as
    // awaiting: 2 pending and 1 approvedUnconsumed give 3.
    m_awaiting = integer(summary.value(QStringLiteral("pending"))) + integer(summary.value(QStringLiteral("approvedUnconsumed")));
}

QCoro::Task<void> FleetSupervisorStore::loadTools(CancellationToken token)
{
    auto run = perform(Endpoint::supervisorTools(), {}, [this](const QJsonObject& a) { applyTools(a); }, token);
    co_await std::move(run);
}

// Without a machine the key is left out of the body altogether, not sent as null.
QCoro::Task<void> FleetSupervisorStore::inspect(std::optional<MachineID> machine, CancellationToken token)
{
    json::ObjectWriter w;
    if (machine) w.set(QStringLiteral("machine"), machine->rawValue);
    auto run = perform(Endpoint::supervisorInspect(), w.toOrderedBytes(), {}, token);
    co_await std::move(run);
}

QCoro::Task<void> FleetSupervisorStore::tail(SupervisorSession session, CancellationToken token)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("session"), session.writer());
    auto run = perform(Endpoint::supervisorTail(), w.toOrderedBytes(), {}, token);
    co_await std::move(run);
}

// The target CLI is passed on as its raw text, or as nullopt when none was chosen.
QCoro::Task<void> FleetSupervisorStore::preflight(SupervisorSession session, std::optional<CLIKind> targetCLI,
                                                  CancellationToken token)
{
    SupervisorPreflightRequest request{session, targetCLI ? std::optional<QString>(targetCLI->rawValue) : std::nullopt};
    auto run = perform(Endpoint::supervisorPreflight(), request.toJsonBytes(), {}, token);
    co_await std::move(run);
}

QCoro::Task<void> FleetSupervisorStore::requestApproval(QString tool, SupervisorSession session, std::optional<QString> detail,
                                                        CancellationToken token)
{
    // A new id for each call, so two requests with the same tool and detail still carry different
    // arguments.
    const QString clientEventID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const SupervisorActionArgs args = SupervisorActionArgs::canonical(tool, detail, clientEventID);
    // Forgotten before the request goes out: if it fails, execute cannot run with an approval left
    // from an earlier request.
    m_approvalID.reset();
    m_approvalTool.reset();
    m_approvalArgs.reset();
    const SupervisorApprovalRequest request{tool, session, args};
    auto run = perform(Endpoint::supervisorApproval(), request.toJsonBytes(),
                       [this, tool, args](const QJsonObject& answer) {
                           // The id may sit in three places, tried in this order: approval.id,
                           // approvalId, then id. For {"approval":{"id":"a1"},"id":"x"} the result
                           // is a1. If none is text, no id is kept and execute will ask for a new
                           // approval.
                           const QJsonValue nested = objectMember(answer, "approval").value(QStringLiteral("id"));
                           const QJsonValue flat = answer.value(QStringLiteral("approvalId"));
                           const QJsonValue plain = answer.value(QStringLiteral("id"));
                           if (nested.isString()) m_approvalID = nested.toString();
                           else if (flat.isString()) m_approvalID = flat.toString();
                           else if (plain.isString()) m_approvalID = plain.toString();
                           else m_approvalID.reset();
                           m_approvalTool = tool;
                           // The same arguments that were sent for approval are kept, so execute
                           // repeats them exactly, including the event id, instead of building new
                           // ones.
                           m_approvalArgs = args;
                       },
                       token);
    co_await std::move(run);
    // Stops here because the reload goes through perform, which would clear this error before the
    // user could read it.
    if (m_error) co_return;
    auto reload = loadTools(token);
    co_await std::move(reload);
}

QCoro::Task<void> FleetSupervisorStore::clearFinishedApprovals(CancellationToken token)
{
    // Nothing to clear, so no request is sent and no signal is emitted.
    if (m_finished < 1) co_return;
    json::ObjectWriter w;
    w.set(QStringLiteral("confirmation"), QStringLiteral("clear-finished"));
    auto run = perform(Endpoint::supervisorClearFinished(), w.toOrderedBytes(),
                       [this](const QJsonObject& answer) {
                           const QJsonObject cleared = objectMember(answer, "cleared");
                           const QJsonObject retained = objectMember(answer, "retained");
                           const qint64 total = integer(cleared.value(QStringLiteral("total")));
                           // The counts come from what the server says it retained, and must be
                           // set before the notice below, which quotes m_awaiting.
                           m_finished = integer(retained.value(QStringLiteral("finished")));
                           m_awaiting = integer(retained.value(QStringLiteral("pending")))
                               + integer(retained.value(QStringLiteral("approvedUnconsumed")));
                           m_cards.removeIf([](const SupervisorApprovalCard& c) { return c.isFinished(); });
                           // With a total of 1 and 2 still waiting this reads "Cleared 1 finished
                           // approval. 2 approvals await action."
                           appendNotice(QStringLiteral("Cleared ") + QString::number(total) + QStringLiteral(" finished approval")
                                        + (total == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(". ")
                                        + QString::number(m_awaiting) + QStringLiteral(" approval")
                                        + (m_awaiting == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" await action."));
                       },
                       token);
    co_await std::move(run);
    if (m_error) co_return;
    // Brings in the server's own cards and counts, replacing the local adjustments made by the
    // handler.
    auto reload = loadTools(token);
    co_await std::move(reload);
}

// Returns nullopt for success and otherwise the text to show on the card. It leaves m_error,
// m_isWorking and the presentation alone, so work on a card does not disturb the rest of the page.
QCoro::Task<std::optional<QString>> FleetSupervisorStore::cardRequest(Endpoint endpoint, QByteArray body, CancellationToken token)
{
    QByteArray answerBytes;
    std::exception_ptr failure;
    try {
        auto send = m_client.postData(endpoint, body, token);
        answerBytes = co_await std::move(send);
    } catch (...) {
        failure = std::current_exception();
    }
    token.throwIfCancelled();
    if (failure) co_return ErrorUserText::of(failure);
    const QJsonObject answer = supervisorAnswerObject(answerBytes);
    if (refusedAnswer(answer)) {
        const QJsonValue error = answer.value(QStringLiteral("error"));
        co_return error.isString() ? error.toString() : refusedMessage();
    }
    co_return std::nullopt;
}

// Answers whether the caller may go on. A finished card gets an error text; a card already being
// worked on is turned away silently, so a second click sends nothing. Marks are kept by id, which
// lets different cards run side by side.
bool FleetSupervisorStore::beginCard(const SupervisorApprovalCard& card)
{
    if (card.isFinished()) {
        m_cardErrors.insert(card.id, alreadyFinishedMessage());
        Q_EMIT changed();
        return false;
    }
    if (m_working.contains(card.id)) return false;
    m_working.insert(card.id);
    m_cardErrors.remove(card.id);
    Q_EMIT changed();
    return true;
}

// Until this removes the mark, beginCard turns the card away. Its signal also announces the card
// error or the notice stored just before, so it has to come last.
void FleetSupervisorStore::endCard(const QString& id)
{
    m_working.remove(id);
    Q_EMIT changed();
}

// Updates the list locally, without a reload: the card goes, the finished count rises by one and a
// notice is added. It emits nothing itself and leaves that to endCard.
void FleetSupervisorStore::finishCard(const SupervisorApprovalCard& card, bool denied)
{
    const QString id = card.id;
    m_cards.removeIf([&id](const SupervisorApprovalCard& c) { return c.id == id; });
    m_finished += 1;
    appendNotice(resultMessage(card, denied));
}

QCoro::Task<void> FleetSupervisorStore::approveAndExecute(SupervisorApprovalCard card, CancellationToken token)
{
    if (!beginCard(card)) co_return;
    // A card approved earlier but not yet executed goes straight to execution. Otherwise approval
    // must succeed first, and a failure there ends the run before anything is executed.
    if (!card.approvedAt) {
        const SupervisorApproveRequest approve{card.id, card.tool, card.session};
        auto approving = cardRequest(Endpoint::supervisorApprove(), approve.toJsonBytes(), token);
        const std::optional<QString> failed = co_await std::move(approving);
        if (failed) {
            m_cardErrors.insert(card.id, *failed);
            endCard(card.id);
            co_return;
        }
    }
    // Repeats the tool, session and arguments stored on the card, so what runs is what the card
    // describes.
    const SupervisorExecuteRequest run{card.tool, card.session, card.id, card.args};
    auto running = cardRequest(Endpoint::supervisorExecute(), run.toJsonBytes(), token);
    const std::optional<QString> failed = co_await std::move(running);
    // On failure the card stays in the list with its error, and beginCard clears that error at the
    // next attempt.
    if (failed) m_cardErrors.insert(card.id, *failed);
    else finishCard(card, false);
    endCard(card.id);
}

// The card is taken by value, so its id and names remain usable after finishCard has removed the
// entry from m_cards.
QCoro::Task<void> FleetSupervisorStore::deny(SupervisorApprovalCard card, std::optional<QString> reason, CancellationToken token)
{
    if (!beginCard(card)) co_return;
    const SupervisorDenyRequest request{card.id, card.tool, card.session, reason};
    auto denying = cardRequest(Endpoint::supervisorDeny(), request.toJsonBytes(), token);
    const std::optional<QString> failed = co_await std::move(denying);
    if (failed) m_cardErrors.insert(card.id, *failed);
    else finishCard(card, true);
    endCard(card.id);
}

// Runs the approval remembered by requestApproval. The session comes from the caller, while the
// tool, id and arguments are the remembered ones; if any of them is missing, no request is sent.
QCoro::Task<void> FleetSupervisorStore::execute(SupervisorSession session, CancellationToken token)
{
    if (!m_approvalID || !m_approvalTool || !m_approvalArgs) {
        m_error = executeWithoutApprovalMessage();
        Q_EMIT changed();
        co_return;
    }
    const SupervisorExecuteRequest request{*m_approvalTool, session, *m_approvalID, *m_approvalArgs};
    auto run = perform(Endpoint::supervisorExecute(), request.toJsonBytes(),
                       [this](const QJsonObject&) {
                           // Forgotten only once the answer is accepted, so an approval is not
                           // sent again after success, while a failed attempt keeps it for another
                           // try.
                           m_approvalID.reset();
                           m_approvalTool.reset();
                           m_approvalArgs.reset();
                       },
                       token);
    co_await std::move(run);
}

// Counterpart of execute for the remembered approval. The arguments are not part of a denial, so
// only the id and the tool have to be present, but all three are forgotten once the denial is
// accepted.
QCoro::Task<void> FleetSupervisorStore::denyRemembered(SupervisorSession session, std::optional<QString> reason,
                                                       CancellationToken token)
{
    if (!m_approvalID || !m_approvalTool) {
        m_error = QStringLiteral("No pending approval exists for this session.");
        Q_EMIT changed();
        co_return;
    }
    const SupervisorDenyRequest request{*m_approvalID, *m_approvalTool, session, reason};
    auto run = perform(Endpoint::supervisorDeny(), request.toJsonBytes(),
                       [this](const QJsonObject&) {
                           m_approvalID.reset();
                           m_approvalTool.reset();
                           m_approvalArgs.reset();
                       },
                       token);
    co_await std::move(run);
}

} // namespace tolvane
