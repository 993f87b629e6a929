/*
 * Paints a widget's rounded background, either directly with antialiasing or by stretching a
 * cached 29 by 29 pixel picture whose middle row and column can be repeated without changing the
 * shape. A paint first gets the widget's own colours, resolved when needed and dropped on an
 * appearance or parent change, then looks up the picture by look and colours. The picture is made
 * with the same drawing routine as the direct path, so the corners match. The pictures are shared
 * by all surfaces.
 */
#include "TolvaneMac/transcript/MacRowSurface.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

MacRowSurface::MacRowSurface(Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
{
    // The colours have to go before the repaint: while they are set, resolvedColours hands them
    // back unchanged.
    connect(Appearance::instance(), &Appearance::changed, this, [this] {
        m_colours.reset();
        update();
    });
}

void MacRowSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Colours& colours = resolvedColours();
    const QRect area = rect();
    const QTransform& transform = p.worldTransform();
    const bool pixelAligned = transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
                              transform.dy() == std::floor(transform.dy());
    // Direct drawing covers what copying can't: a capsule's radius depends on its height, a scaled
    // or fractionally placed painter would distort copied pixels, and below 29 pixels a side the
    // corners leave no middle to fill.
    if (m_look == Look::capsule || !pixelAligned || p.device()->devicePixelRatioF() != 1.0 ||
        area.width() < 2 * patchMargin + 1 || area.height() < 2 * patchMargin + 1) {
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QRectF(area), m_look, colours.fill, colours.stroke);
        return;
    }
    const Patch& patch = cachedPatch(m_look, colours.fill, colours.stroke);
    const int m = patchMargin;
    const int w = area.width();
    const int h = area.height();
    // Corners copied; each edge is made of pixel rows (or columns) of one
    // colour along its length, filled as runs; then the inside.
    p.drawImage(QPoint(0, 0), patch.image, QRect(0, 0, m, m));
    // In the picture, pixels 0 to 13 are the near corner, 14 is the repeatable middle and 15 to 28
    // are the far corner, hence the source offset m + 1.
    p.drawImage(QPoint(w - m, 0), patch.image, QRect(m + 1, 0, m, m));
    p.drawImage(QPoint(0, h - m), patch.image, QRect(0, m + 1, m, m));
    p.drawImage(QPoint(w - m, h - m), patch.image, QRect(m + 1, m + 1, m, m));
    for (const Run& run : patch.top) p.fillRect(QRect(m, run.from, w - 2 * m, run.length), run.colour);
    for (const Run& run : patch.bottom) p.fillRect(QRect(m, h - m + run.from, w - 2 * m, run.length), run.colour);
    for (const Run& run : patch.left) p.fillRect(QRect(run.from, m, run.length, h - 2 * m), run.colour);
    for (const Run& run : patch.right) p.fillRect(QRect(w - m + run.from, m, run.length, h - 2 * m), run.colour);
    if (patch.inside.alpha() > 0) p.fillRect(QRect(m, m, w - 2 * m, h - 2 * m), patch.inside);
}

void MacRowSurface::changeEvent(QEvent* event)
{
    // Another parent may hold another scheme.
    if (event->type() == QEvent::ParentChange) m_colours.reset();
    QWidget::changeEvent(event);
}

const MacRowSurface::Colours& MacRowSurface::resolvedColours()
{
    if (!m_colours)
        m_colours = Colours{fillColour(),
                            m_look == Look::owner ? RedesignPalette::ownerBubbleStroke.resolve(this) : QColor()};
    return *m_colours;
}

QColor MacRowSurface::fillColour() const
{
    switch (m_look) {
    case Look::owner: return RedesignPalette::ownerBubbleFill.resolve(this);
    case Look::cli: return RedesignPalette::surface.resolve(this);
    case Look::chip:
    case Look::capsule: return RedesignPalette::surface2.resolve(this);
    case Look::error: {
        QColor wash = RedesignPalette::danger.resolve(this);
        wash.setAlphaF(0.10f);
        return wash;
    }
    }
    return {};
}

void MacRowSurface::draw(QPainter& p, const QRectF& area, Look look, const QColor& fill, const QColor& stroke)
{
    // The half-pixel inset centres a 1 pixel pen on the border pixels: at width 100 the path runs
    // from 0.5 to 99.5, so the outline fills pixels 0 and 99.
    const QRectF r = area.adjusted(0.5, 0.5, -0.5, -0.5);
    switch (look) {
    case Look::owner:
        p.setBrush(fill);
        p.setPen(QPen(stroke, 1));
        p.drawRoundedRect(r, 12, 12);
        break;
    case Look::cli:
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 12, 12);
        break;
    case Look::chip:
    case Look::capsule: {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const qreal radius = look == Look::capsule ? r.height() / 2 : 10;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case Look::error:
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, 10, 10);
        break;
    }
}

// Samples the 14 pixels of an edge strip at index 14, where no corner curve reaches, and merges
// equal neighbours. An opaque CLI fill gives two runs at the top: offset 0, length 1 for the
// half-covered border pixel, then offset 1, length 13. Offsets count from the strip's start, which
// lets the caller place the bottom and right strips at any size.
QList<MacRowSurface::Run> MacRowSurface::edgeRuns(const QImage& image, int firstOffset, bool rows)
{
    QList<Run> runs;
    for (int k = 0; k < patchMargin; ++k) {
        const int offset = firstOffset + k;
        const QColor colour = rows ? image.pixelColor(patchMargin, offset) : image.pixelColor(offset, patchMargin);
        if (!runs.isEmpty() && runs.last().colour == colour && runs.last().from + runs.last().length == k) {
            ++runs.last().length;
            continue;
        }
        runs.append(Run{k, 1, colour});
    }
    runs.removeIf([](const Run& run) { return run.colour.alpha() == 0; });
    return runs;
}

// The reference points into a shared hash that a later insert may rearrange, so use it before the
// next lookup.
const MacRowSurface::Patch& MacRowSurface::cachedPatch(Look look, const QColor& fill, const QColor& stroke)
{
    static QHash<QString, Patch> patches;
    const QString key = QStringLiteral("%1:%2:%3").arg(int(look)).arg(fill.rgba()).arg(stroke.isValid() ? stroke.rgba() : 0u);
    auto it = patches.find(key);
    if (it == patches.end()) {
        const int side = 2 * patchMargin + 1;
        Patch patch;
        patch.image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        patch.image.fill(Qt::transparent);
        QPainter painter(&patch.image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, QRectF(0, 0, side, side), look, fill, stroke);
        // The painter must be finished before the pixels are read back and the picture is copied
        // into the cache.
        painter.end();
        patch.top = edgeRuns(patch.image, 0, true);
        patch.bottom = edgeRuns(patch.image, patchMargin + 1, true);
        patch.left = edgeRuns(patch.image, 0, false);
        patch.right = edgeRuns(patch.image, patchMargin + 1, false);
        patch.inside = patch.image.pixelColor(patchMargin, patchMargin);
        it = patches.insert(key, patch);
    }
    return *it;
}

} // namespace tolvane
