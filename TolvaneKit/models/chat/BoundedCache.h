#pragma once
// A thread-safe least-recently-used cache bounded by both an entry count and
// a byte budget (each entry's size is given when it is stored). Values are
// kept in shared immutable boxes, so a reader keeps its value even after the
// entry is evicted.

#include <QtCore/QHash>
#include <QtCore/QString>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>

namespace tolvane {

template <class Value> class BoundedCache {
public:
    BoundedCache(qsizetype countLimit, qsizetype byteBudget)
        : m_countLimit(countLimit)
        , m_byteBudget(byteBudget)
    {
    }

    std::shared_ptr<const Value> find(const QString& key)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_index.constFind(key);
        if (it == m_index.cend()) return nullptr;
        m_order.splice(m_order.begin(), m_order, *it); // most recently used first
        return (*it)->value;
    }

    /// Stores (or replaces) a value. An entry larger than the whole budget is
    /// not kept.
    void store(const QString& key, Value value, qsizetype bytes)
    {
        bytes = std::max<qsizetype>(bytes, 1) + key.size() * 2;
        std::lock_guard lock(m_mutex);
        removeLocked(key);
        if (bytes > m_byteBudget) return;
        m_order.push_front(Entry{key, std::make_shared<const Value>(std::move(value)), bytes});
        m_index.insert(key, m_order.begin());
        m_bytes += bytes;
        while (qsizetype(m_order.size()) > m_countLimit || m_bytes > m_byteBudget) {
            m_bytes -= m_order.back().bytes;
            m_index.remove(m_order.back().key);
            m_order.pop_back();
        }
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_order.clear();
        m_index.clear();
        m_bytes = 0;
    }

    qsizetype count() const
    {
        std::lock_guard lock(m_mutex);
        return qsizetype(m_order.size());
    }

    qsizetype bytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

    qsizetype countLimit() const { return m_countLimit; }
    qsizetype byteBudget() const { return m_byteBudget; }

private:
    struct Entry {
        QString key;
        std::shared_ptr<const Value> value;
        qsizetype bytes;
    };

    void removeLocked(const QString& key)
    {
        const auto it = m_index.find(key);
        if (it == m_index.end()) return;
        m_bytes -= (*it)->bytes;
        m_order.erase(*it);
        m_index.erase(it);
    }

    mutable std::mutex m_mutex;
    const qsizetype m_countLimit;
    const qsizetype m_byteBudget;
    std::list<Entry> m_order;
    QHash<QString, typename std::list<Entry>::iterator> m_index;
    qsizetype m_bytes = 0;
};

} // namespace tolvane
