/*
 * Builds a menu action that restarts one session and keeps its text, tooltip and enabled state in
 * step with the store. Construction shows a first title at once, then asks the store about
 * availability; that answer and each `changed` signal end in `refresh`, which derives the look
 * afresh from the stored fields. A click starts a task owned by the store rather than by the
 * action, so the tasks copy what they need and check their guarded pointers after each wait.
 */
#include "TolvaneKit/views/continuity/SessionRestartContextAction.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace tolvane {

SessionRestartContextAction::SessionRestartContextAction(QString machine, QString cli, QString id,
                                                         std::optional<QString> updateVersion, ContinuityStore* store,
                                                         QObject* parent)
    : QAction(parent)
    , m_machine(std::move(machine))
    , m_cli(std::move(cli))
    , m_id(std::move(id))
    , m_updateVersion(std::move(updateVersion))
    , m_store(store)
{
    setObjectName(QStringLiteral("session-restart-context-action"));
    const QString symbol = TolvaneIconMap::symbol(QStringLiteral("restart-session"));
    if (SymbolIcon::hasSymbol(symbol)) setIcon(QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(symbol, 32, Qt::black))));
    if (m_store) connect(m_store, &ContinuityStore::changed, this, &SessionRestartContextAction::refresh);
    connect(this, &QAction::triggered, this, &SessionRestartContextAction::restart);
    refresh();
    checkAvailability();
}

// Recomputes the whole look from the store's progress and the last availability answer, so it can
// run at any time and in any order. Until an answer arrives the entry counts as supported.
void SessionRestartContextAction::refresh()
{
    const std::optional<QString> progress = m_store ? m_store->restartProgress() : std::nullopt;
    // Progress text wins over the title. For the title, a version given at construction goes
    // before one found by the availability check.
    setText(progress ? *progress
                     : SessionRestartPresentation::menuTitle(m_updateVersion ? m_updateVersion : m_discovered));
    // With no reason given the line is empty, yet the entry is still disabled below.
    m_reason = m_availability && !m_availability->supported ? m_availability->unsupportedReason().value_or(QString()) : QString();
    setToolTip(m_reason);
    const bool unsupported = m_availability && !m_availability->supported;
    // The back-online label is still progress text but marks the end of a restart, so the entry
    // shows it and can be clicked again.
    const bool running = progress && *progress != ContinuityStore::backOnlineLabel();
    setEnabled(!unsupported && !running);
}

void SessionRestartContextAction::checkAvailability()
{
    if (!m_store) return;
    QPointer<SessionRestartContextAction> self(this);
    QPointer<ContinuityStore> store = m_store;
    const QString machine = m_machine;
    const QString cli = m_cli;
    OwnedTask::start(this, QStringLiteral("restart availability"), [self, store, machine, cli](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        const std::optional<SessionRestartAvailability> answer = co_await store->restartAvailability(machine, cli);
        // Without an answer the earlier state stays, so a failed check does not disable the entry.
        if (!self || !answer) co_return;
        self->m_availability = answer;
        if (!self->m_updateVersion && answer->behind) self->m_discovered = answer->version;
        self->refresh();
    });
}

void SessionRestartContextAction::restart()
{
    if (!m_store) return;
    QPointer<SessionRestartContextAction> self(this);
    QPointer<ContinuityStore> store = m_store;
    // Copied now because the action may be gone before the task reads them; the same holds for the
    // update choice.
    const QString machine = m_machine, cli = m_cli, id = m_id;
    const bool update = sendsUpdate();
    // Owned by the store, so the restart goes on after the menu closes.
    OwnedTask::start(store, QStringLiteral("session restart"), [self, store, machine, cli, id, update](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        const SessionRestartOutcome outcome = co_await store->restartSession(machine, cli, id, update, false);
        // The restart's outcome is dropped here if the menu entry has been destroyed; otherwise
        // only a busy outcome is passed on.
        if (self && std::holds_alternative<SessionRestartOutcome::Busy>(outcome.value)) Q_EMIT self->busy();
    });
}

} // namespace tolvane
