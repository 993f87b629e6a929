/*
 * Styles a push button through a generated style sheet. The kind selects the ink, fill, border and
 * weight; the pressed and disabled looks are made from the same colours with less opacity. Since
 * the sheet holds plain colour numbers, it is built again when the appearance changes.
 */
#include "TolvaneKit/components/pages/PagesPillStyle.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QColor>
#include <QtWidgets/QPushButton>

namespace tolvane::PagesPillStyle {

namespace {

QString pagesPillRgba(QColor color, double opacity = 1.0)
{
    // Scales the colour's own opacity instead of replacing it: 0.8 with a factor of 0.75 becomes
    // 0.6, and a transparent colour stays transparent.
    color.setAlphaF(float(color.alphaF() * opacity));
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

QString pagesPillSheet(const QWidget* button, Kind kind)
{
    const QColor ink = kind == Kind::primary ? QColor::fromRgbF(0.1f, 0.09f, 0.02f)
                       : kind == Kind::danger ? RedesignPalette::danger.resolve(button)
                                              : RedesignPalette::text.resolve(button);
    const QColor fill = kind == Kind::primary ? RedesignPalette::accent.resolve(button) : QColor(Qt::transparent);
    const QColor border = kind == Kind::primary ? QColor(Qt::transparent) : RedesignPalette::line.resolve(button);
    const QString weight = kind == Kind::primary ? QStringLiteral("600") : QStringLiteral("400");
    // The radius is half the minimum height, which gives the round ends.
    const QString base = QStringLiteral("QPushButton { font-size: 14pt; font-weight: %1; padding: 0 16px; min-height: 36px;"
                                        " border-radius: 18px; border: 1px solid %2; background: %3; color: %4; }")
                             .arg(weight, pagesPillRgba(border), pagesPillRgba(fill), pagesPillRgba(ink));
    // Outside the primary kind the fill is transparent, so a press fades just the text and the
    // border.
    const QString pressed = QStringLiteral(" QPushButton:pressed { background: %1; color: %2; border-color: %3; }")
                                .arg(pagesPillRgba(fill, 0.75), pagesPillRgba(ink, 0.75), pagesPillRgba(border, 0.75));
    const QString disabled = QStringLiteral(" QPushButton:disabled { color: %1; }").arg(pagesPillRgba(ink, 0.45));
    return base + pressed + disabled;
}

} // namespace

void apply(QPushButton* button, Kind kind)
{
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // This replaces any style sheet set on the button before.
    Appearance::follow(button, [button, kind] { button->setStyleSheet(pagesPillSheet(button, kind)); });
}

} // namespace tolvane::PagesPillStyle
