#pragma once
// The application's picture of session tags: every tagged session's entry by
// row key ("machine|cli|id"), the tag limits the server announced (the
// fallback until it announces any) and the text of the last failed refresh.
// Refreshes replace entries and limits only when they differ, so an
// unchanged index notifies nobody; adds and removes are applied once the
// server confirmed them, under the identity it echoes; clean-ups refresh
// after success only. Main thread only; nothing is written anywhere.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/organizer/SessionTagCleanup.h"
#include "TolvaneKit/models/organizer/SessionTags.h"
#include "TolvaneKit/networking/tags/SessionTagsAPI.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class SessionTagsStore : public QObject {
    Q_OBJECT
public:
    /// `session` is not owned and must outlive the store. Makes no request.
    SessionTagsStore(APIClient client, URLSession* session, QObject* parent = nullptr);

    const QHash<QString, SessionTagEntry>& entries() const { return m_entries; }
    const SessionTagLimits& limits() const { return m_limits; }
    const std::optional<QString>& error() const { return m_error; }

    /// The row's tags in the server's order; empty without an entry.
    QList<SessionTag> tags(const QString& rowKey) const;
    QList<SessionTag> tags(const QString& machine, const QString& cli, const QString& id) const;
    std::optional<SessionTagEntry> entry(const QString& rowKey) const;
    /// A system tag named exactly "automation".
    bool isAutomation(const QString& machine, const QString& cli, const QString& id) const;
    /// System names sorted, then owner names that are no system name anywhere, sorted; each once.
    QStringList presentTagNames() const;
    /// The distinct names of all owner tags, sorted.
    QStringList presentUserTagNames() const;
    /// Every entry's row key with the set of its tag names (also when empty).
    QHash<QString, QSet<QString>> namesByRow() const;

    /// Reloads the index; never throws. A failure keeps entries and limits and
    /// sets `error` (logged once per new text); a cancellation changes nothing.
    QCoro::Task<void> refresh(CancellationToken token = CancellationToken::none());
    /// Nothing on success, the failure text otherwise; never throws.
    QCoro::Task<std::optional<QString>> add(QString tag, SessionTagIdentity session);
    QCoro::Task<std::optional<QString>> remove(QString tag, SessionTagIdentity session);
    /// A dry run; throws the client's error.
    QCoro::Task<SessionTagCleanupResult> previewCleanup(SessionTagCleanupTarget target);
    /// The real clean-up, then a refresh to completion; throws the client's
    /// error (and makes no refresh) on failure.
    QCoro::Task<SessionTagCleanupResult> cleanup(SessionTagCleanupTarget target);

    /// Applies a decoded index as `refresh` does (exposed for measuring).
    void applyIndex(SessionTagIndex index);

Q_SIGNALS:
    void entriesChanged();
    void limitsChanged();
    void errorChanged();

private:
    QCoro::Task<std::optional<QString>> write(QString label, QCoro::Task<SessionTagUpdate> operation);
    void applyUpdate(const SessionTagUpdate& update);
    void setError(std::optional<QString> error);

    SessionTagsAPI m_api;
    QHash<QString, SessionTagEntry> m_entries;
    SessionTagLimits m_limits = SessionTagLimits::fallback();
    std::optional<QString> m_error;
};

} // namespace tolvane
