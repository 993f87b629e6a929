#include "TolvaneKit/components/SymbolIcon.h"

#include "TolvaneKit/core/Log.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>

// Stays outside every namespace, because Q_INIT_RESOURCE declares a global function and does not
// work inside one.
static void initTolvaneIconResources()
{
    Q_INIT_RESOURCE(tolvane_icons);
    Q_INIT_RESOURCE(composer_icons);
}

namespace tolvane::SymbolIcon {

namespace {

void ensureResources()
{
    // A function-local static is initialised once even when several threads arrive together, so
    // the resources are registered a single time.
    static const bool done = [] {
        initTolvaneIconResources();
        return true;
    }();
    Q_UNUSED(done);
}

QString symbolPath(const QString& name)
{
    return QStringLiteral(":/tolvane/icons/symbols/") + name + QStringLiteral(".svg");
}

QString assetPath(const QString& name)
{
    return QStringLiteral(":/tolvane/icons/") + name + QStringLiteral(".svg");
}

QImage render(const QString& path, QSize pixelSize)
{
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    // A file that is missing or does not parse gives a fully transparent image of the requested
    // size, not a null one.
    if (!renderer.isValid()) return image;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    return image;
}

/// Dark parts keep their coverage, white parts are cut out; everything takes `color`.
QImage templated(QImage source, const QColor& color)
{
    // The grey value must be read from unpremultiplied pixels. In premultiplied form a
    // half-transparent white pixel would look mid-grey and leave a faint trace instead of being
    // cut out.
    source.convertTo(QImage::Format_ARGB32);
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb tint = color.rgba();
    const int tintAlpha = qAlpha(tint);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb px = in[x];
            const int darkness = 255 - qGray(px);
            // With an opaque tint, opaque black gives 255, opaque grey 128 gives 127 and white
            // gives 0.
            const int alpha = qAlpha(px) * darkness / 255 * tintAlpha / 255;
            to[x] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), alpha));
        }
    }
    return out;
}

/// What an image is cached under: its kind, name, pixel size and colour.
struct ImageKey {
    // Keeps a symbol and an asset of the same name apart. The pointer is stored without a copy, so
    // it must outlive the cache; the callers pass string literals.
    const char* kind;
    QString name;
    QSize size;
    QRgb colour;
    // Tells an untinted image from one tinted with fully transparent black, as both have a colour
    // value of 0.
    bool coloured;
    bool operator==(const ImageKey& other) const
    {
        return std::strcmp(kind, other.kind) == 0 && name == other.name && size == other.size &&
               colour == other.colour && coloured == other.coloured;
    }
};

size_t qHash(const ImageKey& key, size_t seed = 0)
{
    // Hashes the text of the kind, not its address, to agree with the strcmp in operator==; equal
    // keys must have equal hashes.
    return qHashMulti(seed, QByteArrayView(key.kind), key.name, key.size.width(), key.size.height(), key.colour,
                      key.coloured);
}

/// Drawn images by key, and whether the set holds a symbol. Icons are drawn
/// for every row and button that shows one, from any thread that paints
/// into images, so the lookups are cheap and locked. The few names, sizes
/// and colours in use keep the cache small; it starts again past a bound.
struct ImageCache {
    static constexpr qsizetype maxImages = 1024;
    QMutex mutex;
    QHash<ImageKey, QImage> images;
    QHash<QString, bool> symbols;
    /// Names drawn as the fallback, each logged once.
    QStringList unheld;
};

ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

QImage cached(const char* kind, const QString& name, const QString& path, QSize size, const QColor& color)
{
    ImageCache& cache = imageCache();
    const ImageKey key{kind, name, size, color.isValid() ? color.rgba() : 0u, color.isValid()};
    {
        const QMutexLocker lock(&cache.mutex);
        if (const auto found = cache.images.constFind(key); found != cache.images.constEnd()) return *found;
    }
    // Rendering runs without the lock so that a slow drawing does not hold up other threads. Two
    // threads may then render the same key, and the later insert replaces an equal image.
    QImage image = render(path, size);
    if (color.isValid()) image = templated(image, color);
    const QMutexLocker lock(&cache.mutex);
    // With 1024 images held, the next insert empties the cache and leaves one entry. Images
    // already handed out stay valid, because QImage shares its data by reference count.
    if (cache.images.size() >= ImageCache::maxImages) cache.images.clear();
    cache.images.insert(key, image);
    return image;
}

QRectF fittedSquare(const QRectF& rect)
{
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

} // namespace

bool hasSymbol(const QString& name)
{
    if (name.isEmpty()) return false;
    ImageCache& cache = imageCache();
    {
        const QMutexLocker lock(&cache.mutex);
        if (const auto found = cache.symbols.constFind(name); found != cache.symbols.constEnd()) return *found;
    }
    ensureResources();
    // The answer is stored either way, so an unknown name costs one file lookup until the table is
    // cleared.
    const bool exists = QFile::exists(symbolPath(name));
    const QMutexLocker lock(&cache.mutex);
    if (cache.symbols.size() >= ImageCache::maxImages) cache.symbols.clear();
    cache.symbols.insert(name, exists);
    return exists;
}

QString resolvedSymbol(const QString& name)
{
    // Must run before the lock below is taken: hasSymbol locks the same mutex, which is not
    // recursive.
    if (hasSymbol(name)) return name;
    if (!name.isEmpty()) {
        ImageCache& cache = imageCache();
        bool first = false;
        {
            const QMutexLocker lock(&cache.mutex);
            // Test and append share one lock, so two threads asking for the same name cannot both
            // log it.
            first = !cache.unheld.contains(name);
            if (first) cache.unheld.append(name);
        }
        if (first)
            Log::failure(QStringLiteral("symbol %1 is not in the icon set; drawn as %2").arg(name, QLatin1String(kFallbackSymbol)));
    }
    return QString::fromLatin1(kFallbackSymbol);
}

QStringList unheldSymbols()
{
    ImageCache& cache = imageCache();
    const QMutexLocker lock(&cache.mutex);
    return cache.unheld;
}

QImage symbolImage(const QString& name, int pixelSize, const QColor& color)
{
    const QString resolved = resolvedSymbol(name);
    const int side = std::max(1, pixelSize);
    return cached("symbol", resolved, symbolPath(resolved), QSize(side, side), color);
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    const QRectF square = fittedSquare(rect);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A 15-point square at a ratio of 1.5 needs 22.5 pixels and is rendered at 23.
    const int pixels = int(std::lround(square.width() * ratio));
    if (pixels <= 0) return;
    painter.drawImage(square, symbolImage(name, pixels, color));
}

bool hasAsset(const QString& assetName)
{
    ensureResources();
    return !assetName.isEmpty() && QFile::exists(assetPath(assetName));
}

void paintAsset(QPainter& painter, const QRectF& rect, const QString& assetName, std::optional<QColor> tint)
{
    if (!hasAsset(assetName)) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(int(std::lround(rect.width() * ratio)), int(std::lround(rect.height() * ratio)));
    if (pixels.isEmpty()) return;
    // An invalid QColor stands for no tint and makes cached() skip the recolouring.
    painter.drawImage(rect, cached("asset", assetName, assetPath(assetName), pixels, tint.value_or(QColor())));
}

} // namespace tolvane::SymbolIcon
