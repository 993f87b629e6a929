/*
 * Keeps the session list current by polling, and starts, resumes and types into sessions. A
 * refresh asks the listener first, because it knows titles, and falls back to plain tmux names;
 * the results go through setters that signal only real changes. A generation number ties each
 * listing to the refresh that began it, so an overtaken answer is dropped. Starting a session runs
 * the launch strategy and then probes tmux until the name exists. Each successful listing also
 * feeds a queue of newly arrived sessions, from which the first is announced.
 */
#include "TolvaneMac/terminal/TmuxStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetError.h"
#include "TolvaneMac/terminal/FleetTerminals.h"
#include "TolvaneMac/terminal/LocalSessionLaunchClient.h"
#include "TolvaneMac/terminal/RemoteLaunchers.h"
#include "TolvaneMac/terminal/TerminalErrorText.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tolvane {

namespace {

QCoro::Task<TmuxListResult> tmuxStoreDefaultList()
{
    // The list is held in a local so that begin() and end() belong to the same object; two calls
    // to clis() would give iterators into two different lists.
    const QStringList keys = TmuxCommands::clis();
    auto task = TmuxCommands::fetchSessions(QSet<QString>(keys.begin(), keys.end()));
    co_return co_await std::move(task);
}

QSet<QString> tmuxStoreAllowedCLIs()
{
    const QStringList keys = TmuxCommands::clis();
    return QSet<QString>(keys.begin(), keys.end());
}

QCoro::Task<void> tmuxStoreDefaultLaunch(QString action, QString cli, QString id)
{
    auto task = LocalSessionLaunchClient::launch(std::move(action), std::move(cli), std::move(id), std::nullopt);
    co_await std::move(task);
}

} // namespace

