#include "TolvaneKit/stores/rail/SessionTitleBook.h"

namespace tolvane {

SessionTitleBook::SessionTitleBook(QObject* parent)
    : QObject(parent)
{
}

void SessionTitleBook::rename(const QString& key, const QString& title)
{
    if (m_titles.value(key) == title && m_titles.contains(key)) return;
    m_titles.insert(key, title);
    Q_EMIT titlesChanged();
}

void SessionTitleBook::update(const QList<FleetSearchSession>& rows)
{
    QHash<QString, QString> titles;
    QHash<QString, FleetSearchSession> latest;
    QSet<QString> restarting;
    titles.reserve(rows.size());
    latest.reserve(rows.size());
    for (const FleetSearchSession& row : rows) {
        const QString key = row.id();
        if (!titles.contains(key)) titles.insert(key, row.displayTitle());
        if (!latest.contains(key)) {
            latest.insert(key, row);
            if (row.restart && (row.restart->state == QLatin1String("restarting") ||
                                row.restart->state == QLatin1String("still_starting")))
                restarting.insert(key);
        }
    }
    if (titles != m_titles) {
        m_titles = std::move(titles);
        Q_EMIT titlesChanged();
    }
    if (latest != m_rows) {
        m_rows = std::move(latest);
        Q_EMIT rowsChanged();
    }
    if (restarting != m_restarting) {
        m_restarting = std::move(restarting);
        Q_EMIT restartingIDsChanged();
    }
}

std::optional<QString> SessionTitleBook::title(const QString& key) const
{
    const auto it = m_titles.constFind(key);
    if (it == m_titles.cend()) return std::nullopt;
    return *it;
}

std::optional<FleetSearchSession> SessionTitleBook::row(const QString& key) const
{
    const auto it = m_rows.constFind(key);
    if (it == m_rows.cend()) return std::nullopt;
    return *it;
}

bool SessionTitleBook::isRestarting(const QString& key) const
{
    return m_restarting.contains(key);
}

} // namespace tolvane
