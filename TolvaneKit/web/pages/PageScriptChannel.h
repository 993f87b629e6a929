#pragma once
// The message channels between a page and the app. A user script, run in the
// main frame only (never in a frame inside the page), defines
// `window.webkit.messageHandlers.<name>.postMessage(body)` for each handler
// name and carries the bodies over a QWebChannel to the handler's callback.
// The bodies are all the app reads of a message: which frame posted it is
// the main frame, and its address is read from the page itself
// (`QWebEnginePage::url()`), never from the message. Main thread.

#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class QWebEnginePage;

namespace tolvane {

/// One channel's receiver; the channel calls `postMessage` with the body.
class PageScriptHandler : public QObject {
    Q_OBJECT
public:
    using Receive = std::function<void(const QJsonValue& body)>;
    PageScriptHandler(QString name, Receive receive, QObject* parent);

    const QString& name() const { return m_name; }
    Q_INVOKABLE void postMessage(const QVariant& body);

private:
    QString m_name;
    Receive m_receive;
};

namespace PageScriptChannel {

/// Installs the channel and the main-frame script for `handlers` on `page`
/// (replacing a channel installed before). A `commitHandler` among them is
/// not offered to the page: the script posts the document's address to it
/// once, when the main frame's new document is up.
void install(QWebEnginePage* page, const QList<PageScriptHandler*>& handlers, const QString& commitHandler = {});

} // namespace PageScriptChannel
} // namespace tolvane
