#pragma once
// A compact menu button that shows which surface a session is displayed on
// (its chat or its terminal) and lets the owner switch. The face shows the
// current surface's title and symbol at its natural width, at least 44 points
// high; the menu offers "Chat" always and "Terminal" only when the session has
// one. It marks no item as current: picking the surface already shown still
// reports it (`selected`). The caller owns the choice.

#include "TolvaneKit/models/sessionlifecycle/SessionWorkspaceSurface.h"

#include <QtWidgets/QToolButton>

class QMenu;

namespace tolvane {

class SessionSurfaceMenu : public QToolButton {
    Q_OBJECT
public:
    static constexpr int minimumFaceHeight = 44;

    SessionSurfaceMenu(SessionWorkspaceSurface surface, bool allowsTerminal, QWidget* parent = nullptr);

    SessionWorkspaceSurface surface() const { return m_surface; }
    void setSurface(SessionWorkspaceSurface surface);
    void setAllowsTerminal(bool allows);
    QMenu* surfaceMenu() const { return m_menu; }

Q_SIGNALS:
    void selected(SessionWorkspaceSurface surface);

private:
    void rebuild();

    SessionWorkspaceSurface m_surface;
    bool m_allowsTerminal;
    QMenu* m_menu;
};

} // namespace tolvane
