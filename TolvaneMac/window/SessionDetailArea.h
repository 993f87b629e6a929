#pragma once
// The detail column of the main window: the empty state while nothing is
// selected, else one mounted surface per open tab with only the selected one
// shown. Surfaces are built by the window's factory once per surface
// identity and kept until their tab closes or the selection becomes none;
// switching tabs only hides and shows them.

#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace tolvane {

class TabSurfaceContext;

class SessionDetailArea : public QWidget {
    Q_OBJECT
public:
    /// Builds the surface of a tab; the context tells it whether it is in front.
    using SurfaceFactory = std::function<QWidget*(const SelectedTerminal& tab, TabSurfaceContext* context)>;

    explicit SessionDetailArea(SurfaceFactory factory, QWidget* parent = nullptr);

    /// "rail/" + tmux name, "rail/" + machine/cli/id, "view-only/…",
    /// "conversation/…", or the recording's file.
    static QString surfaceIdentity(const SelectedTerminal& tab);

    /// Mounts the surfaces of `tabs` (with `selected` among them) and shows
    /// the selected one; none shows the empty state and drops every surface.
    void show(const QList<SelectedTerminal>& tabs, const std::optional<SelectedTerminal>& selected);
    /// Whether the window itself is on screen (working animations may run).
    void setSurfaceVisible(bool visible);

    QWidget* surface(const SelectedTerminal& tab) const;
    TabSurfaceContext* context(const SelectedTerminal& tab) const;
    int mountedCount() const { return int(m_mounted.size()); }
    /// Surfaces built so far.
    int buildCount() const { return m_builds; }
    QWidget* emptyState() const { return m_empty; }

private:
    struct Mounted {
        QPointer<QWidget> widget;
        TabSurfaceContext* context = nullptr;
    };
    void unmount(const QString& identity);
    void applyVisibility();

    SurfaceFactory m_factory;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_surfaces = nullptr;
    QHash<QString, Mounted> m_mounted;
    std::optional<QString> m_shown;
    bool m_surfaceVisible = true;
    int m_builds = 0;
};

} // namespace tolvane
