/*
 * Makes the small pieces the workspace tabs are put together from: a layout, an open button, an
 * embedded widget with a fallback, and text lines. A tab calls column first and adds the other
 * pieces to it; the parent passed in owns what is returned.
 */
#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane::WorkspaceTabParts {

QWidget* openButton(const QString& title, const QString& objectName, std::function<void()> onOpen, QWidget* parent)
{
    // A default push button, like every other button of the settings panes
    // that opens a sheet (and found by the same name as before).
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    // An empty action is skipped, since calling an empty std::function throws.
    QObject::connect(button, &QPushButton::clicked, button, [onOpen = std::move(onOpen)] {
        if (onOpen) onOpen();
    });
    return button;
}

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Keeps content at its preferred size in the top left corner; a tab whose pane should fill it
    // clears this afterwards.
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return layout;
}

// A missing factory and one that returns null end in the same fallback: "The pages list" becomes
// "The pages list is not available here yet." A widget that was made moves to the given parent.
QWidget* embedded(const std::function<QWidget*()>& factory, const QString& what, QWidget* parent)
{
    if (factory)
        if (QWidget* made = factory()) {
            made->setParent(parent);
            return made;
        }
    auto* line = new DesignLabel(what + QStringLiteral(" is not available here yet."), DesignFont::body(), SystemColors::secondary, parent);
    line->setObjectName(QStringLiteral("workspace-tab-unavailable"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    return line;
}

DesignLabel* plainLine(const QString& text, const QFont& font, const DynamicColor& color, const QString& objectName, QWidget* parent)
{
    auto* label = new DesignLabel(text, font, color, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The text gets its own object name, so "x" names the line and "x-text" its label, and both can be
// looked up.
QWidget* loadingLine(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(objectName);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ActivitySpinner(line));
    row->addWidget(plainLine(text, DesignFont::footnote(), SystemColors::secondary, objectName + QStringLiteral("-text"), line));
    row->addStretch(1);
    return line;
}

} // namespace tolvane::WorkspaceTabParts
