/*
 * Lays out a row of header controls on a floating capsule and turns a press on the mode segment
 * into a signal carrying that segment's id. The widget is larger than the capsule it paints,
 * because the shadow needs room around it. The layout margins, the fixed height and the painted
 * capsule all round the same shadow margins up, and must keep doing so together. Changes to the
 * mode or the rail widget go through one rebuild of the row.
 */
#include "TolvaneKit/components/rail/SessionHeaderPill.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/FloatingControlSurface.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <cmath>

namespace tolvane {

namespace {

// A one-pixel line whose colour is resolved on each paint, so a repaint is enough to pick up
// another scheme.
class SessionPillDivider final : public QWidget {
public:
    explicit SessionPillDivider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("session-header-pill-divider"));
        setFixedSize(1, SessionHeaderPill::dividerHeight);
        Appearance::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), RedesignPalette::line2.resolve(Appearance::of(this)));
    }
};

} // namespace

SessionPillButton::SessionPillButton(const QString& systemImage, double symbolSize, bool semibold, QWidget* parent)
    : QAbstractButton(parent)
    , m_systemImage(systemImage)
    , m_symbolSize(symbolSize)
    , m_semibold(semibold)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(width, height);
    Appearance::follow(this, [this] { update(); });
}

SessionPillButton* SessionPillButton::moreGlyph(QWidget* parent)
{
    return new SessionPillButton(QStringLiteral("ellipsis"), 18, true, parent);
}

void SessionPillButton::setSystemImage(const QString& name)
{
    if (name == m_systemImage) return;
    m_systemImage = name;
    update();
}

// Limits presses to the capsule shape instead of the whole rectangle. The corner radius is 19, so
// a press at (1, 1) lies about 25 from the arc's centre at (19, 19) and is not a hit.
bool SessionPillButton::hitButton(const QPoint& pos) const
{
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height / 2.0, height / 2.0);
    return capsule.contains(QPointF(pos));
}

void SessionPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor c = RedesignPalette::text.resolve(Appearance::of(this));
    if (isDown()) c.setAlphaF(0.6f);
    // A semibold glyph reads a touch larger than a regular one of the same size.
    const double side = m_semibold ? m_symbolSize + 1 : m_symbolSize;
    // Centres the glyph in the 40 x 38 button: a semibold 18 becomes 19 wide and starts at (10.5,
    // 9.5), a regular 18 starts at (11, 10).
    const QRectF glyph(width / 2.0 - side / 2, height / 2.0 - side / 2, side, side);
    SymbolIcon::paint(painter, glyph, m_systemImage, c);
}

SessionHeaderPill::SessionHeaderPill(std::optional<SessionPillSegment> mode, QWidget* rail, QWidget* trailing,
                                     QWidget* parent)
    : QWidget(parent)
    , m_mode(std::move(mode))
    , m_rail(rail)
    , m_trailing(trailing)
{
    const QMarginsF shadow = FloatingControlSurface::shadowMargins();
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(spacing);
    // Each shadow margin is rounded up to a whole pixel before the padding is added, so a left
    // margin of 10.2 would put the first child at 11 + 4 = 15, inside the capsule that
    // `capsuleRect` starts at 11.
    m_row->setContentsMargins(int(std::ceil(shadow.left())) + sidePadding, int(std::ceil(shadow.top())),
                              int(std::ceil(shadow.right())) + sidePadding, int(std::ceil(shadow.bottom())));
    setFixedHeight(pillHeight + int(std::ceil(shadow.top())) + int(std::ceil(shadow.bottom())));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_rail) m_rail->setParent(this);
    if (m_trailing) m_trailing->setParent(this);
    rebuild();
    Appearance::follow(this, [this] { update(); });
}

void SessionHeaderPill::setMode(std::optional<SessionPillSegment> mode)
{
    // An equal segment changes nothing, which keeps the current button rather than replacing it
    // with an identical one.
    if (mode == m_mode) return;
    m_mode = std::move(mode);
    rebuild();
}

void SessionHeaderPill::setRail(QWidget* rail)
{
    // Must come before the delete: passing the current widget again would otherwise destroy the
    // very widget being put in.
    if (rail == m_rail) return;
    delete m_rail;
    m_rail = rail;
    if (m_rail) {
        m_rail->setParent(this);
        // `setParent` hides a widget, so the new one is shown explicitly.
        m_rail->show();
    }
    rebuild();
}

// Empties the row and fills it again from the current mode, rail and trailing widgets. Deleting a
// layout item leaves its widget alive, so the rail and trailing widgets survive to be added again,
// while the segment and dividers are made here and are deleted by hand. Their pointers are cleared
// because a part that is not rebuilt must read as null on the next pass.
void SessionHeaderPill::rebuild()
{
    while (m_row->count() > 0) delete m_row->takeAt(0);
    delete m_segment;
    m_segment = nullptr;
    delete m_segmentDivider;
    m_segmentDivider = nullptr;
    delete m_railDivider;
    m_railDivider = nullptr;

    // Each divider belongs to the element before it, so the row never starts
    // with one.
    if (m_mode) {
        m_segment = new SessionPillButton(m_mode->systemImage, 18, false, this);
        m_segment->setObjectName(QStringLiteral("session-header-") + m_mode->id);
        m_segment->setToolTip(m_mode->label.toHtmlEscaped());
        m_segment->setAccessibleName(m_mode->label);
        const QString id = m_mode->id;
        // The id is captured by value, so the press reports the segment this button was built for.
        connect(m_segment, &QAbstractButton::clicked, this, [this, id] { Q_EMIT modePressed(id); });
        m_segmentDivider = new SessionPillDivider(this);
        m_row->addWidget(m_segment, 0, Qt::AlignVCenter);
        m_row->addWidget(m_segmentDivider, 0, Qt::AlignVCenter);
    }
    if (m_rail) {
        m_railDivider = new SessionPillDivider(this);
        m_row->addWidget(m_rail, 0, Qt::AlignVCenter);
        m_row->addWidget(m_railDivider, 0, Qt::AlignVCenter);
    }
    if (m_trailing) m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    // The size policy is fixed, so the width has to follow the new children: `adjustSize` resizes
    // the pill itself, and `updateGeometry` tells a surrounding layout that the size hint changed.
    adjustSize();
    updateGeometry();
    update();
}

QRectF SessionHeaderPill::capsuleRect() const
{
    const QMarginsF shadow = FloatingControlSurface::shadowMargins();
    return QRectF(std::ceil(shadow.left()), std::ceil(shadow.top()),
                  width() - std::ceil(shadow.left()) - std::ceil(shadow.right()), pillHeight);
}

void SessionHeaderPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FloatingControlSurface::paint(painter, capsuleRect(), Appearance::of(this));
}

} // namespace tolvane