TmuxStore::TmuxStore(Clock* clock, ListSessions list, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_list(list ? std::move(list) : ListSessions(&tmuxStoreDefaultList))
{
    // Passing an empty set fills in the default strategies, so the other methods can call them
    // without testing for an empty function.
    setStrategies({});
}

TmuxStore::~TmuxStore()
{
    // Cancels the poll's token so that its loop ends instead of waiting for a store that no longer
    // exists.
    if (m_timer) m_timer->cancel();
}

void TmuxStore::setStrategies(Strategies strategies)
{
    // Only the missing entries get defaults, so a caller can replace one strategy and keep the
    // rest. Since the whole set is stored, an entry replaced earlier returns to its default unless
    // it is passed again.
    if (!strategies.signedIn) strategies.signedIn = &FleetAPI::isSignedIn;
    // A lambda is needed here because a function pointer does not carry listenerLive's default
    // session argument.
    if (!strategies.listenerLive) strategies.listenerLive = [] { return TmuxStore::listenerLive(); };
    if (!strategies.tailscale) strategies.tailscale = &TmuxCommands::checkTailscale;
    if (!strategies.hasSession) strategies.hasSession = &TmuxCommands::hasSession;
    if (!strategies.launch) strategies.launch = &tmuxStoreDefaultLaunch;
    m_strategies = std::move(strategies);
}

bool TmuxStore::signedIn() const
{
    return m_strategies.signedIn();
}

void TmuxStore::setSessions(QList<LocalSession> sessions)
{
    // Polls usually bring the same list again, so an equal one returns without a signal. The
    // comparison covers every field, so a changed title or attached flag alone does signal. The
    // setters below work the same way.
    if (sessions == m_sessions) return;
    m_sessions = std::move(sessions);
    Q_EMIT sessionsChanged();
}

void TmuxStore::setOpenCodeSessions(QList<OpenCodeSession> sessions)
{
    if (sessions == m_openCodeSessions) return;
    m_openCodeSessions = std::move(sessions);
    Q_EMIT openCodeSessionsChanged();
}

void TmuxStore::setLastError(std::optional<QString> error)
{
    if (error == m_lastError) return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}

void TmuxStore::setDegraded(std::optional<QString> degraded)
{
    if (degraded == m_degraded) return;
    m_degraded = std::move(degraded);
    Q_EMIT degradedChanged();
}

void TmuxStore::setOpenCodeError(std::optional<QString> error)
{
    if (error == m_openCodeError) return;
    m_openCodeError = std::move(error);
    Q_EMIT openCodeErrorChanged();
}

void TmuxStore::setAttachError(std::optional<QString> error, std::optional<QString> sessionName)
{
    // The text and the session it concerns change together under one signal, so a receiver does
    // not see a new error paired with an old name.
    if (error == m_attachError && sessionName == m_attachErrorSessionName) return;
    m_attachError = std::move(error);
    m_attachErrorSessionName = std::move(sessionName);
    Q_EMIT attachErrorChanged();
}

void TmuxStore::invalidateTimer()
{
    if (!m_timer) return;
    m_timer->cancel();
    m_timer.reset();
    // A listing still under way belongs to the stopped poll: its answer is dropped.
    ++m_generation;
    Q_EMIT timerChanged(false);
}

void TmuxStore::start()
{
    // Calling this while a poll runs replaces the poll. The old token is cancelled first, or two
    // loops would refresh side by side. timerChanged(true) is sent only when there was no timer
    // before.
    if (m_timer) m_timer->cancel();
    const bool hadTimer = m_timer.has_value();
    m_timer = CancellationToken();
    // Refreshes at once, so the first list does not wait a whole interval for the loop below,
    // which sleeps before it refreshes.
    refresh();
    Clock* clock = m_clock;
    QPointer<TmuxStore> self(this);
    OwnedTask::start(
        this, QStringLiteral("tmux poll"),
        [clock, self](CancellationToken token) -> QCoro::Task<void> {
            while (!token.isCancelled()) {
                co_await clock->sleepFor(pollIntervalMs, token);
                // The store can be destroyed during the sleep, so the guarded pointer is tested
                // before each use. The clock is captured separately so that the loop can sleep
                // without going through the store.
                if (token.isCancelled() || !self) co_return;
                self->refresh();
            }
        },
        *m_timer);
    if (!hadTimer) Q_EMIT timerChanged(true);
}

void TmuxStore::stop()
{
    // Comes before the clearing, because ending a running poll also raises the generation; a
    // listing still in flight could otherwise fill the lists again afterwards.
    invalidateTimer();
    setSessions({});
    setOpenCodeSessions({});
}

void TmuxStore::refresh()
{
    ++m_refreshCount;
    // Signed out means nothing to show: sessions and messages are cleared and no request is made.
    // The refresh is still counted.
    if (!signedIn()) {
        setSessions({});
        setOpenCodeSessions({});
        setLastError(std::nullopt);
        setDegraded(std::nullopt);
        return;
    }
    // Taking a new number makes any earlier listing stale. If refresh 5 is still waiting when
    // refresh 6 starts, the answer of 5 is discarded at the generation checks in reload.
    const quint64 generation = ++m_generation;
    OwnedTask::start(this, QStringLiteral("tmux session list"),
                     [this, generation](CancellationToken token) { return reload(generation, token); });
}

QCoro::Task<void> TmuxStore::reload(quint64 generation, CancellationToken token)
{
    // The tailscale check runs beside the listener request.
    QCoro::Task<TailscaleStatus> tailscaleTask = m_strategies.tailscale();
    QCoro::Task<LiveResult> liveTask = m_strategies.listenerLive();
    const LiveResult live = co_await std::move(liveTask);
    token.throwIfCancelled();
    const TailscaleStatus tailscale = co_await std::move(tailscaleTask);
    token.throwIfCancelled();

    // At most one of these two is set. Both stay empty when no OpenCode lister is installed, and
    // then the earlier list and error are left alone.
    std::optional<QList<OpenCodeSession>> openCode;
    std::optional<QString> openCodeFailure;
    if (m_listOpenCode) {
        try {
            auto listing = m_listOpenCode();
            openCode = co_await std::move(listing);
        } catch (...) {
            // A failure here is kept as text and does not end the reload, so the tmux sessions
            // still appear when OpenCode cannot be listed.
            openCodeFailure = TerminalErrorText::of(std::current_exception());
        }
        token.throwIfCancelled();
    }
    // Nothing has been published up to this point. The test follows all the awaits above, so a
    // stale reload leaves no trace.
    if (generation != m_generation) co_return;

    if (m_tailscale != tailscale) {
        m_tailscale = tailscale;
        Q_EMIT tailscaleChanged();
    }
    if (openCode) {
        setOpenCodeSessions(std::move(*openCode));
        setOpenCodeError(std::nullopt);
    } else if (openCodeFailure) {
        const QString text = QStringLiteral("OpenCode sessions unavailable — ") + *openCodeFailure;
        Log::failure(text);
        setOpenCodeError(text);
    }

    // The listener's answer is enough by itself: errors from earlier rounds are cleared, including
    // the attach error, and tmux is not asked.
    if (live.sessions) {
        setLastError(std::nullopt);
        setDegraded(std::nullopt);
        setAttachError(std::nullopt, std::nullopt);
        setSessions(*live.sessions);
        noteAppearances(*live.sessions, true);
        Q_EMIT refreshPublished();
        co_return;
    }

    auto listing = m_list();
    const TmuxListResult result = co_await std::move(listing);
    token.throwIfCancelled();
    // The tmux listing was another wait in which a newer refresh may have started, so the
    // generation is tested again.
    if (generation != m_generation) co_return;
    setLastError(result.error);
    // A failed listing empties the sessions and shows its error. The degraded note appears only
    // when tmux answered in the listener's place, and it puts the listener's failure in front of
    // the notice.
    setSessions(result.success ? result.sessions : QList<LocalSession>{});
    setDegraded(result.success ? std::optional<QString>(live.failure + QStringLiteral(" Showing tmux names instead."))
                               : std::nullopt);
    // A failed listing passes false, so its empty list does not wipe the known names. Otherwise
    // the next good listing would announce every session as new.
    noteAppearances(m_sessions, result.success);
    Q_EMIT refreshPublished();
}

// ---- Starting, resuming, typing ------------------------------------------------

bool TmuxStore::isResumableID(const QString& id)
{
    // Allows 1 to 80 letters, digits, dots, underscores and dashes. "ab-12" passes, while an empty
    // id or "a/b" does not.
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9._-]{1,80}$"));
    return rule.match(id).hasMatch();
}

