#pragma once
// Which surface (conversation or terminal) the owner chose for each session,
// by whatever key the caller names sessions with. Memory only: after a
// restart every session starts on the conversation. "bubbles" is stored and
// read as the conversation. Every `select` and `remove` announces `changed`.
// Main thread only; the application keeps one instance.

#include "TolvaneKit/models/sessionlifecycle/SessionWorkspaceSurface.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

namespace tolvane {

class SessionWorkspaceSurfaceStore : public QObject {
    Q_OBJECT
public:
    explicit SessionWorkspaceSurfaceStore(QObject* parent = nullptr) : QObject(parent) {}

    /// The chosen surface, or the conversation when none was chosen.
    SessionWorkspaceSurface surface(const QString& sessionKey) const;
    void select(SessionWorkspaceSurface surface, const QString& sessionKey);
    void remove(const QString& sessionKey);

Q_SIGNALS:
    void changed();

private:
    QHash<QString, SessionWorkspaceSurface> m_surfaces;
};

} // namespace tolvane
