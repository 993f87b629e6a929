#include "TolvaneKit/components/rail/MachineDisplayIcon.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/machines/MachineSymbolImage.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/machines/MachineIconCatalog.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <cmath>

namespace tolvane {

MachineDisplayIcon::MachineDisplayIcon(const QString& identifier, double size, QWidget* parent)
    : QWidget(parent), m_identifier(identifier), m_size(size)
{
    setObjectName(QStringLiteral("machine-display-icon"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Appearance::follow(this, [this] { update(); });
}

QString MachineDisplayIcon::symbolFor(const QString& identifier)
{
    for (const MachineIconChoice& choice : MachineIconCatalog::choices())
        if (choice.id == identifier) return choice.symbol;
    if (!MachineSymbolImage::resourcePath(identifier).isEmpty()) return identifier;
    return MachineIconCatalog::choices().isEmpty() ? QStringLiteral("server.rack")
                                                   : MachineIconCatalog::choices().first().symbol;
}

void MachineDisplayIcon::paint(QPainter& painter, const QRectF& rect, const QString& identifier, const QColor& color)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int side = int(std::floor(std::min(rect.width(), rect.height())));
    if (side <= 0) return;
    const QPixmap pixmap = MachineSymbolImage::pixmap(symbolFor(identifier), QSize(side, side), color, dpr);
    if (pixmap.isNull()) return;
    const QRectF target(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void MachineDisplayIcon::setIdentifier(const QString& identifier)
{
    m_identifier = identifier;
    update();
}

void MachineDisplayIcon::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

QSize MachineDisplayIcon::sizeHint() const { return {int(std::ceil(m_size)), int(std::ceil(m_size))}; }

void MachineDisplayIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter, QRectF(rect()), m_identifier, m_color.value_or(RedesignPalette::text.resolve(this)));
}

} // namespace tolvane
