/*
 * Builds a list widget from a caller's model and a new row delegate, keeping the model pointer for
 * typed access.
 */
#include "TolvaneKit/views/sidepanel/RailRowList.h"

#include "TolvaneKit/views/sidepanel/RailRowDelegate.h"
#include "TolvaneKit/views/sidepanel/RailRowModel.h"

namespace tolvane {

RailRowList::RailRowList(RailRowModel* model, const QString& objectName, QWidget* parent)
    : RailListView(model, new RailRowDelegate(), objectName, parent)
    , m_model(model)
{
}

} // namespace tolvane
