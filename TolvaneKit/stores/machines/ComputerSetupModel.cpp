/*
 * Carries one run of adding a computer through its steps and writes the progress into fields a
 * view reads. createAndWait clears what the last run left, asks the client for a link and hands
 * over to poll, which loops until an ending state. The two share the short code and a token, and
 * the token is checked after each await before any field is written.
 */
#include "TolvaneKit/stores/machines/ComputerSetupModel.h"

#include "TolvaneKit/core/Clock.h"

namespace tolvane {

ComputerSetupModel::ComputerSetupModel(ComputerSetupClient client, Clock* clock, bool fixture, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_clock(clock ? clock : Clock::system())
{
    if (fixture) {
        // Written straight to the fields, since no one can be connected to changed yet. The busy
        // flag stays false.
        m_setupURL = QUrl(QStringLiteral("https://tolvane.example/add/example?os=windows&name=New%20computer"));
        m_shortCode = QStringLiteral("K7Q2M9XD");
        m_status = waitingStatus();
    }
}

void ComputerSetupModel::set(QString& field, const QString& value)
{
    if (field == value) return;
    field = value;
    Q_EMIT changed();
}

void ComputerSetupModel::setName(const QString& name) { set(m_name, name); }
void ComputerSetupModel::setKind(const QString& kind) { set(m_kind, kind); }

void ComputerSetupModel::setLoading(bool loading)
{
    if (m_loading == loading) return;
    m_loading = loading;
    Q_EMIT changed();
}

void ComputerSetupModel::setURL(std::optional<QUrl> url)
{
    if (m_setupURL == url) return;
    m_setupURL = std::move(url);
    Q_EMIT changed();
}

QCoro::Task<void> ComputerSetupModel::createAndWait(CancellationToken token)
{
    // Each setter emits for itself, so a view can see the states in between. On a first run only
    // the busy flag and the status differ from their defaults, which gives two signals.
    setLoading(true);
    set(m_error, QString());
    setURL(std::nullopt);
    set(m_shortCode, QString());
    set(m_status, creatingStatus());

    std::optional<ComputerSetupClient::Created> created;
    try {
        // Only the sent name is trimmed; m_name keeps what was typed.
        QCoro::Task<ComputerSetupClient::Created> making = m_client.create(m_name.trimmed(), m_kind, token);
        created = co_await std::move(making);
    } catch (...) {
        if (token.isCancelled()) co_return; // the model may be gone; a newer run owns the fields
        set(m_error, ComputerSetupClient::describe(std::current_exception()));
        set(m_status, linkFailedStatus());
        setLoading(false);
        co_return;
    }
    if (token.isCancelled()) co_return;
    setURL(created->url);
    set(m_shortCode, created->code);
    set(m_status, waitingStatus());
    QCoro::Task<void> polling = poll(token);
    co_await std::move(polling);
    // poll returns the same way for a finished and a cancelled run, so the token tells them apart.
    // A cancelled run must leave the busy flag to its new owner.
    if (token.isCancelled()) co_return;
    setLoading(false);
}

QCoro::Task<void> ComputerSetupModel::poll(CancellationToken token)
{
    for (;;) {
        try {
            // The wait comes first and starts again only after an answer, so the checks of one run
            // never overlap.
            QCoro::Task<void> wait = m_clock->sleepFor(checkIntervalMs, token);
            co_await std::move(wait);
        } catch (...) {
            co_return;
        }
        if (token.isCancelled()) co_return;
        std::optional<SetupStatusAnswer> answer;
        try {
            QCoro::Task<SetupStatusAnswer> asked = m_client.status(m_shortCode, token);
            answer = co_await std::move(asked);
        } catch (...) {
            if (token.isCancelled()) co_return;
        }
        if (token.isCancelled()) co_return;
        // A request that threw leaves answer empty and ends here like a refused one: a single
        // failed check ends the run.
        if (!answer || answer->ok != true) {
            // The server's own text is not shown.
            set(m_error, checkFailedError());
            set(m_status, checkFailedStatus());
            co_return;
        }
        // A missing state counts as waiting, and so does an unknown one further down; both keep
        // the loop going.
        const QString state = answer->state.value_or(QStringLiteral("waiting"));
        if (state == QLatin1String("done") || state == QLatin1String("active")) {
            set(m_status, readyStatus());
            co_return;
        }
        if (state == QLatin1String("error")) {
            set(m_status, stoppedStatus());
            set(m_error, answer->message.value_or(stoppedError()));
            co_return;
        }
        if (state == QLatin1String("expired")) {
            set(m_status, expiredStatus());
            set(m_error, expiredError());
            co_return;
        }
        set(m_status, state == QLatin1String("provisioning") ? connectingStatus() : waitingStatus());
    }
}

QCoro::Task<ComputerSetupClient::Removed> ComputerSetupModel::remove(MachineID machine)
{
    // The copy lives in the coroutine's frame, so the removal does not reach through the model
    // once it is suspended.
    ComputerSetupClient client = m_client;
    QCoro::Task<ComputerSetupClient::Removed> removing = client.remove(std::move(machine));
    co_return co_await std::move(removing);
}

} // namespace tolvane
