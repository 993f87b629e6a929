#pragma once
// The small upper-case title above a group of choices in a rail sheet: the
// title in capitals (Unicode mapping, independent of the locale), system font
// 12 semibold, secondary colour, wrapping freely.

#include "TolvaneKit/components/DesignLabel.h"

namespace tolvane {

class SheetSectionTitle : public DesignLabel {
    Q_OBJECT
public:
    explicit SheetSectionTitle(const QString& title, QWidget* parent = nullptr);
};

} // namespace tolvane
