#pragma once
// The small capsule of a confirm button that appears inline after a dangerous
// action was asked for: white on the danger fill (destructive) or text on
// surface3 (neutral). System font 15 medium, 16 padding, at least 36 high,
// never compressed; 0.75 opacity while pressed. A disabled one has no look of
// its own.

#include "TolvaneKit/components/DesignButton.h"
#include "TolvaneKit/components/DynamicColor.h"

namespace tolvane {

class InlineConfirmButton : public DesignButton {
    Q_OBJECT
public:
    enum class Kind { destructive, neutral };

    explicit InlineConfirmButton(Kind kind, const QString& text = {}, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    static double opacity(bool pressed) { return pressed ? 0.75 : 1.0; }
    double opacityFor(bool, bool pressed) const override { return opacity(pressed); }
    static const DynamicColor& foreground(Kind kind);
    static const DynamicColor& fill(Kind kind);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintButton(QPainter& painter) override;

private:
    Kind m_kind;
};

} // namespace tolvane
