#pragma once
// Menu entries built from server texts (titles, tag names, reasons) are plain
// text: "&" is doubled so that it never turns into a keyboard mnemonic.

#include <QtCore/QString>

class QAction;
class QIcon;
class QMenu;
class QWidget;

namespace tolvane::SessionRowMenuText {

QString escaped(const QString& text);
/// The kit symbol in the widget's text colour.
QIcon icon(const QWidget* widget, const QString& symbol);
/// Adds `text` (escaped) with the kit symbol `symbol`.
QAction* addAction(QMenu* menu, const QString& text, const QString& symbol);

} // namespace tolvane::SessionRowMenuText
