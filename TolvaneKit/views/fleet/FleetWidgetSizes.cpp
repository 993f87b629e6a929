/*
 * Shows one result in three preview cards of fixed size. The constructor makes the cards once;
 * build then makes the three views inside them and runs again for each changed result, with hold
 * dropping a card's old view before it takes the new one. Pointers from the view accessors
 * therefore last only until the next result that differs.
 */
#include "TolvaneKit/views/fleet/FleetWidgetSizes.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/views/fleet/FleetStatusMediumView.h"
#include "TolvaneKit/views/fleet/FleetStatusRectangularView.h"
#include "TolvaneKit/views/fleet/FleetStatusSmallView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

namespace tolvane {

namespace {

/// A rounded panel of a fixed size that holds one widget size.
class FleetWidgetSizeCard final : public QWidget {
public:
    FleetWidgetSizeCard(QSize size, int padding, qreal radius, QWidget* parent)
        : QWidget(parent)
        , m_radius(radius)
    {
        setFixedSize(size);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding, padding, padding, padding);
        layout->setSpacing(0);
    }
    // Swaps the card's view and deletes the one held before. The new view is already a child of
    // the card but not yet in its layout, so the loop does not reach it; on the first call the
    // layout is empty.
    void hold(QWidget* view)
    {
        QLayout* held = layout();
        while (QLayoutItem* item = held->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        held->addWidget(view);
        // Qt does not show a new child at once when its parent is already visible, so a
        // replacement is shown here; before that, the card's own show covers its view.
        if (isVisible()) view->show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ConsolePalette::line.resolve(this), 1));
        painter.setBrush(ConsolePalette::panel.resolve(this));
        // A one pixel pen is centred on its path, so the outline moves in by half a pixel: on a
        // 170 wide card it runs from 0.5 to 169.5 and the stroke is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    qreal m_radius;
};

QWidget* fleetSizeColumn(QWidget* parent, QWidget* card, const QString& name)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(card, 0, Qt::AlignLeft);
    layout->addWidget(new DesignLabel(name, DesignFont::caption2(), ConsolePalette::muted, column), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return column;
}

} // namespace

FleetWidgetSizes::FleetWidgetSizes(FleetStatusResult result, QWidget* parent)
    : QWidget(parent)
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("fleet-widget-sizes"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    m_smallCard = new FleetWidgetSizeCard(smallSize, 14, 20, this);
    m_smallCard->setObjectName(QStringLiteral("fleet-widget-small"));
    m_mediumCard = new FleetWidgetSizeCard(mediumSize, 14, 20, this);
    m_mediumCard->setObjectName(QStringLiteral("fleet-widget-medium"));
    m_rectangularCard = new FleetWidgetSizeCard(rectangularSize, 8, 12, this);
    m_rectangularCard->setObjectName(QStringLiteral("fleet-widget-rectangular"));
    row->addWidget(fleetSizeColumn(this, m_smallCard, QStringLiteral("Small")), 0, Qt::AlignTop);
    row->addWidget(fleetSizeColumn(this, m_mediumCard, QStringLiteral("Medium")), 0, Qt::AlignTop);
    row->addWidget(fleetSizeColumn(this, m_rectangularCard, QStringLiteral("Rectangular")), 0, Qt::AlignTop);
    row->addStretch(1);
    build();
}

void FleetWidgetSizes::setResult(FleetStatusResult result)
{
    // An equal result keeps the present views and the pointers to them.
    if (result == m_result) return;
    m_result = std::move(result);
    build();
}

void FleetWidgetSizes::build()
{
    // Made inside their cards, so that their colours follow the scheme the cards are drawn in.
    m_small = new FleetStatusSmallView(m_result, m_smallCard);
    // The header knows the cards just as QWidget because their class is local here; the cast holds
    // since the constructor stores nothing else in these members.
    static_cast<FleetWidgetSizeCard*>(m_smallCard)->hold(m_small);
    m_medium = new FleetStatusMediumView(m_result, m_mediumCard);
    static_cast<FleetWidgetSizeCard*>(m_mediumCard)->hold(m_medium);
    m_rectangular = new FleetStatusRectangularView(m_result, m_rectangularCard);
    static_cast<FleetWidgetSizeCard*>(m_rectangularCard)->hold(m_rectangular);
}

void FleetWidgetSizes::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ConsolePalette::background.resolve(this));
}

} // namespace tolvane
