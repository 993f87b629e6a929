/*
 * Loads, pages, filters and refreshes the alert list through coroutines that share one pattern:
 * hold the cancellation token and the service locally, await the call with any exception stored,
 * test the token, and only then touch members. List requests also remember the generation they
 * started under, and their page is applied only if that number is unchanged. Re-checks and answers
 * go through sendMarked(), which marks the id busy, and then replace(), which refreshes the one
 * alert. m_items and m_index change together, so positions found by id are right whenever a list
 * signal goes out.
 */
#include "TolvaneKit/views/alerts/AlertCheckModel.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/ErrorUserText.h"

namespace tolvane {

AlertCheckModel::AlertCheckModel(std::shared_ptr<const AlertAuditServing> service, std::optional<AlertAuditPage> page, QObject* parent)
    : QObject(parent), m_service(std::move(service))
{
    if (page) {
        m_items = std::move(page->items);
        m_counts = page->counts;
        m_nextCursor = page->nextCursor;
        reindex();
    }
}

AlertCheckModel::~AlertCheckModel()
{
    // Coroutines still waiting test this token when they resume and throw before they reach a
    // member of the destroyed model.
    m_life.cancel();
}

const AlertAuditItem* AlertCheckModel::find(const QString& id) const
{
    const qsizetype at = indexOf(id);
    // The pointer leads into m_items, so it holds only until the list next changes; don't keep it
    // across a co_await.
    return at < 0 ? nullptr : &m_items.at(at);
}

qsizetype AlertCheckModel::indexOf(const QString& id) const
{
    return m_index.value(id, -1);
}

const AlertAuditItem* AlertCheckModel::selected() const
{
    return m_selectedID ? find(*m_selectedID) : nullptr;
}

void AlertCheckModel::setSelectedID(std::optional<QString> id)
{
    if (id == m_selectedID) return;
    m_selectedID = std::move(id);
    Q_EMIT selectionChanged();
}

void AlertCheckModel::writeFilter(AlertFilter filter)
{
    // Raised before the equality test, so writing the same filter again also drops a page in
    // flight.
    ++m_generation;
    if (filter == m_filter) return;
    m_filter = filter;
    Q_EMIT filterChanged();
}

void AlertCheckModel::setError(std::optional<QString> error)
{
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void AlertCheckModel::setLoading(bool loading)
{
    if (loading == m_loading) return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void AlertCheckModel::setCursor(std::optional<QString> cursor)
{
    if (cursor == m_nextCursor) return;
    m_nextCursor = std::move(cursor);
    Q_EMIT cursorChanged();
}

void AlertCheckModel::setCounts(const AlertAuditCounts& counts)
{
    if (counts == m_counts) return;
    m_counts = counts;
    Q_EMIT countsChanged();
}

void AlertCheckModel::markBusy(const QString& id, bool busy)
{
    // Lets busyChanged go out only when the set really changes; marking an id busy twice signals
    // once, and a single release frees it.
    const bool changed = busy ? !m_busy.contains(id) : m_busy.contains(id);
    if (!changed) return;
    if (busy) m_busy.insert(id);
    else m_busy.remove(id);
    Q_EMIT busyChanged();
}

void AlertCheckModel::reindex()
{
    m_index.clear();
    m_index.reserve(m_items.size());
    // Walked backwards so that a repeated id keeps its first index.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) m_index.insert(m_items.at(i).id, i);
}

void AlertCheckModel::fail(const QString& message, const std::exception_ptr& failure)
{
    const QString text = message + QStringLiteral(": ") + ErrorUserText::of(failure);
    setError(text);
    Log::failure(QStringLiteral("alert-check: ") + text);
}

void AlertCheckModel::applyFirstPage(AlertAuditPage page)
{
    // The order matters: the index is rebuilt before itemsReset so that receivers can look up ids
    // at once, and the selection is checked last, against the new list.
    m_items = std::move(page.items);
    reindex();
    Q_EMIT itemsReset();
    setCounts(page.counts);
    setCursor(page.nextCursor);
    setError(std::nullopt);
    if (m_selectedID && !m_index.contains(*m_selectedID)) setSelectedID(std::nullopt);
}

qsizetype AlertCheckModel::appendPage(AlertAuditPage page)
{
    const qsizetype first = m_items.size();
    for (AlertAuditItem& item : page.items) {
        if (m_index.contains(item.id)) continue;
        // The size before the append is the position the item is about to take. Indexing each item
        // at once also drops an id repeated within the page. With 50 items listed and a page of 50
        // of which 2 are known, the signal carries first 50 and count 48.
        m_index.insert(item.id, m_items.size());
        m_items.append(std::move(item));
    }
    const qsizetype added = m_items.size() - first;
    if (added > 0) Q_EMIT itemsAppended(first, added);
    return added;
}

QCoro::Task<void> AlertCheckModel::load()
{
    const CancellationToken life = m_life;
    const std::shared_ptr<const AlertAuditServing> service = m_service;
    // Raising the number supersedes earlier first pages and next pages alike. If this load gets 5
    // and another starts and gets 6, the answer to 5 finds a mismatch and is dropped, its failure
    // included.
    const quint64 generation = ++m_generation;
    m_firstPageGeneration = generation;
    setLoading(true);
    std::optional<AlertAuditPage> page;
    std::exception_ptr failure;
    try {
        auto sent = service->list(pageSize, std::nullopt, AlertFilterNames::verdict(m_filter), life);
        page = co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    life.throwIfCancelled();
    // Only the load that owns the mark clears it. An older load that ends late finds a newer
    // number and leaves it, so loadMore() stays blocked until the newest first page is answered.
    if (m_firstPageGeneration == generation) m_firstPageGeneration.reset();
    if (generation == m_generation) {
        if (page) applyFirstPage(std::move(*page));
        else fail(QStringLiteral("The alert list could not load"), failure);
    }
    setLoading(false);
}

QCoro::Task<void> AlertCheckModel::loadMore()
{
    // A first page of the current filter still on its way makes the cursor stale.
    if (!m_nextCursor || m_loading || m_firstPageGeneration) co_return;
    const CancellationToken life = m_life;
    const std::shared_ptr<const AlertAuditServing> service = m_service;
    // Read but not raised: a next page extends the current list and must not supersede anything,
    // yet it must notice when a load or filter change supersedes it.
    const quint64 generation = m_generation;
    setLoading(true);
    std::optional<AlertAuditPage> page;
    std::exception_ptr failure;
    try {
        auto sent = service->list(pageSize, m_nextCursor, AlertFilterNames::verdict(m_filter), life);
        page = co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    life.throwIfCancelled();
    if (generation == m_generation) {
        if (page) {
            // Taken out first because the page is moved into appendPage() below.
            const AlertAuditCounts counts = page->counts;
            std::optional<QString> cursor = page->nextCursor;
            appendPage(std::move(*page));
            setCounts(counts);
            setCursor(std::move(cursor));
            setError(std::nullopt);
        } else {
            // The cursor is left as it was, so a later loadMore() asks for the same page again.
            fail(QStringLiteral("More alerts could not load"), failure);
        }
    }
    setLoading(false);
}

QCoro::Task<void> AlertCheckModel::setFilter(AlertFilter filter)
{
    // Must come before load(), which reads m_filter when it builds the request.
    writeFilter(filter);
    auto loading = load();
    co_await std::move(loading);
}

// The parameters are taken by value because the coroutine outlives the caller's expression. A
// failure becomes the error line and a normal return, so callers carry on with their next step.
QCoro::Task<void> AlertCheckModel::replace(QString id, CancellationToken life)
{
    const std::shared_ptr<const AlertAuditServing> service = m_service;
    std::optional<AlertAuditItem> fresh;
    std::exception_ptr failure;
    try {
        auto sent = service->item(id, life);
        fresh = co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    life.throwIfCancelled();
    if (!fresh) {
        fail(QStringLiteral("The alert could not refresh"), failure);
        co_return;
    }
    // Looked up only after the wait, since the list may have been replaced or extended in the
    // meantime and an earlier position could point at another alert.
    const qsizetype at = indexOf(id);
    if (at < 0) co_return; // it left the list meanwhile
    if (m_items.at(at) == *fresh) co_return;
    m_items[at] = std::move(*fresh);
    Q_EMIT itemReplaced(at);
}

// Holding `send` by value keeps whatever it captured alive until the call has finished. After a
// true result the caller has to free the id itself.
QCoro::Task<bool> AlertCheckModel::sendMarked(QString id, std::function<QCoro::Task<void>()> send, QString failureMessage,
                                              CancellationToken life)
{
    markBusy(id, true);
    bool sent = false;
    std::exception_ptr failure;
    try {
        auto sending = send();
        co_await std::move(sending);
        sent = true;
    } catch (...) {
        failure = std::current_exception();
    }
    life.throwIfCancelled();
    if (!sent) {
        fail(failureMessage, failure);
        markBusy(id, false);
        co_return false;
    }
    setError(std::nullopt);
    co_return true;
}

QCoro::Task<void> AlertCheckModel::recheck(AlertAuditItem item)
{
    const CancellationToken life = m_life;
    const std::shared_ptr<const AlertAuditServing> service = m_service;
    const QString id = item.id;
    auto sending = sendMarked(id, [service, id, life] { return service->recheck(id, life); },
                              QStringLiteral("Could not start the check"), life);
    if (!co_await std::move(sending)) co_return;
    auto refresh = replace(id, life);
    co_await std::move(refresh);
    life.throwIfCancelled();
    // Neither replace() nor load() throws for a failed request, so the id is freed below even when
    // the refresh or the reload goes wrong.
    auto reload = load();
    co_await std::move(reload);
    life.throwIfCancelled();
    markBusy(id, false);
}

QCoro::Task<void> AlertCheckModel::agree(AlertAuditItem item)
{
    if (!item.check.verdict) co_return;
    // Copied out before the item is moved into answer(). An alert without a verdict has nothing to
    // agree with, so nothing is sent. The missing note stays distinct from the empty one that
    // disagree() may pass on.
    const AlertVerdict verdict = *item.check.verdict;
    auto sent = answer(std::move(item), verdict, std::nullopt);
    co_await std::move(sent);
}

QCoro::Task<void> AlertCheckModel::disagree(AlertAuditItem item, AlertVerdict verdict, QString note)
{
    auto sent = answer(std::move(item), verdict, std::move(note));
    co_await std::move(sent);
}

QCoro::Task<void> AlertCheckModel::answer(AlertAuditItem item, AlertVerdict verdict, std::optional<QString> note)
{
    const CancellationToken life = m_life;
    const std::shared_ptr<const AlertAuditServing> service = m_service;
    const QString id = item.id;
    auto sending = sendMarked(id, [service, id, verdict, note, life] { return service->feedback(id, verdict, note, life); },
                              QStringLiteral("Your answer could not be saved"), life);
    if (!co_await std::move(sending)) co_return;
    auto refresh = replace(id, life);
    co_await std::move(refresh);
    // The wait may have outlasted the model, so the token is tested again before m_busy is
    // touched.
    life.throwIfCancelled();
    markBusy(id, false);
}

} // namespace tolvane
