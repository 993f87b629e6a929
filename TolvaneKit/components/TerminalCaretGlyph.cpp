/*
 * Draws a two-glyph caret, either from cached images posed by the clock or as text posed by the
 * caller; usesLayer() decides at each paint. Setters ignore an unchanged value, and those that
 * affect motion go through updateMotion(), the one place where the frame timer starts and stops. A
 * timer tick carries no pose: it asks for a repaint, and the pose is worked out then. Images are
 * built on demand while painting and dropped when the widget hides.
 */
#include "TolvaneKit/components/TerminalCaretGlyph.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

namespace {

// Used both to render the images and to lay them out in paintGlyphs(), so each image has the
// proportions of the rectangle it is drawn into.
QFont caretGlyphFont() { return DesignFont::monospaced(17, QFont::DemiBold); }

QImage caretGlyphImage(const QString& text, const QColor& color, qreal scale)
{
    const QFont font = caretGlyphFont();
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    // The size is in device pixels, rounded up so that no partial column or row is lost: a glyph
    // 10.2 by 20 at scale 2 takes 21 by 40.
    QImage image(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the font and rectangle below stay in logical units.
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels, so it has to be cleared before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, text);
    return image;
}

} // namespace

TerminalCaretGlyph::TerminalCaretGlyph(double phase, bool reduceMotion, bool animated, bool useCoreAnimation,
                                       const QColor& tint, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_phase(phase)
    , m_reduceMotion(reduceMotion)
    , m_animated(animated)
    , m_useCoreAnimation(useCoreAnimation)
    , m_tint(tint)
    , m_clock(clock ? clock : Clock::system())
    , m_frames(new QTimer(this))
{
    setObjectName(QStringLiteral("terminal-caret-glyph"));
    setFixedSize(frameWidth, frameHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    m_frames->setInterval(frameIntervalMs);
    // Only the glyph's own rectangle is repainted per frame.
    connect(m_frames, &QTimer::timeout, this, [this] { update(rect()); });
    Appearance::follow(this, [this] { update(); });
}

void TerminalCaretGlyph::setPhase(double phase)
{
    if (phase == m_phase) return;
    m_phase = phase;
    // Layer drawing takes its pose from the clock, so a new phase changes nothing on screen there.
    // It is still stored for when text drawing takes over.
    if (!usesLayer()) update();
}

void TerminalCaretGlyph::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion) return;
    m_reduceMotion = reduceMotion;
    // This setting can switch the drawing mode, so the timer is brought into line as well as the
    // picture.
    updateMotion();
    update();
}

void TerminalCaretGlyph::setAnimated(bool animated)
{
    if (animated == m_animated) return;
    m_animated = animated;
    updateMotion();
    update();
}

void TerminalCaretGlyph::setUseCoreAnimation(bool use)
{
    if (use == m_useCoreAnimation) return;
    m_useCoreAnimation = use;
    updateMotion();
    update();
}

void TerminalCaretGlyph::setTint(const QColor& tint)
{
    if (tint == m_tint) return;
    // The cached images need no clearing here: the tint is part of identity(), so the next layer
    // paint rebuilds them.
    m_tint = tint;
    update();
}

QString TerminalCaretGlyph::identity() const
{
    const bool dark = Appearance::of(this) == ColorScheme::dark;
    // Opaque red in the dark appearance gives caret-true-#ffff0000. The alpha is included, so
    // tints that differ only in opacity get their own images.
    return QStringLiteral("caret-") + (dark ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('-') +
           m_tint.name(QColor::HexArgb);
}

TerminalCaretPose TerminalCaretGlyph::currentPose() const
{
    if (!usesLayer()) return TerminalCaretPose(m_phase, m_reduceMotion);
    // Layer drawing without animation, chosen by m_useCoreAnimation alone, rests at the default
    // pose.
    if (!m_animated) return {};
    return TerminalCaretPose::atWallMs(m_clock->now().toMSecsSinceEpoch(), false);
}

bool TerminalCaretGlyph::isMoving() const { return m_frames->isActive(); }

// The timer runs only while layer drawing, animation and visibility all hold, so a change to one
// of them must be followed by this call. The isActive() checks keep a running timer from being
// restarted, which would delay its next frame.
void TerminalCaretGlyph::updateMotion()
{
    const bool move = usesLayer() && m_animated && isVisible();
    if (move && !m_frames->isActive()) m_frames->start();
    if (!move && m_frames->isActive()) m_frames->stop();
}

void TerminalCaretGlyph::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateMotion();
}

