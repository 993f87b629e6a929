/*
 * Loads the form and turns its messages into results for the owner. Each load starts a watch;
 * "ready" cancels it, while a failed load or a watch that runs out goes through `fail`, which sets
 * the error and tells the owner. `retry` clears that state and loads again. Once the form is up,
 * "saving" blocks closing and cancelling until "saveFailed" or an accepted "saved" arrives. A
 * close or cancel sets `m_closed`, after which form messages are dropped.
 */
#include "TolvaneKit/web/pages/VaultEntrySheetModel.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/pages/PageScriptText.h"
#include "TolvaneKit/models/pages/PageSecretRequest.h"
#include "TolvaneKit/web/pages/PageScriptChannel.h"
#include "TolvaneKit/web/pages/PageWebPage.h"

#include <QtCore/QJsonObject>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEngineProfile>

namespace tolvane {

VaultEntrySheetModel::VaultEntrySheetModel(PageVaultEntry entry, Clock* clock, OnResult onResult, OnError onError,
                                           QObject* parent)
    : QObject(parent)
    , m_entry(std::move(entry))
    , m_clock(clock ? clock : Clock::system())
    , m_onResult(std::move(onResult))
    , m_onError(std::move(onError))
{
    m_profile = new QWebEngineProfile(this); // off the record
    m_page = new PageWebPage(m_profile, this);
    auto* handler = new PageScriptHandler(QStringLiteral("tnVaultEntry"),
                                          [this](const QJsonValue& body) { formMessage(body, m_page->url()); }, this);
    PageScriptChannel::install(m_page, {handler});
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        // A failed start of the form's load (not an HTTP answer, not a stop).
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
            info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() != -3 && !m_formReady)
            fail(connectionText());
    });
}

VaultEntrySheetModel::~VaultEntrySheetModel()
{
    // Signals the page sends while it is being deleted must not reach the handlers of a
    // half-destroyed model.
    m_page->disconnect(this);
    delete m_page; // before its profile
    m_page = nullptr;
}

void VaultEntrySheetModel::load()
{
    if (m_loaded) return;
    m_loaded = true;
    loadForm();
}

void VaultEntrySheetModel::retry()
{
    m_error.reset();
    m_canCloseOnFailure = false;
    // Left true from an earlier "ready", this would silence both the load failure handler and the
    // new watch.
    m_formReady = false;
    Q_EMIT changed();
    loadForm();
}

void VaultEntrySheetModel::loadForm()
{
    m_page->load(m_entry.url);
    startWatch();
}

void VaultEntrySheetModel::startWatch()
{
    // Each load gets its full time. With a retry at 14 s, the old watch would fail the new load
    // after 1 s; cancelled and replaced, the limit moves to 29 s. The token must be new, as a
    // cancelled one would end the next wait too.
    m_watch.cancel();
    m_watch = CancellationToken();
    QPointer<Clock> clock = m_clock;
    OwnedTask::start(
        this, QStringLiteral("vault entry load watch"),
        [this, clock](CancellationToken token) -> QCoro::Task<void> {
            if (!clock) co_return;
            QCoro::Task<void> waiting = clock->sleepFor(readyWithinMs, token);
            co_await std::move(waiting);
            token.throwIfCancelled();
            // A form that is already saving has evidently loaded, even if no "ready" came.
            if (m_formReady || m_saving) co_return;
            fail(notLoadedText());
        },
        m_watch);
}

void VaultEntrySheetModel::fail(const QString& text)
{
    // State first, then the signal, then the owner's callback: the card is up to date by the time
    // the owner hears of the error.
    m_error = text;
    m_canCloseOnFailure = true;
    Q_EMIT changed();
    if (m_onError) m_onError(QStringLiteral("entry_navigation_failed"));
}

void VaultEntrySheetModel::closeWithoutSaving()
{
    // While a save is under way its outcome is open, so "not saved" cannot be reported yet.
    if (m_closed || m_saving) return;
    m_closed = true;
    if (m_onResult) m_onResult(m_entry.request.requestId, false, std::nullopt);
}

void VaultEntrySheetModel::formMessage(const QJsonValue& body, const QUrl& frame)
{
    if (m_closed) return;
    // The form's own address: scheme, host and port of the entry's, path "/vault-entry".
    const QUrl& form = m_entry.url;
    // The query is not compared, so it may differ from the entry's. Two addresses that name no
    // port both give -1 and match.
    if (frame.scheme() != form.scheme() || frame.host().compare(form.host(), Qt::CaseInsensitive) != 0 ||
        frame.port() != form.port() || frame.path() != QLatin1String("/vault-entry"))
        return;
    if (!body.isObject()) return;
    const QJsonObject object = body.toObject();
    const QJsonValue requestId = object.value(QStringLiteral("requestId"));
    if (!requestId.isString() || requestId.toString() != m_entry.request.requestId) return;
    const QJsonValue eventValue = object.value(QStringLiteral("event"));
    if (!eventValue.isString()) return;
    const QString event = eventValue.toString();
    if (event == QLatin1String("ready")) {
        // A late "ready" still counts: at 20 s, after the watch failed at 15 s, it takes the error
        // card away again.
        m_formReady = true;
        m_canCloseOnFailure = false;
        m_error.reset();
        m_watch.cancel();
        Q_EMIT changed();
        const QJsonValue authorized = object.value(QStringLiteral("authorized"));
        // Only a JSON true counts as authorized; a missing value, 1 or "true" is acknowledged as
        // false.
        m_page->runJavaScript(PageScriptText::vaultReadyAck(m_entry.request.requestId, authorized.isBool() && authorized.toBool()));
    } else if (event == QLatin1String("saving")) {
        m_saving = true;
        m_canCloseOnFailure = false;
        Q_EMIT changed();
    } else if (event == QLatin1String("saveFailed")) {
        // Closing and cancelling work again. `m_error` is left alone, so no card covers the form
        // and the user can go on in it.
        m_saving = false;
        Q_EMIT changed();
        if (m_onError) m_onError(QStringLiteral("entry_save_failed"));
    } else if (event == QLatin1String("saved")) {
        const QJsonValue name = object.value(QStringLiteral("name"));
        // A repeated "saved", or one without a valid name, changes nothing, so the owner hears of
        // success at most once.
        if (m_reportedSaved || !name.isString() || !PageSecretRequest::validSavedName(name.toString())) return;
        m_reportedSaved = true;
        m_saving = false;
        Q_EMIT changed();
        if (m_onResult) m_onResult(m_entry.request.requestId, true, name.toString());
    } else if (event == QLatin1String("cancelled")) {
        // Ignored during a save, for the same reason as in `closeWithoutSaving`.
        if (m_saving) return;
        m_closed = true;
        if (m_onResult) m_onResult(m_entry.request.requestId, false, std::nullopt);
    }
}

} // namespace tolvane
