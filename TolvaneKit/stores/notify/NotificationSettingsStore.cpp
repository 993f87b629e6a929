/*
 * Keeps a local copy of the server's notification settings and status, and runs each server call
 * as a task owned by the store. A user action first marks its state (a pending switch value, an id
 * being unmuted, the test line) and signals it, then starts the task; settings and status that
 * come back go through the apply functions, which signal only a difference. Failures are caught
 * inside the task, turned into a sentence and passed to report. Each task checks its token after
 * waiting and before it writes a member, so a cancelled call changes nothing further.
 */
#include "TolvaneKit/stores/notify/NotificationSettingsStore.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ErrorUserText.h"

namespace tolvane {

namespace {

/// The owner's sentence for a failure; a wrongly shaped answer also logs its key path.
QString notifyFailureText(const std::exception_ptr& failure)
{
    // Rethrowing is how the type inside an exception_ptr is found out. The pointer must not be
    // null, so callers pass only a failure that a catch block has filled.
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& e) {
        if (e.kind() == APIError::Case::decoding) Log::failure(QStringLiteral("notifications answer: ") + e.detail());
    } catch (...) {
    }
    return ErrorUserText::of(failure);
}

} // namespace

NotificationSettingsStore::NotificationSettingsStore(NotificationSettingsAPI api, QObject* parent)
    : QObject(parent), m_api(std::move(api))
{
}

bool NotificationSettingsStore::value(const QString& id) const
{
    // The pending value wins over the document, so a switch does not jump back while its save
    // runs. Before the first load a default NotifySettings answers instead.
    const auto it = m_pending.constFind(id);
    if (it != m_pending.constEnd()) return it.value();
    return m_settings ? m_settings->isOn(id) : NotifySettings().isOn(id);
}

std::optional<std::pair<QString, bool>> NotificationSettingsStore::readiness(const QString& id) const
{
    // No note until a status with channels has arrived, which keeps "not known yet" apart from
    // "not set up".
    if (!m_status || !m_status->channels) return std::nullopt;
    const NotifyStatusChannels& channels = *m_status->channels;
    if (id == QLatin1String("ntf-ch-telegram")) {
        if (channels.telegram && channels.telegram->ready.value_or(false)) return std::pair(QStringLiteral("Ready"), true);
        return std::pair(QStringLiteral("Not set up on the server"), false);
    }
    // An id other than the Telegram one gets the push channel's counts. With 3 devices, 1 of them
    // native, the note reads "3 devices (1 in the app)"; with 1 device and no native one it reads
    // "1 device".
    const qint64 devices = channels.push ? channels.push->devices.value_or(0) : 0;
    if (devices < 1) return std::pair(QStringLiteral("No devices yet"), false);
    QString text = QString::number(devices) + (devices == 1 ? QStringLiteral(" device") : QStringLiteral(" devices"));
    // channels.push is set here: without it the device count is 0 and the function has already
    // returned.
    const qint64 native = channels.push->nativeDevices.value_or(0);
    if (native >= 1) text += QStringLiteral(" (") + QString::number(native) + QStringLiteral(" in the app)");
    return std::pair(text, true);
}

std::optional<QString> NotificationSettingsStore::quietTime(bool start) const
{
    if (!m_settings || !m_settings->quietHours) return std::nullopt;
    return start ? m_settings->quietHours->start : m_settings->quietHours->end;
}

void NotificationSettingsStore::setFixture(std::optional<NotifySettings> settings, std::optional<NotifyStatus> status)
{
    if (settings) applySettings(std::move(*settings));
    if (status) applyStatus(std::move(*status));
}

bool NotificationSettingsStore::applySettings(NotifySettings settings)
{
    if (m_settings && *m_settings == settings) return false;
    m_settings = std::move(settings);
    Q_EMIT settingsChanged();
    return true;
}

bool NotificationSettingsStore::applyStatus(NotifyStatus status)
{
    if (m_status && *m_status == status) return false;
    m_status = std::move(status);
    Q_EMIT statusChanged();
    return true;
}

void NotificationSettingsStore::setMessage(std::optional<QString> message, bool failed)
{
    if (m_message == message && m_failed == failed) return;
    m_message = std::move(message);
    m_failed = failed;
    Q_EMIT messageChanged();
}

void NotificationSettingsStore::report(const QString& text)
{
    Log::failure(QStringLiteral("notifications: ") + text);
    setMessage(text, true);
}

void NotificationSettingsStore::load()
{
    m_loading = true;
    Q_EMIT messageChanged();
    const NotificationSettingsAPI api = m_api;
    OwnedTask::start(this, QStringLiteral("notification settings load"), [this, api](CancellationToken token) -> QCoro::Task<void> {
        // Both requests start at once; the settings are awaited first.
        auto settingsTask = api.load();
        auto statusTask = api.status();
        std::optional<NotifySettings> settings;
        std::optional<NotifyStatus> status;
        std::exception_ptr failure;
        try {
            settings = co_await std::move(settingsTask);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            status = co_await std::move(statusTask);
        } catch (...) {
            // The first failure is kept, so when both requests fail the settings error is the one
            // reported.
            if (!failure) failure = std::current_exception();
        }
        token.throwIfCancelled();
        m_loading = false;
        // One failure is enough to drop both answers, so a load does not apply new settings
        // without the status read beside them.
        if (failure) {
            report(QStringLiteral("Notifications could not load: ") + notifyFailureText(failure));
            // report signals only when the text or the flag differs, so a second load failing in
            // the same way would stay silent. This signal also tells listeners that m_loading is
            // off again.
            Q_EMIT messageChanged();
            co_return;
        }
        applySettings(std::move(*settings));
        applyStatus(std::move(*status));
        // Cleared directly instead of through setMessage: m_loading has changed too, so the signal
        // must go out even when there was no message to clear.
        m_message.reset();
        m_failed = false;
        Q_EMIT messageChanged();
    });
}

