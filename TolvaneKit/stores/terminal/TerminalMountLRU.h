#pragma once
// Which terminal surfaces were used most recently, so that a front end keeps
// only a few of them mounted at once. Keys are opaque strings chosen by the
// caller. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace tolvane {

class TerminalMountLRU : public QObject {
    Q_OBJECT
public:
    /// A capacity below 1 keeps one key.
    explicit TerminalMountLRU(int capacity, QObject* parent = nullptr);
    /// The process-wide list with capacity 2.
    static TerminalMountLRU& shared();

    int capacity() const { return m_capacity; }
    /// Most recent first, each key once.
    const QStringList& sessions() const { return m_sessions; }
    bool contains(const QString& key) const { return m_sessions.contains(key); }
    /// Marks `key` most recently used; the key already first changes nothing.
    void touch(const QString& key);
    /// Removes every occurrence of `key` (observers are told even when absent).
    void remove(const QString& key);

Q_SIGNALS:
    void sessionsChanged();

private:
    const int m_capacity;
    QStringList m_sessions;
};

} // namespace tolvane
