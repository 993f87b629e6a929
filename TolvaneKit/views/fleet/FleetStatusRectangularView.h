#pragma once
// The rectangular accessory: two short lines. For a report, the headline with
// its symbol, then the first session that needs the owner ("session" without
// a title) with its elapsed time, never cut, or the supporting line. A
// failure shows only "Fleet status unavailable" (not its text); a missing
// sign-in "Open Tolvane to sign in".

#include "TolvaneKit/views/fleet/FleetStatusResult.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class FleetStatusRectangularView : public QWidget {
    Q_OBJECT
public:
    explicit FleetStatusRectangularView(FleetStatusResult result, QWidget* parent = nullptr);

    const FleetStatusResult& result() const { return m_result; }

private:
    void buildReport(const DozozazivizStatus& report);
    void buildMessage(const QString& text, const QString& symbol);

    FleetStatusResult m_result;
};

} // namespace tolvane
