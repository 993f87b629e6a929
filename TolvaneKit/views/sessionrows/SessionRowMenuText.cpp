/*
 * Makes menu entries whose text shows literally and whose icon matches the menu's text colour.
 */
#include "TolvaneKit/views/sessionrows/SessionRowMenuText.h"

#include "TolvaneKit/components/SymbolIcon.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

namespace tolvane::SessionRowMenuText {

// "A & B" becomes "A && B". Pass raw text only: addAction escapes by itself, and a second pass
// would show two ampersands.
QString escaped(const QString& text) { return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

QIcon icon(const QWidget* widget, const QString& symbol)
{
    const QColor ink = widget->palette().color(QPalette::Text);
    return QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(symbol, 32, ink)));
}

QAction* addAction(QMenu* menu, const QString& text, const QString& symbol)
{
    return menu->addAction(icon(menu, symbol), escaped(text));
}

} // namespace tolvane::SessionRowMenuText