QCoro::Task<std::optional<QString>> TmuxStore::waitForSession(QString name, QString failure, CancellationToken token)
{
    // Sleeps before each probe, as a session needs a moment to appear. The longest wait is about
    // startChecks times startCheckIntervalMs, plus the time the probes take.
    for (int check = 0; check < startChecks; ++check) {
        try {
            co_await m_clock->sleepFor(startCheckIntervalMs, token);
        } catch (const std::exception&) {
            // A sleep cut short is not an error: the check follows anyway.
        }
        // This test must come before any member is used after the sleep, because the token is
        // cancelled when the store is destroyed.
        if (token.isCancelled()) co_return std::nullopt; // the store is gone
        QCoro::Task<bool> probe = m_strategies.hasSession(name);
        const bool running = co_await std::move(probe);
        if (running) {
            // Refreshes right away so that the new session enters the list without waiting for the
            // next poll.
            refresh();
            co_return name;
        }
    }
    setLastError(failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> TmuxStore::newSession(QString cli)
{
    // A UUID without braces has 36 characters, hex digits and dashes, so the id also meets the
    // rule that resume applies later.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    auto launching = launchAndWait(QStringLiteral("new"), cli, id, QStringLiteral("Could not start "),
                                   QStringLiteral("session did not start (check ") + cli + QStringLiteral(" is installed)"));
    co_return co_await std::move(launching);
}

QCoro::Task<std::optional<QString>> TmuxStore::resume(QString cli, QString id)
{
    QPointer<TmuxStore> self(this);
    const QString name = cli + QLatin1Char('-') + id;
    // A session that already runs is returned without a launch, which would be a second start of
    // the same conversation. Because this comes before the id check, a running session is found
    // whatever its id looks like.
    auto probe = m_strategies.hasSession(name);
    const bool running = co_await std::move(probe);
    if (!self) co_return std::nullopt;
    if (running) {
        refresh();
        co_return name;
    }
    if (!isResumableID(id)) {
        setLastError(QStringLiteral("bad session id"));
        co_return std::nullopt;
    }
    auto launching = launchAndWait(QStringLiteral("resume"), cli, id, QStringLiteral("Could not resume "),
                                   QStringLiteral("resume did not start (is ") + cli + QStringLiteral(" installed?)"));
    co_return co_await std::move(launching);
}

QCoro::Task<std::optional<QString>> TmuxStore::launchAndWait(QString kind, QString cli, QString id, QString failurePrefix,
                                                            QString notStarted)
{
    QPointer<TmuxStore> self(this);
    const QString name = cli + QLatin1Char('-') + id;
    try {
        // The launch has to create a session named exactly CLI, dash, id, since that is the name
        // waited for below.
        auto launching = m_strategies.launch(kind, cli, id);
        co_await std::move(launching);
    } catch (...) {
        const QString text = failurePrefix + cli + QStringLiteral(": ") + TerminalErrorText::of(std::current_exception());
        Log::failure(text);
        // The failure is logged in any case, but it is stored only if the store outlived the
        // launch.
        if (self) setLastError(text);
        co_return std::nullopt;
    }
    if (!self) co_return std::nullopt;
    CancellationToken token;
    // Ties the token to the store's life. When the store is destroyed during the wait, the token
    // is cancelled and waitForSession returns before it touches a member.
    QObject::connect(this, &QObject::destroyed, token.state(), [token] { token.cancel(); });
    auto waiting = waitForSession(name, notStarted, token);
    co_return co_await std::move(waiting);
}

QCoro::Task<std::optional<QString>> TmuxStore::sendKeys(QString text, QString sessionName)
{
    // A final carriage return stands for the Enter key and is sent as a command of its own, since
    // the text is typed literally. "ls\r" becomes one command that types "ls" and one that presses
    // Enter.
    const bool enter = text.endsWith(QLatin1Char('\r'));
    const QString body = enter ? text.left(text.size() - 1) : text;
    QList<QStringList> commands{TmuxCommands::typeTextArguments(sessionName, body)};
    if (enter) commands.append(TmuxCommands::pressEnterArguments(sessionName));
    const QString program = TmuxCommands::tmuxProgram();
    for (const QStringList& arguments : commands) {
        auto running = TmuxCommands::runAsync(program, arguments);
        const CommandResult result = co_await std::move(running);
        // The first failure ends the loop, so Enter is not pressed after text that did not arrive.
        // An empty result means success; otherwise it holds tmux's message or its exit status.
        if (result.status != 0) {
            const QString error = result.standardError.trimmed();
            if (!error.isEmpty()) co_return error;
            co_return QStringLiteral("tmux send-keys exited ") + QString::number(result.status);
        }
    }
    co_return std::nullopt;
}

// ---- The listener's list --------------------------------------------------------

QList<LocalSession> TmuxStore::parseLive(const QByteArray& body, const QSet<QString>& allowedCLIs)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // One malformed entry refuses the whole reply, so a partial list is never shown as complete.
    // The caller then falls back to tmux.
    const auto bad = [] { return std::runtime_error("unreadable listener reply"); };
    if (error.error != QJsonParseError::NoError || !document.isObject()) throw bad();
    const QJsonValue sessions = document.object().value(QStringLiteral("sessions"));
    if (!sessions.isArray()) throw bad();
    QList<LocalSession> list;
    for (const QJsonValue& element : sessions.toArray()) {
        if (!element.isObject()) throw bad();
        const QJsonObject o = element.toObject();
        const QJsonValue name = o.value(QStringLiteral("name"));
        const QJsonValue cli = o.value(QStringLiteral("cli"));
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue created = o.value(QStringLiteral("created"));
        const QJsonValue attached = o.value(QStringLiteral("attached"));
        const QJsonValue title = o.value(QStringLiteral("title"));
        if (!name.isString() || !cli.isString() || !id.isString() || !attached.isBool() || !created.isDouble())
            throw bad();
        // JSON numbers arrive as doubles, so the range is checked before the cast to an integer,
        // which would be undefined for huge values. 1700000000 passes; 1.5 does not.
        const double seconds = created.toDouble();
        // An integer that fits the date range; fractions, NaN and huge values are refused.
        if (!std::isfinite(seconds) || std::abs(seconds) > 1e13 || seconds != std::floor(seconds)) throw bad();
        if (!title.isUndefined() && !title.isNull() && !title.isString()) throw bad();
        // Filtering follows the checks, so even an entry with a CLI that is not wanted must be
        // well formed.
        if (!allowedCLIs.contains(cli.toString())) continue;
        LocalSession session;
        session.name = name.toString();
        session.cli = cli.toString();
        session.id = id.toString();
        session.created = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
        session.attached = attached.toBool();
        if (title.isString()) session.title = title.toString();
        list.append(session);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const LocalSession& a, const LocalSession& b) { return a.created > b.created; });
    return list;
}

