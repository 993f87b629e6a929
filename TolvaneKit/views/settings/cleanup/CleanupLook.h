#pragma once
// The labels and colours the clean-up pane's sections share. Every text is
// plain text (server texts included) and wraps.

#include "TolvaneKit/design/FilterableLook.h"

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

namespace tolvane::CleanupLook {

/// The notice of the first clean-up.
inline QColor orange()
{
    return QColor(0xC2, 0x6A, 0x00);
}

inline void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

inline QLabel* label(const QString& text, const QFont& font, QWidget* parent, bool secondary)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(font);
    if (secondary) setTextColour(l, FilterableLook::secondary(parent));
    return l;
}

inline QLabel* heading(const QString& text, QWidget* parent)
{
    return label(text, FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold), parent, false);
}

} // namespace tolvane::CleanupLook
