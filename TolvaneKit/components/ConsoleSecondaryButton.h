#pragma once
// The console look's quiet outlined button: body text medium in the console
// text colour on the panel fill with a 1-point line border, 12 padding, at least
// 40 high, radius 10. The label wraps, up to `lineLimit` lines when one is set.
// Opacity 0.72 while pressed, else 1 enabled and 0.5 disabled.

#include "TolvaneKit/components/DesignButton.h"

#include <optional>

namespace tolvane {

class ConsoleSecondaryButton : public DesignButton {
    Q_OBJECT
public:
    ConsoleSecondaryButton(const QString& text, std::optional<int> lineLimit, QWidget* parent = nullptr);

    std::optional<int> lineLimit() const { return m_lineLimit; }
    static double opacity(bool enabled, bool pressed);
    double opacityFor(bool enabled, bool pressed) const override { return opacity(enabled, pressed); }

    /// The label's lines at a button width of `width`.
    QStringList labelLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintButton(QPainter& painter) override;

private:
    std::optional<int> m_lineLimit;
};

} // namespace tolvane
