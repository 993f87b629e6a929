#pragma once
// A text label in a design font and a palette colour that follows the
// appearance. Texts are shown verbatim. It can be marked as a heading for
// accessibility.

#include "TolvaneKit/components/DynamicColor.h"

#include <QtWidgets/QLabel>

namespace tolvane {

class DesignLabel : public QLabel {
    Q_OBJECT
public:
    DesignLabel(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent = nullptr);

    const DynamicColor& color() const { return m_color; }
    void setColor(const DynamicColor& color);
    /// Announced to accessibility as a heading.
    void setHeading(bool heading);
    bool isHeading() const { return m_heading; }

private:
    void applyAppearance();

    DynamicColor m_color;
    bool m_heading = false;
};

/// A word-wrapped plain-text label in `font`: a `DesignLabel` following
/// `color` when one is given, else a label in the palette's text colour.
QLabel* wrappedLabel(const QString& text, const QFont& font, const DynamicColor* color, QWidget* parent);

} // namespace tolvane
