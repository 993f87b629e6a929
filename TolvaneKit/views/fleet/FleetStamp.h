#pragma once
// The time of a fleet status report: "as of " and the report's Eastern time
// text, or "as of —" when it has none. One small muted line.

#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/models/notify/DozozazivizStatus.h"

namespace tolvane {

class FleetStamp : public FittedLabel {
    Q_OBJECT
public:
    explicit FleetStamp(DozozazivizStatus status, QWidget* parent = nullptr);

    const DozozazivizStatus& status() const { return m_status; }

private:
    DozozazivizStatus m_status;
};

} // namespace tolvane
