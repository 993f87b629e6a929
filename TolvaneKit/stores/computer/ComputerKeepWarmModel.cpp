/*
 * Reads the server's keep-warm list and sends it back with slot 1 changed, telling listeners
 * through the single `changed` signal. `load` has to succeed once before `set` does anything,
 * because `set` builds the new list from `m_saved`. After a save, the list the server answers with
 * becomes `m_saved`, not the one that was sent.
 */
#include "TolvaneKit/stores/computer/ComputerKeepWarmModel.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/computer/ComputerKeepWarm.h"
#include "TolvaneKit/networking/computer/ComputerError.h"

namespace tolvane {

ComputerKeepWarmModel::ComputerKeepWarmModel(ComputerClient client, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
{
}

bool ComputerKeepWarmModel::isOn() const
{
    return ComputerKeepWarm::keepsOne(m_saved);
}

// A null pointer leaves its field alone. Several changes in one call give one signal, and equal
// values give none.
void ComputerKeepWarmModel::update(const QList<qint64>* saved, const bool* loaded, const bool* busy)
{
    bool touched = false;
    if (saved && *saved != m_saved) {
        m_saved = *saved;
        touched = true;
    }
    if (loaded && *loaded != m_loaded) {
        m_loaded = *loaded;
        touched = true;
    }
    if (busy && *busy != m_busy) {
        m_busy = *busy;
        touched = true;
    }
    if (touched) Q_EMIT changed();
}

void ComputerKeepWarmModel::say(const QString& text, bool bad)
{
    // Logged before the check for equal text, so a failure that repeats is logged each time but
    // signals only once.
    if (bad) Log::failure(QStringLiteral("computer settings: %1").arg(text));
    if (m_status == text && m_statusIsError == bad) return;
    m_status = text;
    m_statusIsError = bad;
    Q_EMIT changed();
}

QCoro::Task<void> ComputerKeepWarmModel::load(CancellationToken token)
{
    std::optional<QList<qint64>> list;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<qint64>> reading = m_client.settings(token);
        list = co_await std::move(reading);
    } catch (...) {
        failure = ComputerError::textOf(std::current_exception());
    }
    // Checked before the failure is looked at, so a cancelled read changes neither the list nor
    // the status line.
    token.throwIfCancelled();
    if (failure) {
        say(readFailedPrefix() + *failure, true);
        co_return;
    }
    const bool yes = true;
    update(&*list, &yes, nullptr);
    // A good read also removes the text left by an earlier failure or save.
    if (!m_status.isEmpty() || m_statusIsError) {
        m_status.clear();
        m_statusIsError = false;
        Q_EMIT changed();
    }
}

QCoro::Task<void> ComputerKeepWarmModel::set(bool on, CancellationToken token)
{
    if (!m_loaded || m_busy) co_return;
    const bool yes = true;
    const bool no = false;
    // Set before the first wait, so a second `set` during the save returns at the check above.
    update(nullptr, nullptr, &yes);
    const QList<qint64> want = ComputerKeepWarm::withSlotOne(m_saved, on);
    std::optional<QList<qint64>> answer;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<qint64>> saving = m_client.saveSettings(want, token);
        answer = co_await std::move(saving);
    } catch (...) {
        failure = ComputerError::textOf(std::current_exception());
    }
    token.throwIfCancelled();
    if (failure) {
        say(saveFailedPrefix() + *failure, true);
        update(nullptr, nullptr, &no);
        co_return;
    }
    update(&*answer, nullptr, nullptr);
    // The text follows the server's answer, not `on`. Busy is cleared last, so a listener that
    // calls `set` from `changed` is ignored until list and text are in place.
    say(ComputerKeepWarm::keepsOne(*answer) ? QStringLiteral("Computer 1 stays running.")
                                            : QStringLiteral("Computer 1 stops when it is idle."),
        false);
    update(nullptr, nullptr, &no);
}

} // namespace tolvane
