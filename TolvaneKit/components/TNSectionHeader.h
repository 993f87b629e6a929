#pragma once
// A section title line: system font 13 medium in the muted colour, shown
// exactly as written (never re-cased), announced as a heading.

#include "TolvaneKit/components/DesignLabel.h"

namespace tolvane {

class TNSectionHeader : public DesignLabel {
    Q_OBJECT
public:
    explicit TNSectionHeader(const QString& title, QWidget* parent = nullptr);
};

} // namespace tolvane
