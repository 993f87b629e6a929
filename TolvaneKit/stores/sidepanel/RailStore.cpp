/*
 * Keeps the side rail's data, selected tab, counts and error state, and refreshes them while the
 * rail is open. A refresh fetches the areas one after another into a working copy and publishes it
 * at the end, so one failing area doesn't lose the others. Edits change the snapshot at once, send
 * the request and then refresh. Failed refreshes are retried quietly twice before an error shows.
 * A generation number, raised with each snapshot change, tells an edit whether its rollback still
 * applies.
 */
#include "TolvaneKit/stores/sidepanel/RailStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/CrashLaunchContext.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/sidepanel/RailError.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

/// The owner's text of a failure.
QString railFailureText(const std::exception_ptr& failure)
{
    // The two known error types supply their own text, other standard exceptions are converted
    // through APIError, and the last handler covers thrown values that aren't exceptions. The
    // pointer must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const RailError& e) {
        return e.message();
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return APIError::from(e).errorDescription();
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

/// One step of a refresh: runs `load` and reports its failure text (none on success).
template <class T, class Apply>
QCoro::Task<std::optional<QString>> railStep(QCoro::Task<T> load, Apply apply)
{
    std::exception_ptr failure;
    try {
        T value = co_await std::move(load);
        // Inside the try block, so an exception while storing the value counts as a failure of the
        // step too.
        apply(std::move(value));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return railFailureText(failure);
    co_return std::nullopt;
}

QString railIsoNow(const QDateTime& now)
{
    // The quoted Z is literal text and converts nothing, so the time must be turned into UTC
    // first: 14:00 at +02:00 becomes 12:00:00.000Z.
    return now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

} // namespace

/// The coroutine bodies: free functions over a guarded store, so nothing
/// reads a dangling `this` after an await.
struct RailStoreAccess {
    static QCoro::Task<void> refresh(QPointer<RailStore> self)
    {
        // One refresh runs at a time; a second caller returns at once and doesn't wait for the
        // first.
        if (!self || self->m_isRefreshing) co_return;
        self->m_isRefreshing = true;
        const RailClient client = self->m_client;
        // Requests carry the store-wide token that the destructor cancels, not the token of the
        // polling or retry task that called. The copy stays usable after the store is gone.
        const CancellationToken life = self->m_life;
        // Starts from the present snapshot, so an area whose request fails keeps its previous
        // data.
        RailSnapshot working = self->m_snapshot;
        QSet<RailTab> failed;
        QStringList failures;
        // Records a failure as "area: text" and marks the tab it belongs to. The counts belong to
        // no tab, so their failure adds text without marking one. To Do and Session have two
        // requests each, and either one failing marks the tab.
        const auto note = [&](const std::optional<QString>& failure, const char* area, std::optional<RailTab> tab) {
            if (!failure) return;
            failures.append(QLatin1String(area) + QStringLiteral(": ") + *failure);
            if (tab) failed.insert(*tab);
        };

        // The callbacks write into this coroutine's locals by reference, which works because each
        // step is awaited before the frame can end.
        auto s1 = railStep(client.summary(life), [&](RailSummary v) { working.summary = std::move(v); });
        note(co_await std::move(s1), "Counts", std::nullopt);
        if (!self) co_return;
        auto s2 = railStep(client.todoLists(life), [&](RailClient::TodoLists v) {
            working.todos = std::move(v.todos);
            working.older = std::move(v.older);
        });
        note(co_await std::move(s2), "To Do", RailTab::todo);
        if (!self) co_return;
        auto s3 = railStep(client.pages(life), [&](QList<RailPage> v) { working.pages = std::move(v); });
        note(co_await std::move(s3), "Pages", RailTab::pages);
        if (!self) co_return;
        auto s4 = railStep(client.files(life), [&](RailFiles v) { working.files = std::move(v); });
        note(co_await std::move(s4), "Session", RailTab::session);
        if (!self) co_return;
        auto s5 = railStep(client.helpers(life), [&](QList<RailHelper> v) { working.helpers = std::move(v); });
        note(co_await std::move(s5), "Session", RailTab::session);
        if (!self) co_return;
        auto s6 = railStep(client.tests(life), [&](QList<RailTest> v) { working.tests = std::move(v); });
        note(co_await std::move(s6), "To Do", RailTab::todo);
        if (!self) co_return;
        auto s7 = railStep(client.questions(life), [&](QList<RailQuestion> v) { working.questions = std::move(v); });
        note(co_await std::move(s7), "Questions", RailTab::questions);
        if (!self) co_return;

        // The flag is still set here, so a signal handler that asks for a refresh returns at once
        // instead of starting a nested one.
        self->finishRefresh(working, failed, failures);
        self->m_isRefreshing = false;
    }

    static QCoro::Task<void> refreshBadge(QPointer<RailStore> self)
    {
        if (!self) co_return;
        const RailClient client = self->m_client;
        std::optional<RailSummary> summary;
        try {
            QCoro::Task<RailSummary> load = client.summary(self->m_life);
            summary = co_await std::move(load);
        } catch (...) {
        }
        // A failure leaves no summary and ends here without error text or retry; the badge keeps
        // its old number.
        if (!self || !summary || *summary == self->m_snapshot.summary) co_return;
        // Copied after the await, so changes published while the request ran are kept and the
        // summary alone is replaced.
        RailSnapshot next = self->m_snapshot;
        next.summary = *summary;
        self->publishSnapshot(next);
    }

    static QCoro::Task<void> retry(QPointer<RailStore> self)
    {
        if (!self) co_return;
        self->cancelRetry();
        // Zeroing the count gives this attempt the full allowance of quiet retries again.
        self->m_consecutiveFailures = 0;
        self->setError(std::nullopt);
        self->setUpdating(false);
        QCoro::Task<void> run = refresh(self);
        co_await std::move(run);
    }

    static QCoro::Task<bool> add(QPointer<RailStore> self, QString text)
    {
        const QString trimmed = text.trimmed();
        if (!self || trimmed.isEmpty()) co_return false;
        const RailClient client = self->m_client;
        std::optional<QString> failure;
        try {
            QCoro::Task<RailTodo> sent = client.add(trimmed, self->m_life);
            co_await std::move(sent);
        } catch (...) {
            failure = railFailureText(std::current_exception());
        }
        if (!self) co_return false;
        if (!failure) self->setError(std::nullopt);
        QCoro::Task<void> reload = refresh(self);
        co_await std::move(reload);
        if (!self) co_return false;
        // Set after the reload because a refresh sets or clears the error itself and would wipe
        // this text.
        if (failure) self->setError(failure);
        co_return !failure.has_value();
    }

    /// The shared road of `setState` and `mark`: the local change, the
    /// request, then the refresh; on failure the entry's previous value comes
    /// back unless a refresh replaced the entry meanwhile.
    template <class Record>
    static QCoro::Task<void> edit(QPointer<RailStore> self, QList<Record> RailSnapshot::*list, QString id,
                                  std::function<void(Record&)> change, QCoro::Task<void> request)
    {
        if (!self) co_return;
        std::optional<Record> before;
        std::optional<Record> after;
        // This reference is used before the await only; afterwards the list is looked up again,
        // since the snapshot may have been replaced.
        QList<Record>& entries = self->m_snapshot.*list;
        for (Record& r : entries)
            if (r.id == id) {
                before = r;
                change(r);
                after = r;
                break;
            }
        // A change that alters nothing, or an id that isn't in the list, raises no signal; the
        // request is still awaited.
        if (before && after != before) {
            ++self->m_generation;
            Q_EMIT self->snapshotChanged();
        }
        // Read after the local change was counted. If that moved it from 4 to 5, a failure rolls
        // back while it is still 5; a snapshot published meanwhile makes it 6, and the newer data
        // stays.
        const quint64 generation = self->m_generation;
        std::optional<QString> failure;
        try {
            co_await std::move(request);
        } catch (...) {
            failure = railFailureText(std::current_exception());
        }
        if (!self) co_return;
        if (failure && before && self->m_generation == generation) {
            for (Record& r : self->m_snapshot.*list)
                if (r.id == id) {
                    r = *before;
                    break;
                }
            ++self->m_generation;
            Q_EMIT self->snapshotChanged();
        }
        if (!failure) self->setError(std::nullopt);
        QCoro::Task<void> reload = refresh(self);
        co_await std::move(reload);
        if (!self) co_return;
        // Shown after the reload for the same reason as in add: the refresh would otherwise clear
        // it.
        if (failure) self->setError(failure);
    }
};

namespace {

// Drops the returned record, so requests with different results fit the one task type that edit
// takes. The refresh brings the new data instead.
QCoro::Task<void> railAwaitTodo(QCoro::Task<RailTodo> task)
{
    co_await std::move(task);
}

QCoro::Task<void> railAwaitTest(QCoro::Task<RailTest> task)
{
    co_await std::move(task);
}

} // namespace

RailStore::RailStore(RailClient client, Services services, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_clock(services.clock ? services.clock : Clock::system())
    , m_breadcrumbs(std::move(services.breadcrumbs))
{
    // Nothing can be connected to the signals yet, so the restored tab and section request have to
    // be read from the store.
    restoreTab();
}

RailStore::~RailStore()
{
    // Coroutines still waiting hold a guarded pointer that is null once the store is gone, and
    // they leave when they see it.
    m_life.cancel();
    if (m_timer) m_timer->cancel();
    if (m_retryTask) m_retryTask->cancel();
}

void RailStore::restoreTab()
{
    // Several names lead to one tab: "tests" selects To Do, and "files" selects Session and also
    // requests its files section. An unknown name keeps the initial tab, whereas openTab falls
    // back to Pages.
    const std::optional<QString> stored = Preferences().string(lastTabStorageKey);
    if (!stored) return;
    const QString& name = *stored;
    if (name == QLatin1String("pages")) setTab(RailTab::pages);
    else if (name == QLatin1String("todo") || name == QLatin1String("tests") || name == QLatin1String("test"))
        setTab(RailTab::todo);
    else if (name == QLatin1String("questions")) setTab(RailTab::questions);
    else if (name == QLatin1String("session")) setTab(RailTab::session);
    else if (name == QLatin1String("ai") || name == QLatin1String("ai_tasks") || name == QLatin1String("aiTasks")
             || name == QLatin1String("helpers") || name == QLatin1String("files"))
        openTab(name);
}

void RailStore::setTab(RailTab tab)
{
    // Written before the equality test, so a stored alias is replaced by the tab's own raw value
    // even when the tab doesn't change.
    Preferences().setValue(lastTabStorageKey, RailTabs::rawValue(tab));
    if (tab == m_tab) return;
    m_tab = tab;
    Q_EMIT tabChanged(tab);
}

void RailStore::record(const QString& name)
{
    if (m_breadcrumbs) m_breadcrumbs->record(QStringLiteral("rail"), name, m_clock->now());
}

void RailStore::setOpen(bool open, const QString& source)
{
    if (open == m_isOpen) return;
    m_isOpen = open;
    const QString word = open ? QStringLiteral("show") : QStringLiteral("hide");
    // The source is appended to the word: opening from "menu" records "show_menu", and an empty
    // source records "show".
    record(source.isEmpty() ? word : word + QLatin1Char('_') + source);
    // Listeners hear of the change before polling begins its first refresh.
    Q_EMIT openChanged(open);
    if (open) startPolling();
    else stopPolling();
}

void RailStore::openSessionSection(RailSessionSection section)
{
    setTab(RailTab::session);
    // Made and signalled anew on each call, even for the same section, after the tab has been
    // selected.
    m_sectionRequest.emplace(section);
    Q_EMIT sessionSectionRequested(*m_sectionRequest);
}

void RailStore::openTab(const QString& name)
{
    if (name == QLatin1String("helpers")) openSessionSection(RailSessionSection::helpers);
    else if (name == QLatin1String("files")) openSessionSection(RailSessionSection::files);
    else if (name == QLatin1String("ai") || name == QLatin1String("ai_tasks") || name == QLatin1String("aiTasks"))
        openSessionSection(RailSessionSection::aiTasks);
    else if (name == QLatin1String("session")) setTab(RailTab::session);
    else if (name == QLatin1String("questions")) setTab(RailTab::questions);
    else if (name == QLatin1String("tests") || name == QLatin1String("test") || name == QLatin1String("todo"))
        setTab(RailTab::todo);
    else setTab(RailTab::pages);
}

bool RailStore::showsEmpty(RailTab tab) const
{
    // An empty list means "nothing there" only after a refresh has finished and when this tab's
    // requests didn't fail in the latest one.
    return m_loaded && !m_failed.contains(tab);
}

qint64 RailStore::count(RailTab tab) const
{
    const RailSummary& summary = m_snapshot.summary;
    switch (tab) {
    case RailTab::session: return 0;
    case RailTab::pages: {
        // Until the first refresh finishes, the counts come from the summary; after that they are
        // taken from the lists, so a local edit shows in the badge at once.
        if (!m_loaded) return summary.pagesWaiting;
        qint64 n = 0;
        for (const RailPage& p : m_snapshot.pages) n += p.waiting ? 1 : 0;
        return n;
    }
    case RailTab::todo: {
        if (!m_loaded) return summary.todosForVesk.value_or(summary.todosOpen) + summary.testsOpen;
        qint64 n = 0;
        for (const RailTodo& t : m_snapshot.todos) {
            // Helper entries and children don't count; an empty parent id is treated like a
            // missing one.
            const bool topLevel = !t.helper && (!t.parentId || t.parentId->isEmpty());
            if (topLevel && t.isForVesk() && t.state == RailTodoState::needsYou) ++n;
        }
        for (const RailTest& t : m_snapshot.tests) n += t.isAnswered() ? 0 : 1;
        return n;
    }
    case RailTab::questions: {
        if (!m_loaded) return summary.questionsWaiting.value_or(0);
        qint64 n = 0;
        for (const RailQuestion& q : m_snapshot.questions) n += q.answeredBy ? 0 : 1;
        return n;
    }
    }
    return 0;
}

qint64 RailStore::badge() const
{
    return count(RailTab::pages) + count(RailTab::todo) + count(RailTab::questions);
}

void RailStore::startPolling()
{
    // Ends the previous loop first, so two polling tasks aren't kept at once.
    stopPolling();
    QPointer<RailStore> self(this);
    Clock* clock = m_clock;
    m_timer = OwnedTask::start(this, QStringLiteral("rail polling"), [self, clock](CancellationToken token) -> QCoro::Task<void> {
        while (!token.isCancelled()) {
            if (!self) co_return;
            QCoro::Task<void> round = RailStoreAccess::refresh(self);
            co_await std::move(round);
            token.throwIfCancelled();
            // The interval starts when a round has ended, so a slow refresh pushes the next one
            // back. The first round runs without waiting.
            QCoro::Task<void> wait = clock->sleepFor(RailStore::pollIntervalMs, token);
            co_await std::move(wait);
        }
    });
}

void RailStore::stopPolling()
{
    if (m_timer) m_timer->cancel();
    m_timer.reset();
    cancelRetry();
}

void RailStore::cancelRetry()
{
    if (m_retryTask) m_retryTask->cancel();
    m_retryTask.reset();
}

void RailStore::scheduleQuietRetry()
{
    if (!quietRetryEnabled) return;
    cancelRetry();
    // The caller has already counted the failure: the first is retried after 2 s, the second after
    // 5 s.
    const qint64 delay = m_consecutiveFailures == 1 ? 2'000 : 5'000;
    QPointer<RailStore> self(this);
    Clock* clock = m_clock;
    m_retryTask = OwnedTask::start(this, QStringLiteral("rail quiet retry"), [self, clock, delay](CancellationToken token) -> QCoro::Task<void> {
        QCoro::Task<void> wait = clock->sleepFor(delay, token);
        co_await std::move(wait);
        token.throwIfCancelled();
        if (!self) co_return;
        QCoro::Task<void> run = RailStoreAccess::refresh(self);
        co_await std::move(run);
    });
}

void RailStore::setError(const std::optional<QString>& error)
{
    if (error == m_error) return;
    m_error = error;
    Q_EMIT statusChanged();
}

void RailStore::setUpdating(bool updating)
{
    if (updating == m_updating) return;
    m_updating = updating;
    Q_EMIT statusChanged();
}

void RailStore::publishSnapshot(const RailSnapshot& snapshot)
{
    // Equal data leaves the generation alone as well as the signal, so a refresh that brings
    // nothing new doesn't block the rollback of a pending edit.
    if (snapshot == m_snapshot) return;
    m_snapshot = snapshot;
    ++m_generation;
    ++m_publishCount;
    Q_EMIT snapshotChanged();
}

void RailStore::finishRefresh(const RailSnapshot& working, const QSet<RailTab>& failed, const QStringList& failures)
{
    bool changedStatus = false;
    // Published even when some areas failed, so those that succeeded show their new data.
    publishSnapshot(working);
    if (failed != m_failed) {
        m_failed = failed;
        changedStatus = true;
    }
    // Set after a failed refresh too; the failed tabs tell a missing answer from an empty list.
    if (!m_loaded) {
        m_loaded = true;
        changedStatus = true;
    }
    std::optional<QString> questionError;
    for (const QString& f : failures)
        if (f.startsWith(QLatin1String("Questions:"))) {
            questionError = f;
            break;
        }
    if (questionError != m_questionError) {
        m_questionError = questionError;
        changedStatus = true;
    }
    // Failed tabs, the loaded flag and the question error share one signal; the error and updating
    // setters below send their own.
    if (changedStatus) Q_EMIT statusChanged();

    if (!failures.isEmpty()) {
        Log::failure(QStringLiteral("rail refresh failed: ") + failures.join(QStringLiteral("; ")));
        ++m_consecutiveFailures;
        // A single failed area counts the whole refresh as failed. Failures 1 and 2 show updating
        // without an error and plan a retry; the third shows the unreachable text and plans none.
        // A clean refresh or a manual retry resets the count.
        if (m_consecutiveFailures < 3) {
            setError(std::nullopt);
            setUpdating(true);
            scheduleQuietRetry();
        } else {
            cancelRetry();
            setError(RailStore::unreachableText);
            setUpdating(false);
        }
    } else {
        m_consecutiveFailures = 0;
        setError(std::nullopt);
        setUpdating(false);
        cancelRetry();
    }
}

QCoro::Task<void> RailStore::refresh()
{
    return RailStoreAccess::refresh(QPointer<RailStore>(this));
}

QCoro::Task<void> RailStore::refreshBadge()
{
    return RailStoreAccess::refreshBadge(QPointer<RailStore>(this));
}

QCoro::Task<void> RailStore::retry()
{
    return RailStoreAccess::retry(QPointer<RailStore>(this));
}

QCoro::Task<bool> RailStore::add(QString text)
{
    return RailStoreAccess::add(QPointer<RailStore>(this), std::move(text));
}

QCoro::Task<void> RailStore::setState(RailTodo todo, RailTodoState state)
{
    // A local time for display until a refresh brings the server's record.
    const QString doneAt = railIsoNow(m_clock->now());
    std::function<void(RailTodo&)> change = [state, doneAt](RailTodo& t) {
        t.state = state;
        // Any state other than done clears the time, so a reopened entry doesn't keep an old one.
        if (state == RailTodoState::done) t.doneAt = doneAt;
        else t.doneAt.reset();
    };
    // QCoro tasks start when they are created, so the request is already under way when edit
    // applies the local change. Its failure surfaces later, where edit awaits it.
    QCoro::Task<void> request = railAwaitTodo(m_client.update(todo.id, state, std::nullopt, m_life));
    return RailStoreAccess::edit<RailTodo>(QPointer<RailStore>(this), &RailSnapshot::todos, todo.id, std::move(change),
                                           std::move(request));
}

QCoro::Task<void> RailStore::mark(RailTest test, QString result, std::optional<QString> note)
{
    std::function<void(RailTest&)> change = [result, note](RailTest& t) {
        t.result = result;
        // Replaces the note even when none is given, which removes an earlier one from the local
        // entry.
        t.note = note;
    };
    QCoro::Task<void> request = railAwaitTest(m_client.markTest(test.id, result, note, m_life));
    return RailStoreAccess::edit<RailTest>(QPointer<RailStore>(this), &RailSnapshot::tests, test.id, std::move(change),
                                           std::move(request));
}

void RailStore::startRefresh()
{
    QPointer<RailStore> self(this);
    // For callers that can't await. The task's own token is ignored, because the refresh uses the
    // store-wide one.
    OwnedTask::start(this, QStringLiteral("rail refresh"), [self](CancellationToken) -> QCoro::Task<void> {
        QCoro::Task<void> run = RailStoreAccess::refresh(self);
        co_await std::move(run);
    });
}

void RailStore::startRetry()
{
    QPointer<RailStore> self(this);
    OwnedTask::start(this, QStringLiteral("rail retry"), [self](CancellationToken) -> QCoro::Task<void> {
        QCoro::Task<void> run = RailStoreAccess::retry(self);
        co_await std::move(run);
    });
}

void RailStore::startSetState(const RailTodo& todo, RailTodoState state)
{
    QPointer<RailStore> self(this);
    // The entry is captured by value, since the reference parameter may end before the task does.
    OwnedTask::start(this, QStringLiteral("rail to-do change"), [self, todo, state](CancellationToken) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<void> run = self->setState(todo, state);
        co_await std::move(run);
    });
}

void RailStore::startMark(const RailTest& test, const QString& result, const std::optional<QString>& note)
{
    QPointer<RailStore> self(this);
    OwnedTask::start(this, QStringLiteral("rail test answer"), [self, test, result, note](CancellationToken) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<void> run = self->mark(test, result, note);
        co_await std::move(run);
    });
}

} // namespace tolvane
