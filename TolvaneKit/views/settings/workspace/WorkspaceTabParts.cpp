#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"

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
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return layout;
}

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

} // namespace tolvane::WorkspaceTabParts
