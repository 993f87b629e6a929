/*
 * Shows why a machine is unreachable and runs one reconnect attempt at a time as a coroutine. A
 * click reaches reconnect(), which starts run() as a task owned by the widget; run() asks the
 * service, loops over its answers and reports progress through setStatus(). Every status change
 * ends in render(), which sets the labels and the button from m_checking, m_status and the reason
 * fields, so a change to those members shows only after a render(). m_checking both disables the
 * button and turns away a second run.
 */
#include "TolvaneKit/views/machines/MachineOfflineReconnect.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/machines/ComputerSetupClient.h"
#include "TolvaneKit/networking/machines/MachineReconnectService.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MachineOfflineReconnect::MachineOfflineReconnect(MachineControlContext context, QString machine, QString name,
                                                 std::optional<QString> reason, Changed onChanged, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_machine(std::move(machine))
    , m_name(std::move(name))
    , m_reason(std::move(reason))
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("machine-offline-") + m_machine);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_reasonLine = new QLabel(this);
    m_reasonLine->setObjectName(QStringLiteral("machine-offline-reason-") + m_machine);
    m_reasonLine->setTextFormat(Qt::PlainText);
    m_reasonLine->setWordWrap(true);
    column->addWidget(m_reasonLine);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("machine-reconnect-") + m_machine);
    m_button->setAccessibleName(QStringLiteral("Reconnect ") + m_name);
    connect(m_button, &QPushButton::clicked, this, &MachineOfflineReconnect::reconnect);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    m_statusLine = new QLabel(this);
    m_statusLine->setObjectName(QStringLiteral("machine-reconnect-status-") + m_machine);
    m_statusLine->setTextFormat(Qt::PlainText);
    m_statusLine->setWordWrap(true);
    column->addWidget(m_statusLine);
    // The colours are written into the style sheets as fixed values, so a change of appearance has
    // to go through render() again to resolve them anew.
    Appearance::follow(this, [this] { render(); });
    render();
}

MachineOfflineReconnect::~MachineOfflineReconnect()
{
    // The task reads members after each suspension, so it must be cancelled before they go. m_run
    // belongs to a started task only once m_hasRun is set.
    if (m_hasRun) m_run.cancel();
}

// The newest answer from the server wins over the reason given at construction, and the fixed
// sentence is used when neither is set.
QString MachineOfflineReconnect::reasonText() const
{
    if (m_shownReason) return *m_shownReason;
    if (m_reason) return *m_reason;
    return fallbackReason();
}

void MachineOfflineReconnect::reconnect()
{
    if (m_checking) return;
    if (m_hasRun) m_run.cancel();
    m_run = OwnedTask::start(this, QStringLiteral("machine reconnect"),
                             [this](CancellationToken token) { return run(token); });
    m_hasRun = true;
}

QCoro::Task<void> MachineOfflineReconnect::run(CancellationToken token)
{
    m_checking = true;
    setStatus(QStringLiteral("Checking ") + m_name + QStringLiteral("…"));
    // These copies live in the coroutine frame, so later requests and the failure log do not read
    // them through the widget.
    const APIClient client = m_context.client;
    Clock* clock = m_context.clock ? m_context.clock : Clock::system();
    const QString machine = m_machine;
    // Counts the follow-up checks already sent; the first request below is not one of them.
    int checks = 0;
    try {
        QCoro::Task<MachineReconnectResult> first = MachineReconnectService::reconnect(machine, false, client);
        MachineReconnectResult answer = co_await std::move(first);
        for (;;) {
            // The widget may have been destroyed during the await, so this comes before any member
            // is touched. The throw lands in the catch below, which returns without a message.
            token.throwIfCancelled();
            if (answer.state == QLatin1String("online")) {
                setStatus(m_name + QStringLiteral(" is connected again."));
                if (m_onChanged) {
                    // m_checking stays true while the callback is awaited, so the button cannot
                    // start another run until the owner has been told.
                    QCoro::Task<void> told = m_onChanged();
                    co_await std::move(told);
                    token.throwIfCancelled();
                }
                m_checking = false;
                render();
                co_return;
            }
            m_shownReason = answer.reason;
            // The first answer finds checks at 0 and the 18th follow-up finds it at 18, where
            // another "restarting" ends the run. That is at most 19 requests and 18 × 8 s = 144 s
            // of waiting.
            if (answer.state != QLatin1String("restarting") || checks >= maxChecks) {
                // Cleared before setStatus(), because the render in there is what enables the
                // button again.
                m_checking = false;
                setStatus(QStringLiteral("Still not connected."));
                co_return;
            }
            setStatus(QStringLiteral("Restarting the connection to ") + m_name + QStringLiteral("… (") +
                      QString::number(checks + 1) + QStringLiteral(" of ") + QString::number(maxChecks) +
                      QLatin1Char(')'));
            QCoro::Task<void> wait = clock->sleepFor(checkIntervalMs, token);
            co_await std::move(wait);
            token.throwIfCancelled();
            ++checks;
            QCoro::Task<MachineReconnectResult> again = MachineReconnectService::reconnect(machine, true, client);
            answer = co_await std::move(again);
        }
    } catch (...) {
        if (token.isCancelled()) co_return; // quiet; the view may be gone
        const QString text = ComputerSetupClient::describe(std::current_exception());
        m_checking = false;
        setStatus(QStringLiteral("Could not reconnect ") + m_name + QStringLiteral(": ") + text);
        Log::failure(QStringLiteral("machine_reconnect failed for ") + machine + QStringLiteral(": ") + text);
    }
}

void MachineOfflineReconnect::setStatus(const QString& status)
{
    m_status = status;
    render();
}

void MachineOfflineReconnect::render()
{
    m_reasonLine->setText(reasonText());
    m_reasonLine->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::muted.resolve(this).name()));
    m_button->setText(m_checking ? QStringLiteral("Checking…") : QStringLiteral("Reconnect"));
    m_button->setEnabled(!m_checking);
    m_statusLine->setVisible(!m_status.isEmpty());
    m_statusLine->setText(m_status);
    // Failure is recognised by the wording alone: the message built in run()'s catch must keep
    // starting with "Could not", or it loses the danger colour. "Still not connected." stays
    // muted.
    const bool failed = m_status.startsWith(QLatin1String("Could not"));
    m_statusLine->setStyleSheet(QStringLiteral("color: %1;").arg(
        (failed ? RedesignPalette::danger : RedesignPalette::muted).resolve(this).name()));
}

} // namespace tolvane
