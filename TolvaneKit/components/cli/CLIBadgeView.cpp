/*
 * Draws an agent CLI's round badge, as a widget or straight into another painter. `look` picks the
 * colours, and the static `paint` lays down shadow, disc, mark, edge line and ring in that order.
 * `paintEvent` calls it with the widget's own values and the appearance read at that moment, then
 * keeps its answer for `drewArt`. The constructor also installs the accessibility factory that
 * hides badges.
 */
#include "TolvaneKit/components/cli/CLIBadgeView.h"

#include "TolvaneKit/components/FeatureIcon.h"
#include "TolvaneKit/components/cli/CLIMarkFill.h"
#include "TolvaneKit/components/cli/CLIMarkPlate.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAccessibleWidget>

#include <cmath>

namespace tolvane {

namespace {

/// Decoration: in the tree, never announced.
class BadgeHiddenAccessible final : public QAccessibleWidget {
public:
    explicit BadgeHiddenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* badgeAccessibleFactory(const QString& className, QObject* object)
{
    // Qt passes the meta-object's class name, namespace included, so this text must change with
    // either. The widget test makes the cast below valid, and null leaves other objects to other
    // factories.
    if (className == QLatin1String("tolvane::CLIBadgeView") && object && object->isWidgetType())
        return new BadgeHiddenAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

CLIBadgeView::CLIBadgeView(CLIKind cli, double size, QColor brand, Art art, QWidget* parent)
    : QWidget(parent)
    , m_cli(std::move(cli))
    , m_size(size)
    , m_brand(std::move(brand))
    , m_art(std::move(art))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(badgeAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Rounded up so that a fractional size is not cut: 17.5 gives 18. `sizeHint` must round the
    // same way.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    Appearance::follow(this, [this] { update(); });
}

QSize CLIBadgeView::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

CLIBadgeView::Look CLIBadgeView::look(const CLIKind& cli, const QColor& brand, bool dark)
{
    Look out;
    out.disc = CLIMarkFill::fullBleedKey(cli) == QLatin1String("CLI-tolvane") ? QColor(Qt::transparent) : CLIMarkFill::circleFill(dark, brand);
    out.ring = CLIMarkFill::withOpacity(brand, CLIMarkFill::ringOpacity(dark));
    out.shadow = dark ? CLIMarkFill::withOpacity(QColor(Qt::black), 0.35) : CLIMarkFill::withOpacity(brand, 0.18);
    return out;
}

bool CLIBadgeView::paint(QPainter& painter, const QRectF& rect, const CLIKind& cli, const QColor& brand, bool dark,
                         const Art& art)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Look colours = look(cli, brand, dark);
    // The badge keeps to its square; the disc leaves room for its shadow.
    painter.setClipRect(rect, Qt::IntersectClip);
    // For a 32-point square the inset is 1.5 and the side 29. The disc moves up by 0.75, so it
    // spans 0.75 to 29.75 in height, and the shadow, reaching 2 lower, ends at 31.75, inside the
    // square.
    const double square = std::min(rect.width(), rect.height());
    const double inset = std::min(1.5, square / 16);
    const double side = square - 2 * inset;
    const QRectF disc(rect.center().x() - side / 2, rect.center().y() - side / 2 - inset / 2, side, side);

    // The shadow: radius 2, one point down, under the disc.
    painter.setPen(Qt::NoPen);
    // Three ellipses, the widest first, stand in for a blur. Each has a third of the alpha, so
    // they build up towards the middle: 0.18 gives 0.06 a layer and about 0.17 where all three
    // overlap.
    for (int step = 2; step >= 0; --step) {
        QColor layer = colours.shadow;
        layer.setAlphaF(colours.shadow.alphaF() / 3);
        painter.setBrush(layer);
        painter.drawEllipse(disc.translated(0, 1).adjusted(-step * 0.5, -step * 0.5, step * 0.5, step * 0.5));
    }
    painter.setBrush(colours.disc);
    painter.drawEllipse(disc);

    // The mark, on its plate; "terminal" always shows the blank terminal.
    const QPointF center = disc.center();
    const CLIMarkPlate plate = CLIMarkPlate::make(side, cli, CLIMarkFill::edgeFor(cli, dark), brand);
    bool drew = false;
    painter.save();
    QPainterPath discClip;
    discClip.addEllipse(disc);
    painter.setClipPath(discClip);
    // The art is not asked for here, so `drew` stays false and no edge line follows.
    if (cli.rawValue == QLatin1String("terminal")) {
        const double box = side * 0.78;
        FeatureIcon::paintBlankTerminalMark(painter, QRectF(center.x() - box / 2, center.y() - box / 2, box, box));
    } else {
        painter.setClipPath(plate.clipShape(center), Qt::IntersectClip);
        // Calling an empty `Art` would throw, hence the test first. No art, or a false from it,
        // leads to the initial.
        if (art) drew = art(painter, plate.box(center));
        if (!drew) {
            const QString name = cli.displayName();
            const QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
            QFont font = painter.font();
            // At a side of 29 this is 13 pixels; the floor of 6 keeps tiny badges from a zero
            // size, which Qt rejects.
            font.setPixelSize(std::max(6, int(side * 0.46)));
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(brand);
            painter.drawText(disc, Qt::AlignCenter, initial);
        }
    }
    painter.restore();
    // Stroked after the restore, so the plate's clip does not apply to the line.
    if (drew && plate.drawsEdge()) {
        QPen edge(plate.edgeColor());
        edge.setWidthF(plate.edge.lineWidth);
        painter.setPen(edge);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(plate.edgeStrokePath(center));
    }

    // The ring: one point, inside the edge.
    QPen ring(colours.ring);
    ring.setWidthF(1.0);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // A one-point pen straddles its path, so half a point of inset puts its outer side on the
    // disc's edge.
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
    return drew;
}

void CLIBadgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_drewArt = paint(painter, QRectF(rect()), m_cli, m_brand, Appearance::of(this) == ColorScheme::dark, m_art);
}

} // namespace tolvane
