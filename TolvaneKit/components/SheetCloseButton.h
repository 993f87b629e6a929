#pragma once
// The close button of a sheet, drawn as the "xmark" symbol: either in a 36-point
// circle of surface3 (the design's sheet) or bare in the console accent in a
// 44-point square (the rail sheets). The whole square takes clicks, and Escape
// presses it from anywhere in its window.

#include "TolvaneKit/components/DesignButton.h"

namespace tolvane {

class SheetCloseButton : public DesignButton {
    Q_OBJECT
public:
    enum class Look { circle, plain };

    SheetCloseButton(Look look, const QString& accessibleLabel, QWidget* parent = nullptr);

    Look look() const { return m_look; }
    double opacityFor(bool, bool) const override { return 1.0; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintButton(QPainter& painter) override;

private:
    Look m_look;
};

} // namespace tolvane
