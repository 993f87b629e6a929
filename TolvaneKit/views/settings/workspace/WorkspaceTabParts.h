#pragma once
// What the Workspace settings tabs share: the primary "Open …" pill that
// hands control back to the tab's caller, and the column the tabs stack
// their parts in.

#include <QtCore/QString>

#include <functional>

class QWidget;
class QVBoxLayout;

namespace tolvane::WorkspaceTabParts {

/// A primary pill titled `title` (objectName `objectName`) that calls `onOpen` once per press.
QWidget* openButton(const QString& title, const QString& objectName, std::function<void()> onOpen, QWidget* parent);
/// A margin-less, leading-aligned column on `owner` with `spacing` between its items.
QVBoxLayout* column(QWidget* owner, int spacing);
/// `factory`'s widget, or one secondary line saying `what` is not available here.
QWidget* embedded(const std::function<QWidget*()>& factory, const QString& what, QWidget* parent);

} // namespace tolvane::WorkspaceTabParts
