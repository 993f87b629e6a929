/*
 * Keeps the face and the drop-down of a tool button in step with a surface and a flag for the
 * terminal. The constructor, both setters and a change of appearance all go through rebuild, which
 * sets the face and fills the menu afresh. Choosing an item only emits selected; the face changes
 * when the owner calls setSurface.
 */
#include "TolvaneKit/views/header/SessionSurfaceMenu.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

namespace tolvane {

namespace {

// The colour is painted into the pixmap here, so an icon does not follow a later change of
// appearance by itself.
QIcon surfaceMenuIcon(const QString& symbol, const QWidget* widget)
{
    return QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(symbol, 32, RedesignPalette::text.resolve(widget))));
}

} // namespace

SessionSurfaceMenu::SessionSurfaceMenu(SessionWorkspaceSurface surface, bool allowsTerminal, QWidget* parent)
    : QToolButton(parent)
    , m_surface(surface)
    , m_allowsTerminal(allowsTerminal)
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("session-surface-menu"));
    setAccessibleDescription(QStringLiteral("Choose Chat or Terminal"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setMinimumHeight(minimumFaceHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu->setObjectName(QStringLiteral("session-surface-menu-items"));
    setMenu(m_menu);
    rebuild();
    // A repaint would not be enough, since the icons hold the old colour; they have to be made
    // again.
    Appearance::follow(this, [this] { rebuild(); });
}

void SessionSurfaceMenu::setSurface(SessionWorkspaceSurface surface)
{
    m_surface = surface;
    rebuild();
}

void SessionSurfaceMenu::setAllowsTerminal(bool allows)
{
    m_allowsTerminal = allows;
    rebuild();
}

void SessionSurfaceMenu::rebuild()
{
    const QString title = SessionWorkspaceSurfaces::title(m_surface);
    setText(title);
    setIcon(surfaceMenuIcon(SessionWorkspaceSurfaces::symbol(m_surface), this));
    setAccessibleName(QStringLiteral("Session surface: ") + title);
    // Clearing deletes the old actions, which the menu owns, and their connections with them, so
    // repeated rebuilds do not pile up handlers.
    m_menu->clear();
    QList<SessionWorkspaceSurface> offered{SessionWorkspaceSurface::conversation};
    if (m_allowsTerminal) offered.append(SessionWorkspaceSurface::terminal);
    for (SessionWorkspaceSurface s : offered) {
        QAction* action = m_menu->addAction(surfaceMenuIcon(SessionWorkspaceSurfaces::symbol(s), this),
                                            SessionWorkspaceSurfaces::title(s));
        action->setObjectName(SessionWorkspaceSurfaces::rawValue(s));
        connect(action, &QAction::triggered, this, [this, s] { Q_EMIT selected(s); });
    }
    // The size policy is fixed, so the button must be resized here when a title of another length
    // is set.
    adjustSize();
}

} // namespace tolvane
