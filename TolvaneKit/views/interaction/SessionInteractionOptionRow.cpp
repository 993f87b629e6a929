/*
 * Draws one option as a rounded button whose texts are child labels laid out over the painted
 * background. The caller owns the tick: a click only emits tapped(), and the look changes when
 * setSelected() is called in return. m_selected is what gets painted, and the button's own checked
 * state is kept equal to it. A single-select row forces m_selected to false, so it is never tinted
 * or outlined.
 */
#include "TolvaneKit/views/interaction/SessionInteractionOptionRow.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {
constexpr int kOptionRowTickSpace = 28;
constexpr qreal kOptionRowRadius = 14;
} // namespace

SessionInteractionOptionRow::SessionInteractionOptionRow(SessionInteraction::Option option, bool multiSelect,
                                                         bool selected, bool enabled, QWidget* parent)
    : QAbstractButton(parent)
    , m_option(std::move(option))
    , m_multiSelect(multiSelect)
    , m_selected(multiSelect && selected)
{
    setObjectName(QStringLiteral("session-interaction-option-") + m_option.id);
    setAccessibleName(m_option.label);
    // Must come before setChecked(), which has no effect on a button that is not checkable.
    setCheckable(m_multiSelect);
    setChecked(m_selected);
    setEnabled(enabled);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    // In a multi-select row the text starts at 12 + 28 = 40; the tick is painted from 12 to 30,
    // which leaves a gap of 10.
    column->setContentsMargins(12 + (m_multiSelect ? kOptionRowTickSpace : 0), 8, 12, 8);
    column->setSpacing(2);
    m_label = new QLabel(m_option.label, this);
    m_label->setObjectName(QStringLiteral("session-interaction-option-label"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(DesignFont::system(12, QFont::DemiBold));
    // Without this the label, not the button, would be the target of the mouse, and the text would
    // not be a dependable part of the hit area.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_label);
    if (m_option.description && !m_option.description->isEmpty()) {
        m_description = new QLabel(*m_option.description, this);
        m_description->setObjectName(QStringLiteral("session-interaction-option-description"));
        m_description->setTextFormat(Qt::PlainText);
        m_description->setWordWrap(true);
        m_description->setFont(DesignFont::system(11));
        QPalette muted = m_description->palette();
        muted.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
        m_description->setPalette(muted);
        m_description->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(m_description);
    }
    // Checkable rows toggle themselves; the caller decides what a tick is.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The button has already flipped its checked state when clicked arrives. An unticked row
        // is therefore put back to unchecked here, and becomes checked only if the caller answers
        // tapped() with setSelected(true).
        if (m_multiSelect) setChecked(m_selected);
        Q_EMIT tapped();
    });
}

void SessionInteractionOptionRow::setSelected(bool selected)
{
    selected = m_multiSelect && selected;
    if (selected == m_selected) return;
    m_selected = selected;
    setChecked(selected);
    update();
}

// The layout's hint includes the margins; a short label is raised to a row height of 44, while
// longer content keeps its own height.
QSize SessionInteractionOptionRow::sizeHint() const
{
    QSize hint = layout()->sizeHint();
    return {hint.width(), std::max(44, hint.height())};
}

QSize SessionInteractionOptionRow::minimumSizeHint() const
{
    return {80, 44};
}

int SessionInteractionOptionRow::heightForWidth(int width) const
{
    return std::max(44, layout()->heightForWidth(width));
}

void SessionInteractionOptionRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.55);
    // The inset is half the 1.5 outline width, so the stroke stays inside the widget: at the left
    // edge it covers 0 to 1.5 instead of being clipped.
    const QRectF frame = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(frame, kOptionRowRadius, kOptionRowRadius);
    QColor fill = palette().color(QPalette::Button);
    if (m_selected) {
        // The accent is thinned to 0.16 for the fill so that the label stays readable on it; the
        // outline below resolves the colour again at full strength.
        fill = RedesignPalette::accent.resolve(this);
        fill.setAlphaF(0.16);
    }
    p.fillPath(shape, fill);
    if (m_selected) p.strokePath(shape, QPen(RedesignPalette::accent.resolve(this), 1.5));
    if (m_multiSelect) {
        const QString symbol = m_selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
        const QColor tint = m_selected ? RedesignPalette::accent.resolve(this) : RedesignPalette::muted.resolve(this);
        const QImage image = SymbolIcon::symbolImage(symbol, 32, tint);
        p.drawImage(QRectF(12, 10, 18, 18), image);
    }
}

} // namespace tolvane
