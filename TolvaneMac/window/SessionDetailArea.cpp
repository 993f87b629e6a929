/*
 * Keeps one built widget per surface identity and decides which is in front. An outer stack
 * switches between the empty page and the surfaces page, and an inner stack holds the surfaces
 * themselves. The work runs through show(): it unmounts what is no longer listed, builds what is
 * missing through the factory, records the selected identity in m_shown and lets applyVisibility
 * hide and show. A change of the window's own visibility repeats only that last step and builds
 * nothing.
 */
#include "TolvaneMac/window/SessionDetailArea.h"

#include "TolvaneMac/window/TabSurfaceContext.h"

#include <QtCore/QSet>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionDetailArea::SessionDetailArea(SurfaceFactory factory, QWidget* parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("session-detail"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("empty-detail"));
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch(1);
    auto* title = new QLabel(QStringLiteral("No session selected"), m_empty);
    title->setObjectName(QStringLiteral("no-session-selected"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    auto* description = new QLabel(QStringLiteral("Pick a running session on the left, or start a new one."), m_empty);
    description->setObjectName(QStringLiteral("no-session-description"));
    description->setAlignment(Qt::AlignCenter);
    description->setForegroundRole(QPalette::PlaceholderText);
    emptyLayout->addWidget(title);
    emptyLayout->addWidget(description);
    emptyLayout->addStretch(1);
    m_stack->addWidget(m_empty);

    // Every surface lies in one page; only the shown one is visible.
    m_surfaces = new QWidget(this);
    m_surfaces->setObjectName(QStringLiteral("tab-surfaces"));
    auto* surfacesLayout = new QStackedLayout(m_surfaces);
    surfacesLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_surfaces);
    m_stack->setCurrentWidget(m_empty);
}

// Decides when a surface is reused. A tab whose payload changed but whose identity did not keeps
// its widget, and the factory is not called again with the newer payload.
QString SessionDetailArea::surfaceIdentity(const SelectedTerminal& tab)
{
    if (const auto* local = std::get_if<LocalSession>(&tab.payload())) return QStringLiteral("rail/") + local->name;
    if (const auto* remote = std::get_if<RemoteTarget>(&tab.payload())) return QStringLiteral("rail/") + remote->id();
    if (const auto* recording = std::get_if<Recording>(&tab.payload())) return recording->file;
    return tab.id();
}

void SessionDetailArea::show(const QList<SelectedTerminal>& tabs, const std::optional<SelectedTerminal>& selected)
{
    if (!selected) {
        // The keys are copied first because unmount removes entries from the hash being walked.
        const QStringList identities = m_mounted.keys();
        for (const QString& identity : identities) unmount(identity);
        m_shown.reset();
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // The selected tab is listed even before the window recorded it.
    QList<SelectedTerminal> listed = tabs;
    bool present = false;
    // Compared by identity rather than by whole value, so a newer payload of a listed tab doesn't
    // add a second entry.
    for (const SelectedTerminal& tab : listed) present = present || surfaceIdentity(tab) == surfaceIdentity(*selected);
    if (!present) listed.append(*selected);

    QSet<QString> wanted;
    for (const SelectedTerminal& tab : listed) wanted.insert(surfaceIdentity(tab));
    const QStringList identities = m_mounted.keys();
    // The widget pointer turns null when something else destroyed the widget. Dropping such an
    // entry lets the loop below build a fresh one.
    for (const QString& identity : identities)
        if (!wanted.contains(identity) || !m_mounted.value(identity).widget) unmount(identity);

    auto* layout = static_cast<QStackedLayout*>(m_surfaces->layout());
    for (const SelectedTerminal& tab : listed) {
        const QString identity = surfaceIdentity(tab);
        // This also covers two listed tabs with the same identity: the first one mounts and the
        // second finds it there.
        if (m_mounted.contains(identity)) continue;
        auto* context = new TabSurfaceContext(this);
        QWidget* widget = m_factory ? m_factory(tab, context) : nullptr;
        // A blank widget stands in when the factory gives none. A null one would look destroyed
        // and be rebuilt at each call of show(). It counts as a build too.
        if (!widget) widget = new QWidget();
        ++m_builds;
        widget->setParent(m_surfaces);
        widget->setVisible(false);
        layout->addWidget(widget);
        m_mounted.insert(identity, Mounted{widget, context});
    }
    // Must be set before applyVisibility, which reads it to pick the surface in front.
    m_shown = surfaceIdentity(*selected);
    m_stack->setCurrentWidget(m_surfaces);
    applyVisibility();
}

void SessionDetailArea::setSurfaceVisible(bool visible)
{
    if (visible == m_surfaceVisible) return;
    m_surfaceVisible = visible;
    applyVisibility();
}

void SessionDetailArea::applyVisibility()
{
    // Hide first, so that two surfaces are never shown at once.
    for (auto it = m_mounted.begin(); it != m_mounted.end(); ++it)
        if (it.key() != m_shown) MacOpenTabVisibility::apply(it->widget, it->context, false, m_surfaceVisible);
    // Nothing is shown while the empty state is up. The contains check also matters for the lookup
    // below, since operator[] would insert an empty entry for an unknown identity.
    if (m_shown && m_mounted.contains(*m_shown)) {
        const Mounted& mounted = m_mounted[*m_shown];
        MacOpenTabVisibility::apply(mounted.widget, mounted.context, true, m_surfaceVisible);
        static_cast<QStackedLayout*>(m_surfaces->layout())->setCurrentWidget(mounted.widget);
        mounted.widget->setVisible(true);
    }
}

void SessionDetailArea::unmount(const QString& identity)
{
    // The entry leaves the hash before anything is deleted, so code that runs during the deletion
    // no longer finds it. An unknown identity yields null pointers, which the steps below
    // tolerate.
    const Mounted mounted = m_mounted.take(identity);
    // The context gets its final state while the widget still exists. The widget is then deleted
    // before the context it was given, so it can still use that context while it is being
    // destroyed.
    if (mounted.context) mounted.context->set(false, false, false);
    delete mounted.widget.data();
    delete mounted.context;
}

QWidget* SessionDetailArea::surface(const SelectedTerminal& tab) const
{
    // An unmounted tab gives null, and value() adds no entry for it.
    return m_mounted.value(surfaceIdentity(tab)).widget;
}

TabSurfaceContext* SessionDetailArea::context(const SelectedTerminal& tab) const
{
    return m_mounted.value(surfaceIdentity(tab)).context;
}

} // namespace tolvane
