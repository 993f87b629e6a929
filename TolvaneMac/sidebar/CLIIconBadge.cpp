#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include "TolvaneMac/sidebar/CLIPaletteIcon.h"

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace tolvane {

CLIIconBadge::CLIIconBadge(const CLIKind& cli, double size, const QColor& brand, QWidget* parent)
    : CLIBadgeView(cli, size, brand, artFor(cli), parent)
{
}

CLIBadgeView::Art CLIIconBadge::artFor(const CLIKind& cli)
{
    if (cli.rawValue == QLatin1String("terminal")) return {};
    return [cli](QPainter& painter, const QRectF& box) {
        const std::unique_ptr<QSvgRenderer> icon = CLIPaletteIcon::paletteIcon(cli);
        if (!icon) return false;
        QSizeF size = icon->defaultSize();
        if (size.isEmpty()) size = box.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF fitted(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                            size.height());
        icon->render(&painter, fitted);
        return true;
    };
}

} // namespace tolvane
