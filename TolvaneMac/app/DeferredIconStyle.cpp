/*
 * Puts off loading two icons by handing out an engine that holds a recipe instead of a picture.
 * The style builds the recipe from its base style, and each drawing or measuring call goes through
 * `icon()`, which runs it on first use. Clones point at the same shared state, so the result
 * serves them all.
 */
#include "TolvaneMac/app/DeferredIconStyle.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

namespace tolvane {

DeferredIconEngine::DeferredIconEngine(Make make)
    : m_shared(std::make_shared<Shared>(Shared{std::move(make), std::nullopt}))
{
}

DeferredIconEngine::DeferredIconEngine(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

const QIcon& DeferredIconEngine::icon()
{
    // A missing `make` gives a null icon. That result is stored too, so the optional is filled
    // either way and later calls skip this step.
    if (!m_shared->icon) m_shared->icon = m_shared->make ? m_shared->make() : QIcon();
    return *m_shared->icon;
}

bool DeferredIconEngine::made() const
{
    // Also true when the stored icon is a null one, because only the optional is tested.
    return m_shared->icon.has_value();
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, mode, state);
}

QPixmap DeferredIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // The scale is passed on as the device pixel ratio, which this QIcon overload takes before the
    // mode.
    return icon().pixmap(size, scale, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

QIconEngine* DeferredIconEngine::clone() const
{
    // Qt clones the engine when a copied icon detaches; passing the shared state on means a
    // picture made through either copy is there for both.
    return new DeferredIconEngine(m_shared);
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("DeferredIconEngine");
}

DeferredIconStyle::DeferredIconStyle() = default;

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The option and widget may be gone by the time the arrow is drawn: only
    // the direction an option gives is kept (without one the base style
    // follows the application's direction, as it would have now).
    std::optional<QStyleOption> direction;
    if (option) {
        direction.emplace();
        direction->direction = option->direction;
    }
    // The icon can outlive the style, so the pointer is guarded and a base style that is gone
    // yields a null icon. The lambda asks the base style directly, which keeps it from coming back
    // into this override and getting another deferred icon.
    const QPointer<const QStyle> base(baseStyle());
    return QIcon(new DeferredIconEngine([base, standardIcon, direction] {
        return base ? base->standardIcon(standardIcon, direction ? &*direction : nullptr, nullptr) : QIcon();
    }));
}

void DeferredIconStyle::install()
{
    QApplication::setStyle(new DeferredIconStyle);
}

} // namespace tolvane
