#pragma once
// The window of rows a transcript shows: the newest `limit` rows that pass the
// caller's filter, held back at a frozen oldest row while the reader is not
// following the newest row, and widened a page at a time by loads of earlier
// rows. Generic over the row type; row ids are compared by value, and ids of
// different kinds never match.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <algorithm>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace tolvane {

class ChatTranscriptWindow {
public:
    using RowID = std::variant<QString, qint64, QUuid>;

    struct KeepVisible {
        RowID id;
        qint64 serial = 1;
        qsizetype added = 0;
        bool operator==(const KeepVisible&) const = default;
    };

    template <class Row> struct Latest {
        QList<Row> items;
        bool hasEarlier = false;
    };

    /// The size of the first window and of one load of earlier rows.
    static constexpr qsizetype pageSize = 300;

    /// `limit` below 1 is raised to 1.
    explicit ChatTranscriptWindow(qsizetype limit = pageSize)
        : m_limit(std::max<qsizetype>(limit, 1))
    {
    }

    qsizetype limit() const { return m_limit; }
    const std::optional<RowID>& frozenOldest() const { return m_frozenOldest; }
    const std::optional<KeepVisible>& keepVisible() const { return m_keepVisible; }

    /// The shown rows, oldest first, and whether a matching row precedes them.
    template <class Row, class Pred, class IdOf>
    Latest<Row> latest(const QList<Row>& rows, Pred&& isShown, IdOf&& idOf) const;
    /// Rows that are conversation events, identified by their event id.
    Latest<SessionConversationEvent> latest(const QList<SessionConversationEvent>& rows,
                                            const std::function<bool(const SessionConversationEvent&)>& isShown) const
    {
        return latest(rows, isShown, eventID);
    }

    /// Following releases the frozen row; leaving the newest row freezes the
    /// first shown row (the first freeze point is kept).
    void readerFollows(bool follows, const std::optional<RowID>& firstShown);

    /// Widens the window by one page above the oldest shown row.
    template <class Row, class Pred, class IdOf>
    void loadEarlier(const QList<Row>& rows, Pred&& isShown, IdOf&& idOf, bool preserveVisible);
    void loadEarlier(const QList<SessionConversationEvent>& rows,
                     const std::function<bool(const SessionConversationEvent&)>& isShown, bool preserveVisible)
    {
        loadEarlier(rows, isShown, eventID, preserveVisible);
    }

    bool operator==(const ChatTranscriptWindow&) const = default;

private:
    static RowID eventID(const SessionConversationEvent& e) { return RowID(e.eventID); }

    qsizetype m_limit;
    std::optional<RowID> m_frozenOldest;
    std::optional<KeepVisible> m_keepVisible;
};

template <class Row, class Pred, class IdOf>
ChatTranscriptWindow::Latest<Row> ChatTranscriptWindow::latest(const QList<Row>& rows, Pred&& isShown,
                                                               IdOf&& idOf) const
{
    bool found = !m_frozenOldest.has_value();
    std::vector<qsizetype> collected;
    collected.reserve(size_t(std::min(rows.size(), m_limit)));
    Latest<Row> out;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const Row& row = rows[i];
        if (!isShown(row)) continue;
        if (qsizetype(collected.size()) >= m_limit && found) {
            out.hasEarlier = true;
            break;
        }
        collected.push_back(i);
        if (!found && RowID(idOf(row)) == *m_frozenOldest) found = true;
    }
    if (!found && qsizetype(collected.size()) > m_limit) {
        collected.resize(size_t(m_limit));
        out.hasEarlier = true;
    }
    out.items.reserve(qsizetype(collected.size()));
    for (auto it = collected.crbegin(); it != collected.crend(); ++it) out.items.append(rows[*it]);
    return out;
}

template <class Row, class Pred, class IdOf>
void ChatTranscriptWindow::loadEarlier(const QList<Row>& rows, Pred&& isShown, IdOf&& idOf, bool preserveVisible)
{
    const Latest<Row> before = latest(rows, isShown, idOf);
    std::optional<RowID> anchor;
    if (!before.items.isEmpty()) anchor = RowID(idOf(before.items.first()));

    std::vector<qsizetype> matching;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (isShown(rows[i])) matching.push_back(i);
    qsizetype anchorPosition = qsizetype(matching.size());
    if (anchor) {
        for (size_t k = 0; k < matching.size(); ++k) {
            if (RowID(idOf(rows[matching[k]])) == *anchor) {
                anchorPosition = qsizetype(k);
                break;
            }
        }
    }
    const qsizetype start = std::max<qsizetype>(0, anchorPosition - pageSize);
    m_limit = std::max(m_limit, qsizetype(matching.size()) - start);
    if (m_frozenOldest && start < qsizetype(matching.size())) m_frozenOldest = RowID(idOf(rows[matching[size_t(start)]]));

    const Latest<Row> after = latest(rows, isShown, idOf);
    const qsizetype added = after.items.size() - before.items.size();
    if (!preserveVisible) {
        m_keepVisible.reset();
    } else if (anchor && added > 0) {
        m_keepVisible = KeepVisible{*anchor, m_keepVisible ? m_keepVisible->serial + 1 : 1, added};
    }
}

inline void ChatTranscriptWindow::readerFollows(bool follows, const std::optional<RowID>& firstShown)
{
    if (follows) m_frozenOldest.reset();
    else if (!m_frozenOldest) m_frozenOldest = firstShown;
}

} // namespace tolvane
