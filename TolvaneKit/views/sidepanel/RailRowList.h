#pragma once
// A list of side panel rows (`RailRow` through `RailRowDelegate`) inside the
// panel's scroll area.

#include "TolvaneKit/views/sidepanel/RailListView.h"

namespace tolvane {

class RailRowModel;
struct RailRow;

class RailRowList : public RailListView {
    Q_OBJECT
public:
    RailRowList(RailRowModel* model, const QString& objectName, QWidget* parent = nullptr);

    RailRowModel* rowModel() const { return m_model; }

private:
    RailRowModel* m_model;
};

} // namespace tolvane
