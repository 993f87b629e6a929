/*
 * Draws the title button by hand: a title with a chevron on line one, a status dot and subtitle on
 * line two, and the logo as a child widget at the left. titleRect() and secondLineRect() supply
 * the geometry for both painting and partial repaints. A timer repaints the second line while it
 * moves, and the picture itself depends on the clock's time. updateMotion() decides whether the
 * timer runs, and is called whenever the texts, the animating flag or the visibility change.
 */
#include "TolvaneKit/views/header/SessionHeaderTitleButton.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/SessionStatusDot.h"
#include "TolvaneKit/components/rail/WorkingDot.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

namespace {

// Built once on first use and shared by measuring and painting, so the computed rectangles match
// the drawn text.
const QFont& headerTitleFont()
{
    static const QFont font = DesignFont::system(16.5, QFont::DemiBold);
    return font;
}

const QFont& headerSubtitleFont()
{
    static const QFont font = DesignFont::system(11.5);
    return font;
}

constexpr double kHeaderChevronSize = 11;
constexpr double kHeaderDotSize = 7;
constexpr double kHeaderLineGap = 1;

} // namespace

SessionHeaderTitleButton::SessionHeaderTitleButton(QWidget* logo, Clock* clock, QWidget* parent)
    : QAbstractButton(parent)
    , m_logo(logo)
    , m_clock(clock ? clock : Clock::system())
    , m_frames(new QTimer(this))
{
    setObjectName(QStringLiteral("session-header-title-button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_logo) {
        m_logo->setParent(this);
        m_logo->setFixedSize(logoSide, logoSide);
        // Presses on the logo pass through to the button, which would otherwise not be clicked
        // there.
        m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_frames->setInterval(frameIntervalMs);
    // Each tick repaints only the second line, as the title and chevron do not move.
    connect(m_frames, &QTimer::timeout, this, [this] { update(secondLineRect().toAlignedRect()); });
    Appearance::follow(this, [this] { update(); });
}

// The status part is left out when there is none: "Notes" with "Idle" gives "Notes, Idle. Session
// details and model".
QString SessionHeaderTitleButton::accessibilityLabel(const QString& title, const QString& subtitle,
                                                     const std::optional<SessionActivity>& status)
{
    QString label = title + QStringLiteral(", ") + subtitle;
    if (status) label += QStringLiteral(", ") + status->railLabel();
    return label + QStringLiteral(". Session details and model");
}

void SessionHeaderTitleButton::setTexts(const QString& title, const QString& subtitle,
                                        const std::optional<SessionActivity>& status)
{
    if (title == m_title && subtitle == m_subtitle && status == m_status) return;
    const bool titleChanged = title != m_title;
    m_title = title;
    m_subtitle = subtitle;
    m_status = status;
    setToolTip(title.toHtmlEscaped());
    setAccessibleName(accessibilityLabel(title, subtitle, status));
    updateMotion();
    // A new title also moves the chevron, so the whole button is repainted.
    if (titleChanged) update();
    else update(secondLineRect().toAlignedRect());
}

void SessionHeaderTitleButton::setAnimating(bool animating)
{
    if (animating == m_animating) return;
    m_animating = animating;
    updateMotion();
    update(secondLineRect().toAlignedRect());
}

bool SessionHeaderTitleButton::isMoving() const { return m_frames->isActive(); }

void SessionHeaderTitleButton::updateMotion()
{
    const bool move = shimmers() && m_animating && isVisible();
    // Starting an active QTimer restarts its interval, so the check keeps frequent text updates
    // from pushing the next frame back.
    if (move && !m_frames->isActive()) m_frames->start();
    if (!move && m_frames->isActive()) m_frames->stop();
}

void SessionHeaderTitleButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // Qt has already marked the widget visible when this event arrives, so isVisible() gives the
    // new state; the same holds for hiding.
    updateMotion();
}

void SessionHeaderTitleButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    updateMotion();
}

// The logo's space is reserved even when there is no logo, so the text keeps its place.
double SessionHeaderTitleButton::textLeft() const { return horizontalPadding + logoSide + 8; }

QRectF SessionHeaderTitleButton::titleRect() const
{
    const QFontMetricsF title(headerTitleFont());
    const QFontMetricsF sub(headerSubtitleFont());
    const double block = title.height() + kHeaderLineGap + sub.height();
    // Centres both lines as one block. At height 48 with lines of 20 and 14, the block is 35, the
    // title starts at 6.5 and the second line at 27.5.
    const double top = (height() - block) / 2;
    return {textLeft(), top, std::max(0.0, width() - textLeft() - horizontalPadding), title.height()};
}

