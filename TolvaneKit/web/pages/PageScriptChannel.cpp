/*
 * Gives a page named message handlers backed by a QWebChannel. `install` registers the receivers
 * on a new channel and inserts a script that runs as each later document is created. A posted body
 * goes from the script through the channel to `PageScriptHandler::postMessage`, and from there to
 * the receiver's callback.
 */
#include "TolvaneKit/web/pages/PageScriptChannel.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>

namespace tolvane {

namespace {

const QString kPageScriptChannelName = QStringLiteral("tolvane-page-channel");

QString pageScriptChannelLibrary()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

/// The handlers exist at once (a page may post before the channel is up);
/// bodies posted early wait in order until it is.
QString pageScriptChannelSource(const QStringList& names, const QString& commit)
{
    // A compact JSON array is also a JavaScript literal, so names such as a and b arrive as
    // ["a","b"], already escaped.
    const QString list = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
    // Once the channel is up, the address goes to the commit handler first, then the queued
    // bodies. The commit name is put between single quotes unescaped, so it must contain no quote
    // or backslash; an empty one makes the condition false.
    return pageScriptChannelLibrary() + QStringLiteral(R"JS(
;(function () {
  if (window.top !== window) return;
  var names = %1, queue = [], objects = null, handlers = {};
  names.forEach(function (name) {
    handlers[name] = Object.freeze({ postMessage: function (body) {
      if (objects) objects[name].postMessage(body); else queue.push([name, body]);
    } });
  });
  Object.defineProperty(window, 'webkit', { value: Object.freeze({ messageHandlers: Object.freeze(handlers) }) });
  new QWebChannel(qt.webChannelTransport, function (channel) {
    objects = channel.objects;
    if (%2) objects[%2].postMessage(String(location.href));
    queue.splice(0).forEach(function (m) { objects[m[0]].postMessage(m[1]); });
  });
})();
)JS").arg(list, commit.isEmpty() ? QStringLiteral("''") : QStringLiteral("'") + commit + QStringLiteral("'"));
}

} // namespace

PageScriptHandler::PageScriptHandler(QString name, Receive receive, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_receive(std::move(receive))
{
}

void PageScriptHandler::postMessage(const QVariant& body)
{
    if (m_receive) m_receive(QJsonValue::fromVariant(body));
}

namespace PageScriptChannel {

void install(QWebEnginePage* page, const QList<PageScriptHandler*>& handlers, const QString& commitHandler)
{
    QWebEngineScriptCollection& scripts = page->scripts();
    // Two copies must not run in one document: `webkit` is defined as a fixed property, and
    // defining it again would throw.
    for (const QWebEngineScript& old : scripts.find(kPageScriptChannelName)) scripts.remove(old);
    if (QWebChannel* previous = page->webChannel()) previous->deleteLater();

    auto* channel = new QWebChannel(page);
    QStringList names;
    for (PageScriptHandler* handler : handlers) {
        // Registering does not take ownership; the handlers stay with their parents.
        channel->registerObject(handler->name(), handler);
        if (handler->name() != commitHandler) names.append(handler->name());
    }
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    QWebEngineScript script;
    script.setName(kPageScriptChannelName);
    script.setSourceCode(pageScriptChannelSource(names, commitHandler));
    // Runs before the page's own scripts. A document that is already loaded is left unchanged.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
}

} // namespace PageScriptChannel
} // namespace tolvane
