/*
 * Builds a card in its constructor as a vertical stack of the parts it is given, then paints the
 * background behind them. The tone settles both the symbol's colour and the border's. Child
 * widgets draw themselves, so painting here covers just the fill and the edge, with colours
 * resolved each time so that an appearance change needs only a repaint.
 */
#include "TolvaneKit/components/TNCard.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolView.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

TNCard::TNCard(std::optional<QString> title, std::optional<QString> systemImage, std::optional<QString> message,
    Tone tone, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
    , m_content(content)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    stack->setSpacing(8);

    // The symbol is made inside this branch, so one given without a title is dropped and
    // symbolView() stays null.
    if (title) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        if (systemImage) {
            m_symbol = new SymbolView(*systemImage, 18, symbolColor(tone), this);
            row->addWidget(m_symbol, 0, Qt::AlignVCenter);
        }
        m_title = new FittedLabel(*title, DesignFont::system(16.5, QFont::DemiBold), RedesignPalette::text, 0.8, this);
        row->addWidget(m_title, 1, Qt::AlignVCenter);
        stack->addLayout(row);
    }
    if (message) {
        m_message = new DesignLabel(*message, DesignFont::system(14.5, QFont::Light), RedesignPalette::text2, this);
        m_message->setWordWrap(true);
        stack->addWidget(m_message);
    }
    // Adding the content to the layout makes it a child of the card, which then owns it.
    if (m_content) stack->addWidget(m_content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

DynamicColor TNCard::edgeColor(Tone tone)
{
    switch (tone) {
    case Tone::plain: return RedesignPalette::line;
    case Tone::accent: return RedesignPalette::accent.opacity(0.4);
    case Tone::danger: return RedesignPalette::danger.opacity(0.45);
    }
    return RedesignPalette::line;
}

const DynamicColor& TNCard::symbolColor(Tone tone)
{
    // Plain and accent cards share the accent symbol and differ only in their edges.
    return tone == Tone::danger ? RedesignPalette::danger : RedesignPalette::accent;
}

void TNCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, RedesignPalette::group.resolve(this));
    // A 1-point stroke inside the edge.
    painter.setPen(QPen(edgeColor(m_tone).resolve(this), 1));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so an inset of 0.5 keeps the whole stroke within the bounds. The
    // radius shrinks by the same amount, from 20 to 19.5, to stay concentric with the fill.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
}

} // namespace tolvane
