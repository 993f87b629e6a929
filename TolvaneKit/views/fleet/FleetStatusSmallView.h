#pragma once
// The small fleet status widget: the headline's symbol and text, then the
// first session that needs the owner (its title, "a session" without one,
// then its elapsed time and machine) or the report's supporting line, and
// the report's time unless the report is still pending. Failures and a
// missing sign-in show the chrome's message cards.

#include "TolvaneKit/views/fleet/FleetStatusResult.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class FleetStatusSmallView : public QWidget {
    Q_OBJECT
public:
    explicit FleetStatusSmallView(FleetStatusResult result, QWidget* parent = nullptr);

    const FleetStatusResult& result() const { return m_result; }

private:
    FleetStatusResult m_result;
};

} // namespace tolvane
