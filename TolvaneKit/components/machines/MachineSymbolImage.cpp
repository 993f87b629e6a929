/*
 * Turns a symbol name into a tinted picture. A fixed list of names decides what exists; a known
 * name is mapped to a resource path, the drawing behind it is rendered and recoloured, and the
 * result goes into the application's pixmap cache. Icons are assembled from several such pixmaps,
 * so they share that cache.
 */
#include "TolvaneKit/components/machines/MachineSymbolImage.h"

#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtSvg/QSvgRenderer>

#include <cmath>

// Q_INIT_RESOURCE declares an external function and does not work inside a namespace, hence this
// function at global scope.
static void initMachineIconResources()
{
    Q_INIT_RESOURCE(machine_icons);
}

namespace tolvane {

namespace {

const QStringList& symbolList()
{
    static const QStringList list{
        QStringLiteral("server.rack"),   QStringLiteral("desktopcomputer"), QStringLiteral("laptopcomputer"),
        QStringLiteral("square.grid.2x2.fill"), QStringLiteral("macmini"), QStringLiteral("pc"),
        QStringLiteral("terminal"),      QStringLiteral("cloud"),           QStringLiteral("cpu"),
        QStringLiteral("externaldrive"),
    };
    return list;
}

void ensureResources()
{
    // A static local is initialised once, even with several threads, so the resources are
    // registered on first use and not again.
    static const bool done = [] {
        initMachineIconResources();
        return true;
    }();
    (void)done;
}

} // namespace

QStringList MachineSymbolImage::symbols()
{
    return symbolList();
}

QString MachineSymbolImage::resourcePath(const QString& symbol)
{
    if (!symbolList().contains(symbol)) return QString();
    ensureResources();
    return QStringLiteral(":/tolvane/machine-icons/") + symbol + QStringLiteral(".svg");
}

QPixmap MachineSymbolImage::pixmap(const QString& symbol, QSize size, const QColor& color, qreal devicePixelRatio)
{
    const QString path = resourcePath(symbol);
    if (path.isEmpty() || size.isEmpty()) return QPixmap();
    // A ratio of zero or less would give an empty pixmap, so it counts as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rows paint the same few symbols over and over: each drawing is made once.
    const QString cacheKey = QStringLiteral("machine-symbol|%1|%2x%3|%4|%5")
                                 .arg(symbol)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(color.name(QColor::HexArgb))
                                 .arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) return cached;
    QSvgRenderer renderer(path);
    // A failed load returns before the insert, so it is not cached and the next call tries again.
    if (!renderer.isValid()) return QPixmap();
    // Rounded up so that no part is lost: 15 logical pixels at a ratio of 1.5 make 22.5, which
    // becomes 23.
    QPixmap out(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))));
    out.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed and copied into the cache.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Keep the drawing's coverage, take the colour given.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(out.rect(), color);
    }
    // Set after painting, so that the drawing and the fill above work in device pixels.
    out.setDevicePixelRatio(ratio);
    QPixmapCache::insert(cacheKey, out);
    return out;
}

QIcon MachineSymbolImage::icon(const QString& symbol, const QColor& color)
{
    if (resourcePath(symbol).isEmpty()) return QIcon();
    QIcon icon;
    // Several sizes let QIcon pick a close match instead of scaling one picture for every use.
    for (int edge : {16, 24, 32, 48, 64}) icon.addPixmap(pixmap(symbol, QSize(edge, edge), color));
    return icon;
}

} // namespace tolvane
