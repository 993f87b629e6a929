#pragma once
// The plain-text lines the sign-in card and the "CLIs" page are built from,
// and the green of a signed-in state.

#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/components/DynamicColor.h"

#include <QtGui/QFont>
#include <QtWidgets/QLabel>

namespace tolvane::clisignin {

inline constexpr DynamicColor kSignedInGreen = DynamicColor::fixed(ColorComponents::rgb8(52, 199, 89));

/// A wrapping plain-text label named `id`, its font scaled by `scale`, in `color` (kept on appearance changes).
inline QLabel* textLine(const QString& text, const QString& id, DynamicColor color, double scale, QFont::Weight weight,
                        QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(id);
    label->setAccessibleName(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setWeight(weight);
    label->setFont(f);
    Appearance::follow(label, [label, color] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color.resolve(label));
        label->setPalette(palette);
    });
    return label;
}

} // namespace tolvane::clisignin
