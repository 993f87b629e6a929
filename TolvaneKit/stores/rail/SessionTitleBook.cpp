/*
 * Keeps the titles, rows and restart flags of the last session list in step, and signals only for
 * the parts that changed. An update replaces the list and its index of positions together, since a
 * stored position is valid only for the list it was built from. A rename changes a title between
 * two updates and raises a flag that makes the next update run in full.
 */
#include "TolvaneKit/stores/rail/SessionTitleBook.h"

namespace tolvane {

SessionTitleBook::SessionTitleBook(QObject* parent)
    : QObject(parent)
{
}

void SessionTitleBook::rename(const QString& key, const QString& title)
{
    // For an absent key value() gives an empty string, so contains() is needed to let a first,
    // empty title through.
    if (m_titles.value(key) == title && m_titles.contains(key)) return;
    m_titles.insert(key, title);
    m_renamed = true;
    Q_EMIT titlesChanged();
}

void SessionTitleBook::update(const QList<FleetSearchSession>& rows)
{
    // A reload that answered the same list: the rows held stay (the loader
    // may keep its own copy of them rather than the fresh one).
    if (!m_renamed && rows == m_list) return;
    QHash<QString, QString> titles;
    QHash<QString, qsizetype> rowAt;
    QSet<QString> restarting;
    titles.reserve(rows.size());
    rowAt.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FleetSearchSession& row = rows.at(i);
        const QString key = row.id();
        if (rowAt.contains(key)) continue;
        titles.insert(key, row.displayTitle());
        rowAt.insert(key, i);
        if (row.restart && (row.restart->state == QLatin1String("restarting") ||
                            row.restart->state == QLatin1String("still_starting")))
            restarting.insert(key);
    }
    // The rows changed when some key's latest row did.
    bool anyRowChanged = rowAt.size() != m_rowAt.size();
    // Must run while m_list is still the old list, as the old positions point into it. Equal sizes
    // plus every new key found among the old ones mean equal key sets. Order does not count: [A,
    // B] reloaded as [B, A] with equal rows gives no rowsChanged.
    for (auto it = rowAt.cbegin(); !anyRowChanged && it != rowAt.cend(); ++it) {
        const auto was = m_rowAt.constFind(it.key());
        anyRowChanged = was == m_rowAt.cend() || !(m_list.at(*was) == rows.at(*it));
    }
    m_list = rows;
    m_rowAt = std::move(rowAt);
    m_renamed = false;
    if (titles != m_titles) {
        m_titles = std::move(titles);
        Q_EMIT titlesChanged();
    }
    if (anyRowChanged) Q_EMIT rowsChanged();
    if (restarting != m_restarting) {
        m_restarting = std::move(restarting);
        Q_EMIT restartingIDsChanged();
    }
}

QHash<QString, FleetSearchSession> SessionTitleBook::rows() const
{
    QHash<QString, FleetSearchSession> out;
    out.reserve(m_rowAt.size());
    for (auto it = m_rowAt.cbegin(); it != m_rowAt.cend(); ++it) out.insert(it.key(), m_list.at(*it));
    return out;
}

std::optional<QString> SessionTitleBook::title(const QString& key) const
{
    const auto it = m_titles.constFind(key);
    if (it == m_titles.cend()) return std::nullopt;
    return *it;
}

std::optional<FleetSearchSession> SessionTitleBook::row(const QString& key) const
{
    const auto it = m_rowAt.constFind(key);
    if (it == m_rowAt.cend()) return std::nullopt;
    return m_list.at(*it);
}

bool SessionTitleBook::isRestarting(const QString& key) const
{
    return m_restarting.contains(key);
}

} // namespace tolvane
