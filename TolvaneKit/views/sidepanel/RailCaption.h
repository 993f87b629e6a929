#pragma once
// A caption of the side panel: the text in capitals, 11.5 pt semibold with
// 0.6 pt tracking, muted, 6 pt above; at its natural width.

#include "TolvaneKit/components/DesignLabel.h"

namespace tolvane {

class RailCaption : public DesignLabel {
    Q_OBJECT
public:
    explicit RailCaption(const QString& text, QWidget* parent = nullptr);
    void setCaption(const QString& text);
    static QFont captionFont();
};

} // namespace tolvane
