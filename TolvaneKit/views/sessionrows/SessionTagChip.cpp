/*
 * Draws one tag as a capsule and, where removal is possible, places a small cross button inside
 * it. The constructor alone decides whether that button exists; sizeHint, resizeEvent and
 * paintEvent then test m_remove and share the same padding constants, so a change to one of them
 * must fit the others. Colours come from the tag's palette name.
 */
#include "TolvaneKit/views/sessionrows/SessionTagChip.h"

#include "TolvaneKit/components/DesignFont.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolButton>

namespace tolvane {

namespace {

constexpr double kTagChipPadX = 7;
constexpr double kTagChipPadY = 2;
constexpr double kTagChipGap = 8;
constexpr int kTagChipXSize = 10;

QFont tagChipFont() { return DesignFont::system(10, QFont::DemiBold); }

QColor tagChipRgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }

// Replaces the tool button's look with two crossing strokes. The 2.5 inset leaves a 5 x 5 cross in
// the 10 x 10 button, with room for the round line ends.
class TagChipRemoveButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    QColor ink;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const QRectF r = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }
};

} // namespace

SessionTagChip::SessionTagChip(SessionTag tag, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), m_tag(std::move(tag)), m_onRemove(std::move(onRemove))
{
    setAccessibleName(accessibilityLabel(m_tag));
    // Qt may read tooltip text as rich text, so the name is escaped to keep markup in it from
    // being rendered.
    setToolTip(m_tag.name.toHtmlEscaped());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A system tag gets no button even when a handler is passed.
    if (m_onRemove && !m_tag.system) {
        auto* remove = new TagChipRemoveButton(this);
        remove->ink = color(m_tag.color);
        remove->setAccessibleName(QStringLiteral("Remove tag ") + m_tag.name);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setFixedSize(kTagChipXSize, kTagChipXSize);
        connect(remove, &QToolButton::clicked, this, [this] {
            if (m_onRemove) m_onRemove();
        });
        m_remove = remove;
    }
}

QColor SessionTagChip::color(const QString& name)
{
    if (name == QLatin1String("blue")) return tagChipRgb(0.231, 0.510, 0.965);
    if (name == QLatin1String("green")) return tagChipRgb(0.133, 0.773, 0.369);
    if (name == QLatin1String("amber")) return tagChipRgb(0.961, 0.620, 0.043);
    if (name == QLatin1String("rose")) return tagChipRgb(0.957, 0.247, 0.369);
    if (name == QLatin1String("violet")) return tagChipRgb(0.545, 0.361, 0.965);
    if (name == QLatin1String("teal")) return tagChipRgb(0.078, 0.722, 0.651);
    if (name == QLatin1String("orange")) return tagChipRgb(0.976, 0.451, 0.086);
    // The comparison is exact, so "Blue" or an empty name also ends here.
    return tagChipRgb(0.580, 0.639, 0.722);
}

QString SessionTagChip::accessibilityLabel(const SessionTag& tag)
{
    return tag.system ? tag.name + QStringLiteral(" (automatic tag)") : QStringLiteral("Tag ") + tag.name;
}

// A name 40.3 wide with a button needs 14 + 40.3 + 18 = 72.3, rounded up to 73. Rounding down
// could make paintEvent cut a name that should fit.
QSize SessionTagChip::sizeHint() const
{
    const QFontMetricsF m(tagChipFont());
    double w = kTagChipPadX * 2 + m.horizontalAdvance(m_tag.name);
    if (m_remove) w += kTagChipGap + kTagChipXSize;
    return {int(std::ceil(w)), int(std::ceil(m.height() + kTagChipPadY * 2))};
}

void SessionTagChip::resizeEvent(QResizeEvent*)
{
    // At a size of 73 x 16 the button sits at x = 73 - 7 - 10 = 56 and y = 3; the text area ends
    // at 48, the 8 pixel gap before it.
    if (m_remove) m_remove->move(width() - int(kTagChipPadX) - kTagChipXSize, (height() - kTagChipXSize) / 2);
}

void SessionTagChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = color(m_tag.color);
    // Half a pixel inwards, the 1 pixel border falls wholly inside the widget instead of being
    // clipped at its edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    QColor fill = ink;
    fill.setAlphaF(float(fillOpacity()));
    QColor border = ink;
    border.setAlphaF(float(borderOpacity()));
    p.setBrush(fill);
    p.setPen(QPen(border, 1));
    // One call draws both styles: the opacity that is 0 makes either the fill or the border
    // vanish.
    p.drawRoundedRect(r, radius, radius);
    p.setPen(ink);
    p.setFont(tagChipFont());
    QRectF text = QRectF(rect()).adjusted(kTagChipPadX, 0, -kTagChipPadX, 0);
    if (m_remove) text.setRight(text.right() - kTagChipGap - kTagChipXSize);
    const QFontMetricsF m(p.font());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m.elidedText(m_tag.name, Qt::ElideRight, text.width()));
}

} // namespace tolvane