QCoro::Task<TmuxStore::LiveResult> TmuxStore::listenerLive(URLSession* session)
{
    // The failures handled below come back as text in the LiveResult and not as exceptions, so
    // reload can go on to tmux and show the reason. Only an untrusted file is described in detail;
    // other token errors ask the user to sign in.
    QString token;
    try {
        token = FleetAPI::localListenerToken();
    } catch (const FleetError& error) {
        if (error.kind() == FleetError::Case::untrustedFile)
            co_return LiveResult{std::nullopt, QStringLiteral("Session titles unavailable — ") + error.errorDescription()};
        co_return LiveResult{std::nullopt, QStringLiteral("Sign in to Tolvane to fetch session titles.")};
    } catch (...) {
        co_return LiveResult{std::nullopt, QStringLiteral("Sign in to Tolvane to fetch session titles.")};
    }
    TerminalEndpoint endpoint;
    try {
        auto lookup = FleetTerminals::endpointAsync(MachineID::mac(), FleetTerminals::configPath());
        endpoint = co_await std::move(lookup);
    } catch (...) {
        co_return LiveResult{std::nullopt, QStringLiteral("Session titles unavailable — ") +
                                               TerminalErrorText::of(std::current_exception())};
    }
    const int port = RemoteLaunchers::listenerPort();
    const std::optional<QUrl> url = FleetTerminals::url(QStringLiteral("http"), endpoint.host, port, QStringLiteral("/live"));
    if (!url)
        co_return LiveResult{std::nullopt, QStringLiteral("Session titles unavailable — could not build the listener URL for ") +
                                               endpoint.host + QLatin1Char('.')};
    // The common start of the messages below, each of which adds its own ending, as in "listener
    // at HOST:PORT returned HTTP 500."
    const QString where = QStringLiteral("Session titles unavailable — listener at ") + endpoint.host + QLatin1Char(':') +
                          QString::number(port) + QLatin1Char(' ');
    URLRequest request;
    request.url = *url;
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.timeoutMs = listenerTimeoutMs;
    URLSession* use = session ? session : FleetAPI::networkSession();
    URLSessionResponse response;
    try {
        auto sending = use->data(request);
        response = co_await std::move(sending);
    } catch (...) {
        co_return LiveResult{std::nullopt, where + QStringLiteral("is not answering (") +
                                               TerminalErrorText::of(std::current_exception()) + QStringLiteral(").")};
    }
    const int status = response.head.statusCode;
    if (status != 200) {
        // Only a 401 speaks against the token itself, so other statuses leave it in place.
        if (status == 401) FleetAPI::forgetListenerToken();
        co_return LiveResult{std::nullopt, where + QStringLiteral("returned HTTP ") + QString::number(status) +
                                               QLatin1Char('.')};
    }
    try {
        co_return LiveResult{parseLive(response.data, tmuxStoreAllowedCLIs()), {}};
    } catch (const std::exception&) {
        // The parser's own message is replaced by one that names the host and port that sent the
        // reply.
        co_return LiveResult{std::nullopt, where + QStringLiteral("sent a reply this app could not read.")};
    }
}