QRectF SessionHeaderTitleButton::secondLineRect() const
{
    const QRectF t = titleRect();
    const QFontMetricsF sub(headerSubtitleFont());
    const double subWidth = sub.horizontalAdvance(m_subtitle) + 2;
    // Dot, gap and text, but never wider than the title column: an 80-point subtitle gives 7 + 5 +
    // 82 = 94, or 60 if the column is 60 wide.
    const double width = std::min(t.width(), kHeaderDotSize + 5 + subWidth);
    return {t.left(), t.bottom() + kHeaderLineGap, std::max(0.0, width), sub.height()};
}

QSize SessionHeaderTitleButton::sizeHint() const
{
    const QFontMetricsF title(headerTitleFont());
    // Only the title counts; a longer subtitle is cut short instead of widening the button. The
    // sum mirrors paintEvent(), and rounding up keeps a fraction of a point from cutting the title
    // at its preferred width.
    const double w = textLeft() + title.horizontalAdvance(m_title) + 3 + kHeaderChevronSize + horizontalPadding;
    return {int(std::ceil(w)), minimumRowHeight};
}

QSize SessionHeaderTitleButton::minimumSizeHint() const
{
    // Of these 40 points, the gap and chevron take 14, which leaves 26 for the title.
    return {int(textLeft() + 40 + horizontalPadding), minimumRowHeight};
}

void SessionHeaderTitleButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (m_logo) m_logo->move(horizontalPadding, (height() - logoSide) / 2);
}

void SessionHeaderTitleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const ColorScheme scheme = Appearance::of(this);
    const QColor text = RedesignPalette::text.resolve(scheme);
    const QColor muted = RedesignPalette::muted.resolve(scheme);

    // Line 1: the title, cut short at its end, then the chevron 3 points on.
    const QRectF line1 = titleRect();
    const QFontMetricsF titleMetrics(headerTitleFont());
    // The chevron's space is set aside first, so it stays visible however long the title is: a
    // 200-point line leaves 186 for text.
    const double room = std::max(0.0, line1.width() - 3 - kHeaderChevronSize);
    const QString shown = titleMetrics.elidedText(m_title, Qt::ElideRight, room);
    painter.setFont(headerTitleFont());
    painter.setPen(isDown() ? QColor(text.red(), text.green(), text.blue(), 150) : text);
    painter.drawText(line1, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // Measured from the shortened text, so the chevron follows the last drawn letter and not the
    // column's edge.
    const double chevronX = line1.left() + titleMetrics.horizontalAdvance(shown) + 3;
    SymbolIcon::paint(painter,
                      QRectF(chevronX, line1.center().y() - kHeaderChevronSize / 2, kHeaderChevronSize,
                             kHeaderChevronSize),
                      QStringLiteral("chevron.down"), muted);

    // Line 2: the status dot, then the subtitle 5 points on.
    const QRectF line2 = secondLineRect();
    const QRectF dotRect(line2.left(), line2.center().y() - kHeaderDotSize / 2, kHeaderDotSize, kHeaderDotSize);
    // One reading serves both the dot and the subtitle, so they are drawn for the same moment.
    const qint64 wallMs = m_clock->now().toMSecsSinceEpoch();
    const bool animate = m_animating && isVisible();
    const SessionStatusDot dot = m_status ? SessionStatusDot(*m_status, kHeaderDotSize)
                                          : SessionStatusDot(SessionActivity::Tint::grey, kHeaderDotSize);
    dot.paint(painter, dotRect, scheme, wallMs, animate);
    // Runs to the title column's right edge and not to the repaint rectangle's. With the column
    // from 50 to 250, the dot ends at 57 and the text gets 62 to 250, which is 188 points.
    const QRectF subtitleRect(dotRect.right() + 5, line2.top(), std::max(0.0, line1.right() - dotRect.right() - 5),
                              line2.height());
    const QString subtitle =
        QFontMetricsF(headerSubtitleFont()).elidedText(m_subtitle, Qt::ElideRight, subtitleRect.width());
    // The choice of painter does not depend on the animating flag; while motion is off, the same
    // word painter is used with animate false.
    if (shimmers()) {
        WorkingWord::paint(painter, subtitleRect, subtitle, headerSubtitleFont(), muted, wallMs, true, animate);
    } else {
        painter.setFont(headerSubtitleFont());
        painter.setPen(muted);
        painter.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, subtitle);
    }
}

} // namespace tolvane