bool NotificationSettingsStore::flip(const QString& id, bool v)
{
    // An unknown id leaves before m_pending is touched; otherwise the entry would stay, as no save
    // would come to remove it.
    std::optional<NotifySettingsPatch> patch = NotifySettingsPatch::toggle(id, v);
    if (!patch) return false;
    m_pending.insert(id, v);
    Q_EMIT pendingChanged(id);
    save(std::move(*patch), id);
    return true;
}

void NotificationSettingsStore::setQuietTime(bool start, const QString& hhmm)
{
    // Starts from the stored pair so that the other end is kept: with "23:00" and "06:30" stored,
    // a new start of "21:30" sends "21:30" and "06:30".
    NotifyQuietHours hours = m_settings && m_settings->quietHours ? *m_settings->quietHours : NotifyQuietHours{};
    (start ? hours.start : hours.end) = hhmm;
    if (m_settings) {
        NotifySettings changed = *m_settings;
        changed.quietHours = hours;
        applySettings(std::move(changed));
    }
    // A missing end is filled in the patch only, not in the local document: a new start of "21:30"
    // with no stored end sends "21:30" and "07:00".
    save(NotifySettingsPatch::quietTimes(hours.start.value_or(quietStartFallback), hours.end.value_or(quietEndFallback)),
         std::nullopt);
}

void NotificationSettingsStore::save(NotifySettingsPatch patch, std::optional<QString> pendingID)
{
    const NotificationSettingsAPI api = m_api;
    OwnedTask::start(this, QStringLiteral("notification settings save"),
                     [this, api, patch, pendingID](CancellationToken token) -> QCoro::Task<void> {
                         std::optional<NotifySettings> saved;
                         std::exception_ptr failure;
                         try {
                             saved = co_await api.save(patch);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                         token.throwIfCancelled();
                         if (saved) {
                             // Applied before the pending value is dropped below, so the switch
                             // passes straight from the pending value to the saved one without
                             // showing the old document in between.
                             applySettings(std::move(*saved));
                             setMessage(QStringLiteral("Saved."), false);
                         } else {
                             report(QStringLiteral("Save failed: ") + notifyFailureText(failure));
                         }
                         // Runs after success and failure alike; after a failure value() falls
                         // back to the unchanged document. Quiet times carry no id, so this step
                         // does nothing for them.
                         if (pendingID && m_pending.remove(*pendingID)) Q_EMIT pendingChanged(*pendingID);
                     });
}

void NotificationSettingsStore::unmute(const NotifyMute& mute)
{
    // One unmute per id at a time; a repeat while the first runs is ignored. The id is released
    // after a failure too, so the user can try again.
    if (m_unmuting.contains(mute.id)) return;
    m_unmuting.insert(mute.id);
    Q_EMIT unmutingChanged();
    const NotificationSettingsAPI api = m_api;
    OwnedTask::start(this, QStringLiteral("notification unmute"), [this, api, mute](CancellationToken token) -> QCoro::Task<void> {
        std::optional<NotifySettings> after;
        std::exception_ptr failure;
        try {
            after = co_await api.unmute(mute);
        } catch (...) {
            failure = std::current_exception();
        }
        token.throwIfCancelled();
        // The document is replaced before the id is released, so listeners to unmutingChanged
        // already read the new settings.
        if (after) applySettings(std::move(*after));
        else report(QStringLiteral("Unmute failed: ") + notifyFailureText(failure));
        m_unmuting.remove(mute.id);
        Q_EMIT unmutingChanged();
    });
}

void NotificationSettingsStore::sendTest()
{
    // m_testing stays set through the status refresh that follows the answer, so a new test is
    // refused until both steps have ended.
    if (m_testing) return;
    m_testing = true;
    m_testLine = QStringLiteral("Sending…");
    m_testOK = true;
    Q_EMIT testChanged();
    const NotificationSettingsAPI api = m_api;
    OwnedTask::start(this, QStringLiteral("notification test"), [this, api](CancellationToken token) -> QCoro::Task<void> {
        std::optional<NotifyTestResponse> answer;
        std::exception_ptr failure;
        try {
            answer = co_await api.sendTest();
        } catch (...) {
            failure = std::current_exception();
        }
        token.throwIfCancelled();
        if (answer) {
            m_testLine = answer->summary();
            m_testOK = answer->ok;
            // An answer can arrive and still say the test did not go well; that is reported like a
            // failed call.
            if (!answer->ok) report(*m_testLine);
        } else {
            m_testLine = QStringLiteral("Could not send: ") + notifyFailureText(failure);
            m_testOK = false;
            report(*m_testLine);
        }
        Q_EMIT testChanged();
        // The status is read again even after a failed test. If this read fails, only the status
        // line says so; m_testLine keeps the test's own result.
        std::optional<NotifyStatus> status;
        try {
            status = co_await api.status();
        } catch (...) {
            failure = std::current_exception();
        }
        token.throwIfCancelled();
        if (status) applyStatus(std::move(*status));
        else report(QStringLiteral("Recent could not refresh: ") + notifyFailureText(failure));
        m_testing = false;
        Q_EMIT testChanged();
    });
}

} // namespace tolvane
