/*
 * Keeps a set of event ids as one string list in preferences, with no copy in memory: each query
 * loads the list and each change writes it back whole.
 */
#include "TolvaneKit/stores/conversation/SessionUndoOutboxRegistry.h"

#include "TolvaneKit/core/Preferences.h"

#include <QtCore/QStringList>

namespace tolvane {

// A passed-in `defaults` stays the caller's and must outlive the registry; `m_owned` marks the one
// made here for deletion.
SessionUndoOutboxRegistry::SessionUndoOutboxRegistry(Preferences* defaults)
    : m_defaults(defaults ? defaults : new Preferences()), m_owned(defaults == nullptr)
{
}

SessionUndoOutboxRegistry::~SessionUndoOutboxRegistry()
{
    if (m_owned) delete m_defaults;
}

QSet<QString> SessionUndoOutboxRegistry::load() const
{
    const QStringList list = m_defaults->stringList(defaultsKey);
    return QSet<QString>(list.begin(), list.end());
}

void SessionUndoOutboxRegistry::store(const QSet<QString>& ids)
{
    m_defaults->setValue(defaultsKey, QStringList(ids.begin(), ids.end()));
}

void SessionUndoOutboxRegistry::withdraw(const QString& clientEventID)
{
    QSet<QString> ids = load();
    ids.insert(clientEventID);
    store(ids);
}

bool SessionUndoOutboxRegistry::take(const QString& clientEventID)
{
    QSet<QString> ids = load();
    // A second take of the same id returns false.
    if (!ids.remove(clientEventID)) return false;
    store(ids);
    return true;
}

bool SessionUndoOutboxRegistry::contains(const QString& clientEventID) const
{
    return load().contains(clientEventID);
}

} // namespace tolvane