// ---- Arrivals and expected exits --------------------------------------------------

void TmuxStore::publishAppeared()
{
    // The announced session is the head of the queue, or none when it is empty. This must run
    // after each change to the queue; it signals only when the head differs.
    std::optional<LocalSession> first;
    if (!m_arrivalQueue.isEmpty()) first = m_arrivalQueue.first();
    if (first == m_appeared) return;
    m_appeared = std::move(first);
    Q_EMIT appearedChanged();
}

void TmuxStore::noteAppearances(const QList<LocalSession>& list, bool ok)
{
    if (!ok) return;
    QSet<QString> names;
    QList<LocalSession> arrivals;
    for (const LocalSession& session : list) {
        names.insert(session.name);
        // A session is an arrival if the previous good listing did not have it and it was not
        // started here. One that vanishes and comes back later counts as new again.
        if (!m_knownNames.contains(session.name) && !m_createdOnThisDevice.contains(session.name)) arrivals.append(session);
    }
    // A name started here is forgotten once it is listed, as the known names cover it from then
    // on. Until that happens it stays, so a slow start is not announced as a stranger.
    for (const QString& name : names) m_createdOnThisDevice.remove(name);
    // The first good listing only records what exists; without this test, every session already
    // running would be announced at launch.
    if (m_hasLoadedOnce) {
        // Sessions that ended before anyone handled them leave the queue, so no ended session is
        // announced. New arrivals join behind those still waiting.
        m_arrivalQueue.removeIf([&names](const LocalSession& s) { return !names.contains(s.name); });
        m_arrivalQueue.append(arrivals);
        publishAppeared();
    }
    m_knownNames = names;
    m_hasLoadedOnce = true;
}

