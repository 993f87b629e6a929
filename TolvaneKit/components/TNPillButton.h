#pragma once
// The capsule button of the design (primary, secondary, destructive), regular or
// compact, hugging its label or filling the width offered.
//
// Regular: system font 15 medium, 18 padding at the sides, at least 40 high.
// Compact: 13 medium, 12 padding, at least 26 high. Opacity 1, 0.8 while
// pressed, 0.45 when disabled (pressed or not). A pill that hugs its label never
// scales its text; a full-width pill scales it down to 0.85 and then cuts it.

#include "TolvaneKit/components/DesignButton.h"
#include "TolvaneKit/components/DynamicColor.h"

namespace tolvane {

class TNPillButton : public DesignButton {
    Q_OBJECT
public:
    enum class Kind { primary, secondary, destructive };

    explicit TNPillButton(Kind kind, const QString& text = {}, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    bool fullWidth() const { return m_fullWidth; }
    void setFullWidth(bool fullWidth);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    /// A symbol shown before the title, drawn in the label's colour.
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbolName);

    static double opacity(bool enabled, bool pressed);
    double opacityFor(bool enabled, bool pressed) const override { return opacity(enabled, pressed); }
    static const DynamicColor& foreground(Kind kind);
    static const DynamicColor& fill(Kind kind);
    static QFont labelFont(bool compact);
    static int minimumHeight(bool compact) { return compact ? 26 : 40; }
    static int horizontalPadding(bool compact) { return compact ? 12 : 18; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintButton(QPainter& painter) override;

private:
    void updateGeometryPolicy();
    qreal iconExtent() const;

    Kind m_kind;
    bool m_fullWidth = false;
    bool m_compact = false;
    QString m_symbol;
};

} // namespace tolvane
