/*
 * Finds the drawing for a machine icon identifier, tints it and paints it as a centred square. The
 * static `paint` serves both the widget and callers with their own painter: it resolves the
 * identifier to a resource path through a per-thread table, then takes the tinted pixmap from
 * `QPixmapCache` or renders it from the SVG. The widget's setters only store a value and ask for a
 * repaint, so the lookup happens at paint time.
 */
#include "TolvaneKit/components/rail/MachineDisplayIcon.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/machines/MachineSymbolImage.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/machines/MachineIconCatalog.h"

#include <QtGui/QPainter>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtSvg/QSvgRenderer>

#include <cmath>

namespace tolvane {

MachineDisplayIcon::MachineDisplayIcon(const QString& identifier, double size, QWidget* parent)
    : QWidget(parent), m_identifier(identifier), m_size(size)
{
    setObjectName(QStringLiteral("machine-display-icon"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString()); // decorative: the views around it name the machine
    Appearance::follow(this, [this] { update(); });
}

// A catalogue id wins over an identifier that is itself a symbol name with a drawing. Anything
// else gets the first catalogue entry's symbol, or the server rack if the catalogue is empty.
QString MachineDisplayIcon::symbolFor(const QString& identifier)
{
    for (const MachineIconChoice& choice : MachineIconCatalog::choices())
        if (choice.id == identifier) return choice.symbol;
    if (!MachineSymbolImage::resourcePath(identifier).isEmpty()) return identifier;
    return MachineIconCatalog::choices().isEmpty() ? QStringLiteral("server.rack")
                                                   : MachineIconCatalog::choices().first().symbol;
}

QString MachineDisplayIcon::templateResource(const QString& key)
{
    if (key == QLatin1String("windows"))
        return QStringLiteral(":/tolvane/machine-icons/FeatureIcons.xcassets/FeatureWindowsLogo.imageset/windows.svg");
    QString joined;
    // Empty parts are skipped and case is normalised, so "mac--MINI" also becomes "MacMini".
    for (const QString& piece : key.split(QLatin1Char('-'), Qt::SkipEmptyParts))
        joined += piece.left(1).toUpper() + piece.mid(1).toLower();
    return QStringLiteral(":/tolvane/machine-icons/MachinePicker.xcassets/MachinePicker") + joined +
           QStringLiteral(".imageset/icon.svg");
}

QString MachineDisplayIcon::templatePath(const QString& key)
{
    (void)MachineSymbolImage::resourcePath(QStringLiteral("server.rack")); // loads the kit's drawings
    const QString path = templateResource(key);
    // The check must follow the call above: `QFile` does not find a resource that is not
    // registered yet, and `paint` would then remember a fallback for the key.
    return QFile::exists(path) ? path : QString();
}

// Matches whole keys only: "mac-mini" gives "machine-server", not "machine-mac".
QString MachineDisplayIcon::fallbackFeature(const QString& key)
{
    if (key == QLatin1String("mac") || key == QLatin1String("windows")) return QStringLiteral("machine-") + key;
    return QStringLiteral("machine-server");
}

namespace {

QPixmap machineTemplatePixmap(const QString& path, int side, const QColor& color, double dpr)
{
    // The key holds everything that changes the pixels. Without the colour or the ratio, a pixmap
    // of the wrong tint or sharpness could come back.
    const QString cacheKey =
        QStringLiteral("machine-template|%1|%2|%3|%4").arg(path).arg(side).arg(color.name(QColor::HexArgb)).arg(dpr);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) return cached;
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    // Sized in device pixels and rounded up: side 13 at ratio 1.5 is 19.5, so 20 pixels.
    QPixmap out(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)));
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Keeps the drawing's alpha and replaces its colours, so soft edges survive the tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(out.rect(), color);
    }
    out.setDevicePixelRatio(dpr);
    QPixmapCache::insert(cacheKey, out);
    return out;
}

} // namespace

void MachineDisplayIcon::paint(QPainter& painter, const QRectF& rect, const QString& identifier, const QColor& color)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounded down to whole points, so 13.7 by 20 gives 13; a rectangle under one point either way
    // draws nothing.
    const int side = int(std::floor(std::min(rect.width(), rect.height())));
    if (side <= 0) return;
    // The drawings are built-in resources: an identifier's drawing is looked
    // up once (every painted row asks), not with file checks on each paint.
    thread_local QHash<QString, QString> drawings;
    auto known = drawings.constFind(identifier);
    if (known == drawings.constEnd()) {
        QString found = templatePath(identifier);
        // An identifier that names a drawing itself (the registry's symbol names) keeps it.
        if (found.isEmpty()) found = MachineSymbolImage::resourcePath(identifier);
        if (found.isEmpty()) {
            const QString feature = fallbackFeature(identifier);
            if (feature == QLatin1String("machine-windows")) found = templateResource(QStringLiteral("windows"));
            else found = MachineSymbolImage::resourcePath(feature == QLatin1String("machine-mac") ? QStringLiteral("desktopcomputer")
                                                                                                   : QStringLiteral("server.rack"));
        }
        // Bounds the table by emptying it whole. The insert comes after, so `known` points at a
        // live entry.
        if (drawings.size() >= 256) drawings.clear();
        known = drawings.insert(identifier, found);
    }
    const QString path = *known;
    const QPixmap pixmap = machineTemplatePixmap(path, side, color, dpr);
    if (pixmap.isNull()) return;
    const QRectF target(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
    // The target is in points and the source in device pixels: at ratio 2 a side of 13 maps 26
    // pixels onto 13 points.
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
