/*
 * Stacks widgets in one vertical layout and paints a translucent rounded background behind them.
 * The list constructor delegates to the plain one, so the layout exists before the first widget is
 * added. The colour is resolved again in each paint, which is why an appearance change needs no
 * more than a repaint.
 */
#include "TolvaneKit/components/SettingsEmbeddedCard.h"

#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SettingsEmbeddedCard::SettingsEmbeddedCard(QWidget* parent)
    : QWidget(parent)
    , m_stack(new QVBoxLayout(this))
{
    m_stack->setContentsMargins(14, 14, 14, 14);
    m_stack->setSpacing(12);
    m_stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The empty qOverload picks the update() without arguments among QWidget's overloads.
    connect(Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

SettingsEmbeddedCard::SettingsEmbeddedCard(const QList<QWidget*>& content, QWidget* parent)
    : SettingsEmbeddedCard(parent)
{
    for (QWidget* widget : content) addWidget(widget);
}

void SettingsEmbeddedCard::addWidget(QWidget* widget)
{
    m_stack->addWidget(widget);
}

void SettingsEmbeddedCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect(), 14, 14);
    painter.fillPath(shape, SystemColors::secondary.opacity(0.12).resolve(this));
}

} // namespace tolvane
