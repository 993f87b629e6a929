#pragma once
// The state of the alert check screen: the alerts loaded so far under the
// chosen filter (pages of 50), the server's counts, the selection, the ids
// with a re-check or an answer in flight, and the last failure line. Every
// server call goes through an `AlertAuditServing`; a main-thread QObject
// with no widget.
//
// - `load()` always starts a first page and replaces the list; `loadMore()`
//   runs only with a cursor, while nothing loads, and appends the items whose
//   ids are not listed yet.
// - A generation, raised by every `load()` and every filter change, drops a
//   page that arrives for a superseded request (a filter switched while the
//   old page was in flight, a next page of the old filter).
// - A re-check keeps the id busy until the first page has been read again; an
//   answer refreshes only that alert. "Agree" sends the checker's own verdict.
// - A selection that is not on the new first page is cleared.
// - Failures set `error` to "<what>: <reason>" and write
//   "DROVANIX alert-check: <the same>"; nothing is thrown but cancellation
//   (the model went away).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/alerts/AlertFilter.h"
#include "TolvaneKit/networking/alerts/AlertAuditServing.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <memory>

namespace tolvane {

class AlertCheckModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pageSize = 50;

    /// With a page, its items, counts and cursor show at once and nothing is sent.
    AlertCheckModel(std::shared_ptr<const AlertAuditServing> service, std::optional<AlertAuditPage> page, QObject* parent = nullptr);
    ~AlertCheckModel() override;

    const QList<AlertAuditItem>& items() const { return m_items; }
    const AlertAuditCounts& counts() const { return m_counts; }
    AlertFilter filter() const { return m_filter; }
    const std::optional<QString>& selectedID() const { return m_selectedID; }
    const std::optional<QString>& error() const { return m_error; }
    bool loading() const { return m_loading; }
    const QSet<QString>& busy() const { return m_busy; }
    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    const std::optional<QString>& nextCursor() const { return m_nextCursor; }
    /// The listed item whose id is `selectedID`; null when none.
    const AlertAuditItem* selected() const;
    /// The listed item with `id`; null when none.
    const AlertAuditItem* find(const QString& id) const;
    /// Index of `id` in `items`, -1 when not listed.
    qsizetype indexOf(const QString& id) const;
    const AlertAuditServing& service() const { return *m_service; }

    void setSelectedID(std::optional<QString> id);
    /// Writes the filter (and supersedes requests in flight); loads nothing.
    void writeFilter(AlertFilter filter);
    /// The screen's own failure line (its settings read).
    void setError(std::optional<QString> error);

    QCoro::Task<void> load();
    QCoro::Task<void> loadMore();
    /// Writes the filter, then loads its first page.
    QCoro::Task<void> setFilter(AlertFilter filter);
    QCoro::Task<void> recheck(AlertAuditItem item);
    QCoro::Task<void> agree(AlertAuditItem item);
    /// The note goes to the service unchanged (empty included).
    QCoro::Task<void> disagree(AlertAuditItem item, AlertVerdict verdict, QString note);

    /// Appends a page as `loadMore` does (ids already listed left out) and
    /// returns how many items were added.
    qsizetype appendPage(AlertAuditPage page);

Q_SIGNALS:
    /// The whole list was replaced.
    void itemsReset();
    /// `count` items were appended at `first`.
    void itemsAppended(qsizetype first, qsizetype count);
    /// The item at `index` was replaced by a fresh copy.
    void itemReplaced(qsizetype index);
    void countsChanged();
    void filterChanged();
    void selectionChanged();
    void errorChanged();
    void loadingChanged();
    void busyChanged();
    void cursorChanged();

private:
    QCoro::Task<void> replace(QString id, CancellationToken life);
    QCoro::Task<void> answer(AlertAuditItem item, AlertVerdict verdict, std::optional<QString> note);
    /// Marks `id` busy and awaits what `send` starts. On a failure writes
    /// `failureMessage`, frees the id and returns false; otherwise clears the
    /// error line and returns true with the id still busy.
    QCoro::Task<bool> sendMarked(QString id, std::function<QCoro::Task<void>()> send, QString failureMessage,
                                 CancellationToken life);
    void fail(const QString& message, const std::exception_ptr& failure);
    void applyFirstPage(AlertAuditPage page);
    void setLoading(bool loading);
    void setCursor(std::optional<QString> cursor);
    void setCounts(const AlertAuditCounts& counts);
    void markBusy(const QString& id, bool busy);
    void reindex();

    std::shared_ptr<const AlertAuditServing> m_service;
    QList<AlertAuditItem> m_items;
    QHash<QString, qsizetype> m_index;
    AlertAuditCounts m_counts;
    AlertFilter m_filter = AlertFilter::all;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_error;
    bool m_loading = false;
    QSet<QString> m_busy;
    std::optional<QString> m_nextCursor;
    quint64 m_generation = 0;
    /// The generation of the first-page load in flight, if any.
    std::optional<quint64> m_firstPageGeneration;
    CancellationToken m_life;
};

} // namespace tolvane
