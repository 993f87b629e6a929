#pragma once
// An empty-state text of the side panel: 14 pt, muted, centred and wrapped,
// 28 pt above and below.

#include "TolvaneKit/components/DesignLabel.h"

namespace tolvane {

class RailEmpty : public DesignLabel {
    Q_OBJECT
public:
    explicit RailEmpty(const QString& text, QWidget* parent = nullptr);
};

} // namespace tolvane