void TerminalCaretGlyph::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateMotion();
    // A caret that left the screen keeps no images.
    clearLayer();
}

void TerminalCaretGlyph::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Text drawing uses the palette's WindowText colour, so a new palette has to be painted.
    if (event->type() == QEvent::PaletteChange) update();
}

void TerminalCaretGlyph::clearLayer()
{
    m_builtIdentity.clear();
    m_builtScale = 0;
    m_chevron = {};
    m_underscore = {};
}

void TerminalCaretGlyph::ensureLayer()
{
    const qreal scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 2;
    const QString id = identity();
    // The images are reused while appearance, tint and pixel scale all match. Moving to a screen
    // with another scale makes the next paint rebuild them, so they are not stretched.
    if (!m_chevron.isNull() && id == m_builtIdentity && scale == m_builtScale) return;
    clearLayer();
    m_chevron = caretGlyphImage(QStringLiteral(">"), m_tint, scale);
    m_underscore = caretGlyphImage(QStringLiteral("_"), m_tint, scale);
    m_builtIdentity = id;
    m_builtScale = scale;
    ++m_layerBuilds;
}

// Null images select text drawing; both modes share this layout and movement. The pair is centred
// as a unit: with glyphs 10 wide each, the total is 10 + 1 + 10 = 21, and in a width of 28 the
// left edge falls at 3.5.
void TerminalCaretGlyph::paintGlyphs(QPainter& painter, const TerminalCaretPose& pose, const QImage* chevron,
                                     const QImage* underscore, const QColor& color)
{
    const QFont font = caretGlyphFont();
    const QFontMetricsF metrics(font);
    const double chevronWidth = metrics.horizontalAdvance(QStringLiteral(">"));
    const double underscoreWidth = metrics.horizontalAdvance(QStringLiteral("_"));
    const double gap = 1;
    const double total = chevronWidth + gap + underscoreWidth;
    const double left = (width() - total) / 2;
    const double top = (height() - metrics.height()) / 2;
    const QRectF chevronRect(left, top, chevronWidth, metrics.height());
    const QRectF underscoreRect(left + chevronWidth + gap, top, underscoreWidth, metrics.height());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(font);
    painter.setPen(color);
    // The chevron turns about its own centre (clockwise for a positive tilt)
    // and moves down by the lift.
    painter.save();
    painter.translate(chevronRect.center() + QPointF(0, pose.lift));
    painter.rotate(pose.tilt);
    // The origin now lies at the chevron's centre, so the rectangle is built around it and the
    // rotation turns the glyph in place.
    const QRectF local(-chevronRect.width() / 2, -chevronRect.height() / 2, chevronRect.width(), chevronRect.height());
    if (chevron) painter.drawImage(local, *chevron);
    else painter.drawText(local, Qt::AlignCenter, QStringLiteral(">"));
    // Drops the chevron's translation and rotation before the underscore is placed in widget
    // coordinates.
    painter.restore();
    // The underscore moves against the chevron: a lift of 2 lowers the chevron by 2 and raises the
    // underscore by 2.
    const QRectF moved = underscoreRect.translated(pose.slide, -pose.lift);
    if (underscore) painter.drawImage(moved, *underscore);
    else painter.drawText(moved, Qt::AlignCenter, QStringLiteral("_"));
    painter.restore();
}

void TerminalCaretGlyph::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0) return;
    QPainter painter(this);
    if (usesLayer()) {
        // Has to come before the images are used, since hiding clears them and the tint or scale
        // may have changed since the last paint.
        ensureLayer();
        paintGlyphs(painter, currentPose(), &m_chevron, &m_underscore, m_tint);
    } else {
        paintGlyphs(painter, currentPose(), nullptr, nullptr, palette().color(QPalette::WindowText));
    }
}

} // namespace tolvane
