/*
 * Shows the store's attach error as an overlay label and times it out. record() writes the error
 * and its session name into the store; the store's signal then runs onAttachErrorChanged(), which
 * restarts the timeout and calls update(). A change of the session list or of the selected tab
 * calls update() directly and leaves the timeout alone.
 */
#include "TolvaneMac/terminal/AttachEndedNotice.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/window/MainWindowTabs.h"
#include "TolvaneMac/window/WindowHost.h"

#include <QtWidgets/QLabel>

namespace tolvane {

AttachEndedNotice::AttachEndedNotice(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
    , m_label(new QLabel())
{
    m_label->setObjectName(QStringLiteral("attach-ended-notice"));
    m_label->setTextFormat(Qt::PlainText);
    // The selector uses the object name set above; change both together or the style no longer
    // applies.
    m_label->setStyleSheet(QStringLiteral("QLabel#attach-ended-notice { background: palette(window);"
                                          " border: 1px solid palette(mid); border-radius: 15px; padding: 8px 14px; }"));
    m_label->hide();
    host.addOverlay(m_label, WindowOverlayPlace::corner);
    TmuxStore* store = &app.store();
    connect(store, &TmuxStore::attachErrorChanged, this, &AttachEndedNotice::onAttachErrorChanged);
    connect(store, &TmuxStore::sessionsChanged, this, &AttachEndedNotice::update);
    connect(&host.tabs(), &MainWindowTabState::selectedChanged, this, &AttachEndedNotice::update);
}

void AttachEndedNotice::record(TmuxStore& store, const QString& name, std::optional<int> exitCode)
{
    if (store.wasExpectedExit(name)) return;
    QString display = name;
    for (const LocalSession& listed : store.sessions())
        if (listed.name == name) {
            // A missing or empty title leaves the name as the text. The error is filed under the
            // name in either case, because update() compares it with the selected session's name.
            if (listed.title && !listed.title->isEmpty()) display = *listed.title;
            break;
        }
    store.setAttachError(MainWindowTabs::attachEndedText(exitCode, display), name);
}

void AttachEndedNotice::onAttachErrorChanged()
{
    // Without this, an error set at 0 s and replaced at 5 s would be cleared by the first timeout
    // at 8 s, after only 3 s on show.
    if (m_timeout) m_timeout->cancel();
    m_timeout.reset();
    TmuxStore* store = &m_app.store();
    if (store->attachError()) {
        Clock* clock = &m_app.context().clock();
        CancellationToken token;
        m_timeout = token;
        OwnedTask::start(
            this, QStringLiteral("attach notice timeout"),
            [store, clock](CancellationToken token) -> QCoro::Task<void> {
                try {
                    auto sleeping = clock->sleepFor(attachNoticeMs, token);
                    co_await std::move(sleeping);
                } catch (const CancelledError&) {
                    // Cancellation must leave before the clear below, or the old timeout would
                    // wipe the newer error. Any other standard exception from the sleep is
                    // swallowed and the error is cleared early.
                    throw;
                } catch (const std::exception&) {
                }
                token.throwIfCancelled();
                store->setAttachError(std::nullopt, std::nullopt);
            },
            token);
    }
    update();
}

void AttachEndedNotice::update()
{
    const TmuxStore& store = m_app.store();
    const std::optional<SelectedTerminal>& selected = m_host.tabs().selected();
    bool shown = false;
    if (store.attachError() && selected)
        if (const auto* local = std::get_if<LocalSession>(&selected->payload())) shown = store.attachErrorSessionName() == local->name;
    // `shown` implies that attachError() holds a value, so it can be dereferenced.
    if (shown) m_label->setText(QStringLiteral("\u26A1 ") + *store.attachError());
    m_label->setVisible(shown);
    m_host.overlaysChanged();
}

} // namespace tolvane
