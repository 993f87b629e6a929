#pragma once
// What the Workspace settings tabs share: the primary "Open …" pill that
// hands control back to the tab's caller, and the column the tabs stack
// their parts in.

#include <QtCore/QString>

#include <functional>

class QFont;
class QWidget;
class QVBoxLayout;

namespace tolvane {
class DesignLabel;
class DynamicColor;
}

namespace tolvane::WorkspaceTabParts {

/// A primary pill titled `title` (objectName `objectName`) that calls `onOpen` once per press.
QWidget* openButton(const QString& title, const QString& objectName, std::function<void()> onOpen, QWidget* parent);
/// A margin-less, leading-aligned column on `owner` with `spacing` between its items.
QVBoxLayout* column(QWidget* owner, int spacing);
/// `factory`'s widget, or one secondary line saying `what` is not available here.
QWidget* embedded(const std::function<QWidget*()>& factory, const QString& what, QWidget* parent);

/// A word-wrapped plain-text line (server texts are never markup) named `objectName`.
DesignLabel* plainLine(const QString& text, const QFont& font, const DynamicColor& color, const QString& objectName, QWidget* parent);
/// A spinner beside the secondary footnote `text`: the row is `objectName`, its text `objectName` + "-text".
QWidget* loadingLine(const QString& text, const QString& objectName, QWidget* parent);

} // namespace tolvane::WorkspaceTabParts
