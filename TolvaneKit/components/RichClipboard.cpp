#include "TolvaneKit/components/RichClipboard.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace tolvane::RichClipboard {

namespace {
const QString kPlainText = QStringLiteral("text/plain");
const QString kHtml = QStringLiteral("text/html");
} // namespace

void copy(const QString& text)
{
    auto* data = new QMimeData;
    data->setData(kPlainText, text.toUtf8());
    // The new data replaces everything at once; nothing of the earlier content stays.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void copy(const QString& markdown, const QString& html)
{
    auto* data = new QMimeData;
    data->setData(kPlainText, markdown.toUtf8());
    data->setData(kHtml, html.toUtf8());
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace tolvane::RichClipboard
