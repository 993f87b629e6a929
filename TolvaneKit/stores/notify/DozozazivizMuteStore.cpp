/*
 * Runs two kinds of request, a load and a change, each behind its own flag that turns away a
 * second one of its kind. Both follow one path: set the flag, await the API, stop if cancelled,
 * clear the flag, store either the mute or a failure line, then emit changed(). Views read the
 * fields again on that signal.
 */
#include "TolvaneKit/stores/notify/DozozazivizMuteStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/ErrorUserText.h"

namespace tolvane {

DozozazivizMuteStore::DozozazivizMuteStore(NotificationSettingsAPI api, std::optional<DozozazivizMute> initial, QObject* parent)
    : QObject(parent), m_api(std::move(api)), m_mute(std::move(initial))
{
}

// A known mute wins over the failure flag, so "Unknown" appears only while there is no mute to
// show.
QString DozozazivizMuteStore::stateText() const
{
    if (m_mute) return m_mute->label;
    return m_loadFailed ? QStringLiteral("Unknown") : QStringLiteral("Loading…");
}

void DozozazivizMuteStore::loadIfNeeded()
{
    // A failed load leaves m_mute empty and clears m_loading, so the next call tries again.
    if (m_mute || m_loading) return;
    m_loading = true;
    const NotificationSettingsAPI api = m_api;
    OwnedTask::start(this, QStringLiteral("dozozaziviz mute load"), [this, api](CancellationToken token) -> QCoro::Task<void> {
        std::optional<DozozazivizMute> mute;
        std::exception_ptr failure;
        try {
            mute = co_await api.dozozazivizMute();
        } catch (...) {
            failure = std::current_exception();
        }
        // Stands before the first write after the wait, so a cancelled load changes no field and
        // emits nothing.
        token.throwIfCancelled();
        m_loading = false;
        if (mute) {
            m_mute = std::move(mute);
        } else {
            m_loadFailed = true;
            m_line = QStringLiteral("Dozozaziviz mute could not load: ") + ErrorUserText::of(failure);
            m_lineOK = false;
            Log::failure(QStringLiteral("dozozaziviz mute: ") + *m_line);
        }
        Q_EMIT changed();
    });
}

void DozozazivizMuteStore::change(const QString& duration, const std::optional<QDateTime>& until)
{
    // A second call is dropped, not queued; its duration is never sent.
    if (m_busy) return;
    m_busy = true;
    // Announced before the request starts, so views can show the busy state during the wait.
    Q_EMIT changed();
    const NotificationSettingsAPI api = m_api;
    const DozozazivizMuteRequest request(duration, until, QString::fromLatin1(DozozazivizMuteCatalog::setByMac));
    OwnedTask::start(this, QStringLiteral("dozozaziviz mute change"), [this, api, request](CancellationToken token) -> QCoro::Task<void> {
        std::optional<DozozazivizMute> mute;
        std::exception_ptr failure;
        try {
            mute = co_await api.setDozozazivizMute(request);
        } catch (...) {
            failure = std::current_exception();
        }
        token.throwIfCancelled();
        m_busy = false;
        if (mute) {
            m_mute = std::move(mute);
            // The answer to a change supplies a mute, so an earlier failed load no longer counts.
            m_loadFailed = false;
            m_line = QStringLiteral("Saved.");
            m_lineOK = true;
            // Emitted once the new mute and line are in place and m_busy is clear, so a slot may
            // read them or start another change.
            Q_EMIT saved();
        } else {
            m_line = QStringLiteral("Could not change the mute: ") + ErrorUserText::of(failure);
            m_lineOK = false;
            Log::failure(QStringLiteral("dozozaziviz mute: ") + *m_line);
        }
        Q_EMIT changed();
    });
}

} // namespace tolvane
