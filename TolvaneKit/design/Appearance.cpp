/*
 * Combines three sources (account, portal, palette) into one scheme and tells views when it
 * changes. Each setter stores its source and calls recompute, which emits `changed` only if the
 * resolved scheme differs. Overrides for widget subtrees live apart, in a table keyed by widget,
 * and are consulted only by `of`. Setting or lifting one emits the shared instance's `changed`
 * directly, because the resolved scheme itself does not move.
 */
#include "TolvaneKit/design/Appearance.h"

#include "TolvaneKit/platform/ColorSchemePortal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace tolvane {

namespace {

/// The widgets that hold their subtree in a scheme of their own (main
/// thread). Colours are resolved on every paint of every row: with no
/// override anywhere, resolving needs no walk up the ancestors.
QHash<const QObject*, ColorScheme>& schemeOverrides()
{
    static QHash<const QObject*, ColorScheme> overrides;
    return overrides;
}

} // namespace

Appearance* Appearance::instance()
{
    // The instance is a child of the application object and dies with it; the QPointer then reads
    // null, and the next call builds a new one instead of returning a dangling pointer.
    static QPointer<Appearance> shared;
    if (!shared) {
        shared = new Appearance(QCoreApplication::instance());
        shared->watchPlatform();
    }
    return shared;
}

Appearance::Appearance(QObject* parent)
    : QObject(parent)
{
}

Appearance::~Appearance() = default;

void Appearance::setAccountScheme(ColorScheme scheme)
{
    m_account = scheme;
    recompute();
}

void Appearance::setPortalScheme(ColorScheme scheme)
{
    m_portal = scheme;
    recompute();
}

void Appearance::setPaletteIsDark(bool dark)
{
    m_paletteDark = dark;
    recompute();
}

void Appearance::watchPlatform()
{
    if (m_watching) return;
    m_watching = true;
    // A plain QCoreApplication has no palette to follow, so m_paletteDark keeps its value there.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_paletteDark = isDarkPalette(QGuiApplication::palette());
        QCoreApplication::instance()->installEventFilter(this);
    }
    recompute();
}

void Appearance::followPortal(ColorSchemePortal* portal)
{
    if (!portal) return;
    connect(portal, &ColorSchemePortal::schemeChanged, this, &Appearance::setPortalScheme);
    // Connected first, then the current value is taken, then the portal is started, so a change
    // reported during start already reaches setPortalScheme.
    setPortalScheme(portal->scheme());
    portal->start();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        setPaletteIsDark(isDarkPalette(QGuiApplication::palette()));
    return QObject::eventFilter(watched, event);
}

void Appearance::recompute()
{
    const ColorScheme next = resolve(m_account, m_portal, m_paletteDark);
    // m_scheme starts as light, so a first resolve to light emits nothing.
    if (next == m_scheme) return;
    m_scheme = next;
    Q_EMIT changed();
}

ColorScheme Appearance::resolve(ColorScheme account, ColorScheme portal, bool paletteIsDark)
{
    if (account != ColorScheme::unknown) return account;
    if (portal != ColorScheme::unknown) return portal;
    return paletteIsDark ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme Appearance::fromPortalValue(qint64 value)
{
    return ColorSchemePortal::fromPortalValue(value);
}

bool Appearance::isDarkPalette(const QPalette& palette)
{
    // Lightness runs from 0 to 255: a window colour of #202020 has 32 and counts as dark, while
    // 128 itself counts as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

ColorScheme Appearance::of(const QWidget* widget)
{
    const QHash<const QObject*, ColorScheme>& overrides = schemeOverrides();
    if (!overrides.isEmpty()) {
        // The walk starts at the widget itself, so an override on a child wins over one on its
        // parent.
        for (const QWidget* w = widget; w; w = w->parentWidget())
            if (const auto found = overrides.constFind(w); found != overrides.constEnd()) return *found;
    }
    return instance()->scheme();
}

void Appearance::setSchemeOverride(QWidget* root, ColorScheme scheme)
{
    if (!root) return;
    QHash<const QObject*, ColorScheme>& overrides = schemeOverrides();
    if (scheme == ColorScheme::unknown) {
        overrides.remove(root);
    } else {
        // Entries are keyed by address, so one left behind by a destroyed widget could apply to a
        // later widget at the same address. UniqueConnection keeps repeated overrides of one root
        // from adding connections.
        connect(root, &QObject::destroyed, instance(), &Appearance::forgetOverride, Qt::UniqueConnection);
        overrides.insert(root, scheme);
    }
    Q_EMIT instance()->changed();
}

void Appearance::forgetOverride(QObject* root)
{
    // The widget is being destroyed at this point, so the pointer serves only as a key; removing
    // an absent key does nothing.
    schemeOverrides().remove(root);
}

void Appearance::follow(QObject* context, std::function<void()> apply)
{
    if (!context || !apply) return;
    connect(instance(), &Appearance::changed, context, apply);
    apply();
}

} // namespace tolvane

