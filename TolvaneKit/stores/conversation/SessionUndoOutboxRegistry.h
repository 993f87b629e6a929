#pragma once
// The client event ids the owner took back while their send was still local
// or on its way, kept in preferences so that a send answer that arrives after
// a restart is still treated as taken back. One registry for the application
// (made at launch and handed to the conversation stores). Main thread only.

#include <QtCore/QSet>
#include <QtCore/QString>

namespace tolvane {

class Preferences;

class SessionUndoOutboxRegistry {
public:
    static inline const QString defaultsKey = QStringLiteral("session-chat-withdrawn-client-event-ids");

    /// `defaults` null: the application's preferences.
    explicit SessionUndoOutboxRegistry(Preferences* defaults = nullptr);
    ~SessionUndoOutboxRegistry();
    SessionUndoOutboxRegistry(const SessionUndoOutboxRegistry&) = delete;
    SessionUndoOutboxRegistry& operator=(const SessionUndoOutboxRegistry&) = delete;

    /// Adds the id and writes the whole set back.
    void withdraw(const QString& clientEventID);
    /// Removes the id; true when it was there (only then is the set written).
    bool take(const QString& clientEventID);
    bool contains(const QString& clientEventID) const;

private:
    QSet<QString> load() const;
    void store(const QSet<QString>& ids);

    Preferences* m_defaults = nullptr;
    bool m_owned = false;
};

} // namespace tolvane