void TmuxStore::consumeArrival(const LocalSession& session)
{
    // Matched by name, because the attached flag or title may have changed since the session was
    // handed out. The next one in the queue is then announced.
    m_arrivalQueue.removeIf([&session](const LocalSession& s) { return s.name == session.name; });
    publishAppeared();
}

std::optional<LocalSession> TmuxStore::justStarted(const QString& name)
{
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    // A name without a dash has no CLI and id to split, so nothing is recorded for it.
    if (dash < 0) return std::nullopt;
    m_createdOnThisDevice.insert(name);
    m_arrivalQueue.removeIf([&name](const LocalSession& s) { return s.name == name; });
    publishAppeared();
    // Stands in until a listing shows the real session. It is only returned, not added to the
    // list, and has no title and counts as not attached.
    LocalSession placeholder;
    placeholder.name = name;
    placeholder.cli = name.left(dash);
    placeholder.id = name.mid(dash + 1);
    placeholder.created = m_clock->now();
    return placeholder;
}

void TmuxStore::expectExitAfterFleetKill(const QString& name)
{
    const QDateTime now = m_clock->now();
    m_expectedExits.insert(name, now);
    // Each new entry also clears out those older than expectedExitKeepMs, so exits that are never
    // asked about do not pile up.
    m_expectedExits.removeIf(
        [&now](const QHash<QString, QDateTime>::iterator& it) { return it.value().msecsTo(now) >= expectedExitKeepMs; });
}

void TmuxStore::cancelExpectedExitAfterFleetKill(const QString& name)
{
    m_expectedExits.remove(name);
}

bool TmuxStore::wasExpectedExit(const QString& name)
{
    const auto it = m_expectedExits.constFind(name);
    if (it == m_expectedExits.constEnd()) return false;
    // An answer uses up its entry, so one kill explains one exit and a second call for the same
    // name gives false. An entry past expectedExitWindowMs is removed too but no longer counts as
    // expected.
    const QDateTime recorded = it.value();
    m_expectedExits.erase(it);
    return recorded.msecsTo(m_clock->now()) < expectedExitWindowMs;
}

} // namespace tolvane
