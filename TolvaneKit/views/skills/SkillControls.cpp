/*
 * Draws the shared button and the shared capsule by hand with QPainter, resolving palette colours
 * at paint time instead of storing finished ones. The two `make` factories turn a state or a
 * source into a text and three colours and hand them to the same capsule class. A capsule keeps
 * only pointers to its colours, so the factories pass palette constants or function-local statics.
 * Sizes are measured with the same font that paints the text, and the two have to change together
 * or the text no longer fits.
 */
#include "TolvaneKit/views/skills/SkillControls.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/models/skills/SkillWhere.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {

inline constexpr DynamicColor kSkillOrange = DynamicColor::fixed(ColorComponents::rgb8(255, 149, 0));

QFont skillActionFont(SkillActionButton::Kind kind)
{
    return DesignFont::system(12, kind == SkillActionButton::Kind::primary ? QFont::DemiBold : QFont::Normal);
}

QFont skillCapsuleFont()
{
    return DesignFont::system(10);
}

/// Static colours the capsules point at (they outlive every widget).
struct SkillCapsuleColours {
    DynamicColor ink;
    DynamicColor fill;
    DynamicColor border;
};

// The match is exact and case matters; an empty or unknown state falls through to muted. The three
// sets are static because a capsule keeps the addresses of their members, so returning a temporary
// set would leave it with dangling pointers.
const SkillCapsuleColours& skillStateColours(const QString& state)
{
    static const SkillCapsuleColours live{ConsolePalette::live, ConsolePalette::live.opacity(0.14), ConsolePalette::live.opacity(0.4)};
    static const SkillCapsuleColours orange{kSkillOrange, kSkillOrange.opacity(0.14), kSkillOrange.opacity(0.4)};
    static const SkillCapsuleColours muted{ConsolePalette::muted, ConsolePalette::muted.opacity(0.14), ConsolePalette::muted.opacity(0.4)};
    if (state == QLatin1String("current")) return live;
    if (state == QLatin1String("stale") || state == QLatin1String("missing")) return orange;
    return muted;
}

} // namespace

SkillActionButton::SkillActionButton(const QString& title, Kind kind, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setTitle(title);
    setFont(skillActionFont(kind));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Text, object name and accessible name change together because SkillDetailView::action() finds a
// button by the name built from its title. The size policy is fixed and the width follows the
// text, so the layout has to be told through updateGeometry().
void SkillActionButton::setTitle(const QString& title)
{
    setText(title);
    setObjectName(identifier(title));
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize SkillActionButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 24, fm.height() + 12};
}

void SkillActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    QColor ink;
    QColor fill;
    QColor border;
    switch (m_kind) {
    case Kind::plain:
        ink = ConsolePalette::text.resolve(this);
        fill = ConsolePalette::panelRaised.resolve(this);
        border = ConsolePalette::line.resolve(this);
        break;
    case Kind::primary:
        ink = ConsolePalette::background.resolve(this);
        fill = ConsolePalette::accent.resolve(this);
        border = fill;
        break;
    case Kind::danger:
        ink = ConsolePalette::danger.resolve(this);
        fill = ConsolePalette::danger.opacity(0.12).resolve(this);
        border = ConsolePalette::danger.opacity(0.5).resolve(this);
        break;
    }
    // Only the fill darkens while pressed. The primary border was copied from the fill earlier, so
    // it keeps the lighter shade and stays visible as an edge.
    if (isDown()) fill = fill.darker(115);
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole outline inside
    // the widget; without it the outer half would be cut off.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 9, 9);
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(ConsolePalette::accent.resolve(this), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
    }
}

// Takes the addresses of the colours, so each must outlive the capsule. A temporary such as
// `accent.opacity(0.45)` would compile here and be gone by the first paint.
SkillCapsule::SkillCapsule(const QString& text, const DynamicColor& ink, const DynamicColor& fill, const DynamicColor& border,
                           QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_ink(&ink)
    , m_fill(&fill)
    , m_border(&border)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SkillCapsule::sizeFor(const QString& text)
{
    const QFontMetrics fm(skillCapsuleFont());
    return {fm.horizontalAdvance(text) + 16, fm.height() + 4};
}

QSize SkillCapsule::sizeHint() const
{
    return sizeFor(m_text);
}

void SkillCapsule::paint(QPainter& painter, const QRect& rect, const QString& text, const QColor& ink, const QColor& fill,
                         const QColor& border)
{
    // The list delegate goes on drawing with the same painter after its badge, so the pen, brush,
    // font and hint set here must not leak out.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // Half the height as radius gives fully round ends: a rect 17 high is inset to 16 and gets a
    // radius of 8.
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.setPen(ink);
    painter.setFont(skillCapsuleFont());
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void SkillCapsule::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, rect(), m_text, m_ink->resolve(this), m_fill->resolve(this), m_border->resolve(this));
}

SkillCapsule* SkillStatePill::make(const QString& state, QWidget* parent)
{
    const SkillCapsuleColours& c = skillStateColours(state);
    auto* pill = new SkillCapsule(SkillWhereRow::pillText(state), c.ink, c.fill, c.border, parent);
    return pill;
}

bool SkillBadge::isAccent(const SkillSource& source)
{
    return source.kind == SkillSource::Case::github;
}

SkillCapsule* SkillBadge::make(const SkillSource& source, QWidget* parent)
{
    // Static because the capsule points at it; the other colours passed below are palette
    // constants.
    static const DynamicColor accentBorder = ConsolePalette::accent.opacity(0.45);
    if (isAccent(source))
        return new SkillCapsule(source.badge(), ConsolePalette::accent, ConsolePalette::panel, accentBorder, parent);
    return new SkillCapsule(source.badge(), ConsolePalette::muted, ConsolePalette::panel, ConsolePalette::line, parent);
}

} // namespace tolvane
