#pragma once
// The medium fleet status widget: a headline row (symbol, headline, "· " and
// the supporting line), then up to two sessions that need the owner as
// attention rows, or a line saying that nothing waits ("The dozozaziviz
// hasn’t swept the fleet yet." while the report is pending), and the
// report's time unless it is pending. Failures and a missing sign-in show the
// chrome's message cards.

#include "TolvaneKit/views/fleet/FleetStatusResult.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class FleetStatusMediumView : public QWidget {
    Q_OBJECT
public:
    /// Attention rows shown at most.
    static constexpr qsizetype maxAttentionRows = 2;

    explicit FleetStatusMediumView(FleetStatusResult result, QWidget* parent = nullptr);

    const FleetStatusResult& result() const { return m_result; }

private:
    FleetStatusResult m_result;
};

} // namespace tolvane
