#pragma once
// The three status widget sizes side by side, each on a card of its size (as
// a widget host would give it) with its name under it: small, medium and
// rectangular. For previews of the widgets and their screens; it builds the
// three views again for each result it is given.

#include "TolvaneKit/views/fleet/FleetStatusResult.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class FleetStatusMediumView;
class FleetStatusRectangularView;
class FleetStatusSmallView;

class FleetWidgetSizes : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize smallSize{170, 170};
    static constexpr QSize mediumSize{364, 170};
    static constexpr QSize rectangularSize{172, 76};

    explicit FleetWidgetSizes(FleetStatusResult result, QWidget* parent = nullptr);

    void setResult(FleetStatusResult result);
    const FleetStatusResult& result() const { return m_result; }

    FleetStatusSmallView* small() const { return m_small; }
    FleetStatusMediumView* medium() const { return m_medium; }
    FleetStatusRectangularView* rectangular() const { return m_rectangular; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();

    FleetStatusResult m_result;
    QWidget* m_smallCard = nullptr;
    QWidget* m_mediumCard = nullptr;
    QWidget* m_rectangularCard = nullptr;
    FleetStatusSmallView* m_small = nullptr;
    FleetStatusMediumView* m_medium = nullptr;
    FleetStatusRectangularView* m_rectangular = nullptr;
};

} // namespace tolvane
