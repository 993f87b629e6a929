#pragma once
// The console look's filled accent button: body text semibold in black on the
// console accent, one line, 16 padding, at least 44 high, radius 12. Opacity
// 0.76 while pressed, else 1 enabled and 0.48 disabled.

#include "TolvaneKit/components/DesignButton.h"

namespace tolvane {

class ConsolePrimaryButton : public DesignButton {
    Q_OBJECT
public:
    explicit ConsolePrimaryButton(const QString& text = {}, QWidget* parent = nullptr);

    static double opacity(bool enabled, bool pressed);
    double opacityFor(bool enabled, bool pressed) const override { return opacity(enabled, pressed); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintButton(QPainter& painter) override;
};

} // namespace tolvane
