#include "TolvaneKit/components/cli/CLIBadgeView.h"

#include "TolvaneKit/components/FeatureIcon.h"
#include "TolvaneKit/components/cli/CLIMarkFill.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace tolvane {

CLIBadgeView::CLIBadgeView(CLIKind cli, double size, QColor brand, Art art, QWidget* parent)
    : QWidget(parent)
    , m_cli(std::move(cli))
    , m_size(size)
    , m_brand(std::move(brand))
    , m_art(std::move(art))
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    Appearance::follow(this, [this] { update(); });
}

QSize CLIBadgeView::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

bool CLIBadgeView::paint(QPainter& painter, const QRectF& rect, const CLIKind& cli, const QColor& brand, bool dark,
                         const Art& art)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(rect.width(), rect.height());
    const QRectF disc(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CLIMarkFill::circleFill(dark, brand));
    painter.drawEllipse(disc);
    QPen ring(CLIMarkFill::withOpacity(brand, CLIMarkFill::ringOpacity(dark)));
    ring.setWidthF(std::max(1.0, side / 28));
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(ring.widthF() / 2, ring.widthF() / 2, -ring.widthF() / 2, -ring.widthF() / 2));

    const double box = CLIMarkFill::markBox(side) * 0.8;
    const QRectF inner(disc.center().x() - box / 2, disc.center().y() - box / 2, box, box);
    QPainterPath clip;
    clip.addEllipse(disc);
    painter.setClipPath(clip);
    bool drew = false;
    if (art) drew = art(painter, inner);
    if (!drew) {
        if (cli.rawValue == QLatin1String("terminal")) {
            FeatureIcon::paintBlankTerminalMark(painter, inner);
        } else {
            const QString name = cli.displayName();
            const QString initial = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
            QFont font = painter.font();
            font.setPixelSize(std::max(6, int(side * 0.46)));
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(brand);
            painter.drawText(disc, Qt::AlignCenter, initial);
        }
    }
    painter.restore();
    return drew;
}

void CLIBadgeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_drewArt = paint(painter, QRectF(rect()), m_cli, m_brand, Appearance::of(this) == ColorScheme::dark, m_art);
}

} // namespace tolvane
