/*
 * Draws CLI badges through two levels of cache. The art callback keeps one rendered image of a
 * CLI's picture per pixel size, and `paintCached` keeps whole badges, calling the base class with
 * that art only on a miss. Both look the picture up in one table, which also remembers that a CLI
 * has none. All the caches are function-local statics without locks, shared by every badge in the
 * process.
 */
#include "TolvaneMac/sidebar/CLIIconBadge.h"

#include "TolvaneMac/sidebar/CLIPaletteIcon.h"

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtSvg/QSvgRenderer>

#include <cmath>
#include <memory>
#include <optional>

namespace tolvane {

namespace {

/// Each cache is cleared when it reaches this many images (a few CLIs at a
/// few sizes and colours fit many times over).
constexpr qsizetype kBadgeCacheLimit = 256;

// Returned by reference so that both caches add to the same totals.
CLIIconBadge::CacheCounts& cliBadgeCounts()
{
    static CLIIconBadge::CacheCounts counts;
    return counts;
}

/// A CLI's picture: its resource path (none without one) and, per pixel
/// size, the picture rendered once.
struct CLIBadgePicture {
    std::optional<QString> path;
    // Stays empty when the picture states no usable size; the art then fills its whole box.
    QSizeF defaultSize;
    QHash<quint64, QImage> images;
};

// Finds or creates the entry for the CLI and returns null when it has no usable picture. The entry
// is kept in that case too, so a missing or invalid resource is looked up only once.
CLIBadgePicture* cliBadgePicture(const CLIKind& cli)
{
    // Held by pointer: a picture stays where it is while others are added.
    static QHash<QString, std::shared_ptr<CLIBadgePicture>> pictures;
    std::shared_ptr<CLIBadgePicture>& picture = pictures[cli.rawValue];
    if (!picture) {
        picture = std::make_shared<CLIBadgePicture>();
        picture->path = CLIPaletteIcon::path(cli);
        if (picture->path) {
            const QSvgRenderer renderer(*picture->path);
            // Dropping the path turns an unreadable picture into "no picture", the one condition
            // that callers test.
            if (renderer.isValid()) picture->defaultSize = renderer.defaultSize();
            else picture->path.reset();
        }
    }
    return picture->path ? picture.get() : nullptr;
}

// Packs both sides into one key, width in the high half: 48 by 24 gives 0x0000003000000018. Going
// through `quint32` keeps a negative height from spreading its sign into the width.
quint64 cliBadgeSizeKey(int width, int height)
{
    return (quint64(quint32(width)) << 32) | quint32(height);
}

/// The device pixel ratio the painter draws at.
double cliBadgePixelRatio(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    const double ratio = device ? device->devicePixelRatioF() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

} // namespace

CLIIconBadge::CLIIconBadge(const CLIKind& cli, double size, const QColor& brand, QWidget* parent)
    : CLIBadgeView(cli, size, brand, artFor(cli), parent)
{
}

// An empty function means no art at all. A function that returns false means that the picture
// turned out to be missing when drawing.
CLIBadgeView::Art CLIIconBadge::artFor(const CLIKind& cli)
{
    if (cli.rawValue == QLatin1String("terminal")) return {};
    // The CLI is captured by value because the badge calls the art long after `artFor` has
    // returned.
    return [cli](QPainter& painter, const QRectF& box) {
        CLIBadgePicture* picture = cliBadgePicture(cli);
        if (!picture) return false;
        QSizeF size = picture->defaultSize;
        if (size.isEmpty()) size = box.size();
        // Fits the picture inside the box and centres it: a 200 by 100 picture in a 24 by 24 box
        // becomes 24 by 12, placed 6 below the top.
        size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF fitted(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                            size.height());
        // Counts the device ratio and the painter's own scale. On a screen of ratio 2 that is 2 ×
        // 1, and inside `paintCached`, which scales a plain pixmap, 1 × 2, so both ask for the
        // same image. Only the horizontal scale is read, which presumes even scaling.
        const double ratio = cliBadgePixelRatio(painter) * painter.transform().m11();
        const int width = std::max(1, int(std::ceil(fitted.width() * ratio)));
        const int height = std::max(1, int(std::ceil(fitted.height() * ratio)));
        const quint64 key = cliBadgeSizeKey(width, height);
        auto image = picture->images.constFind(key);
        if (image == picture->images.constEnd()) {
            // Emptied before the insertion, so the iterator used for drawing below stays valid.
            if (picture->images.size() >= kBadgeCacheLimit) picture->images.clear();
            QImage rendered(width, height, QImage::Format_ARGB32_Premultiplied);
            rendered.fill(Qt::transparent);
            QPainter into(&rendered);
            into.setRenderHint(QPainter::Antialiasing);
            // A miss parses the resource again, as only the rendered images are kept.
            QSvgRenderer(*picture->path).render(&into, QRectF(0, 0, width, height));
            // The painter must let go of the image before it is moved into the cache.
            into.end();
            ++cliBadgeCounts().picturesRendered;
            image = picture->images.insert(key, std::move(rendered));
        }
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image was rounded up to whole pixels while `fitted` may be fractional, so it is
        // scaled slightly, hence the smooth transform.
        painter.drawImage(fitted, *image);
        painter.restore();
        return true;
    };
}

// Looks the finished badge up by a key of everything that is meant to tell badges apart, renders
// it on a miss, then draws it at the top left of `rect`.
bool CLIIconBadge::paintCached(QPainter& painter, const QRectF& rect, const CLIKind& cli, const QColor& brand, bool dark)
{
    struct Finished {
        QPixmap pixmap;
        // Stored with the pixmap so that a hit returns the same answer as the first drawing did.
        bool drewArt = false;
    };
    static QHash<QString, Finished> badges;
    const double ratio = cliBadgePixelRatio(painter);
    // Rounded up so that no edge is cut off, and at least 1 so that an empty rect still gives a
    // valid pixmap: 20.3 at ratio 2 is 40.6, so 41 pixels.
    const int width = std::max(1, int(std::ceil(rect.width() * ratio)));
    const int height = std::max(1, int(std::ceil(rect.height() * ratio)));
    // The mark: the picture's resource, or the CLI itself where the badge draws its own.
    const CLIBadgePicture* picture = cli.rawValue == QLatin1String("terminal") ? nullptr : cliBadgePicture(cli);
    // CLIs that share a picture share badges. Without one the key carries the display name as
    // well, so a renamed CLI gets a new badge.
    const QString mark = picture ? *picture->path : QStringLiteral("cli:") + cli.rawValue + QLatin1Char(':') + cli.displayName();
    const QString key = mark + QLatin1Char('|') + QString::number(width) + QLatin1Char('x') + QString::number(height)
        + QLatin1Char('|') + QString::number(brand.rgba(), 16) + (dark ? QStringLiteral("|dark") : QStringLiteral("|light"));
    auto it = badges.constFind(key);
    if (it == badges.constEnd()) {
        if (badges.size() >= kBadgeCacheLimit) badges.clear();
        Finished finished;
        finished.pixmap = QPixmap(width, height);
        finished.pixmap.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the pixmap is changed and moved.
            QPainter into(&finished.pixmap);
            into.setFont(painter.font());
            // Lets the base class paint in logical units, as it would on the widget.
            into.scale(ratio, ratio);
            finished.drewArt = CLIBadgeView::paint(into, QRectF(0, 0, rect.width(), rect.height()), cli, brand, dark, artFor(cli));
        }
        // Set only after painting: set earlier, the painter would apply the ratio on top of the
        // explicit scale and the badge would come out too large. From here on 48 pixels at ratio 2
        // cover 24 units.
        finished.pixmap.setDevicePixelRatio(ratio);
        ++cliBadgeCounts().badgesRendered;
        it = badges.insert(key, std::move(finished));
    }
    painter.drawPixmap(rect.topLeft(), it->pixmap);
    return it->drewArt;
}

CLIIconBadge::CacheCounts CLIIconBadge::cacheCounts()
{
    return cliBadgeCounts();
}

} // namespace tolvane
