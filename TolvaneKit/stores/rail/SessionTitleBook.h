#pragma once
// The one answer every screen shares about a session of the last loaded list:
// its display title, its latest row and whether it is restarting, keyed by
// session key ("machine|cli|id"). Written by the session-list loaders after
// each load; read by tab titles, headers, the conversation view and the
// composer. Main thread only.
//
// The rows are the loaded list itself (shared with the loader, not copied),
// with each key's place in it: 5,000 rows are not held twice. An update with
// the list it already holds, and no rename since, changes nothing.

#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class SessionTitleBook : public QObject {
    Q_OBJECT
public:
    explicit SessionTitleBook(QObject* parent = nullptr);

    /// Rebuilds the book from a freshly loaded list: the first row of a key
    /// wins; restart states "restarting" and "still_starting" restart. Only a
    /// collection that changed is replaced, and only it signals.
    void update(const QList<FleetSearchSession>& rows);

    std::optional<QString> title(const QString& key) const;
    /// A title the server confirmed for one session (a rename), until the next update.
    void rename(const QString& key, const QString& title);
    std::optional<FleetSearchSession> row(const QString& key) const;
    bool isRestarting(const QString& key) const;

    const QHash<QString, QString>& titles() const { return m_titles; }
    /// The latest row of each key, made on each call.
    QHash<QString, FleetSearchSession> rows() const;
    const QSet<QString>& restartingIDs() const { return m_restarting; }

Q_SIGNALS:
    void titlesChanged();
    void rowsChanged();
    void restartingIDsChanged();

private:
    QHash<QString, QString> m_titles;
    QList<FleetSearchSession> m_list;
    /// The place in `m_list` of each key's first row.
    QHash<QString, qsizetype> m_rowAt;
    QSet<QString> m_restarting;
    /// A title was renamed since the last update.
    bool m_renamed = false;
};

} // namespace tolvane
