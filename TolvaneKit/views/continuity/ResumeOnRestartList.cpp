/*
 * Keeps a list of sessions marked to reopen after a restart and rebuilds its rows from scratch on
 * every change. refresh() and the row actions both fetch through resumeListLoad(), which hands its
 * answer to a callback that stores it in the list. resumeNow() and setEnabledAt() go through
 * run(), which marks the row busy, awaits the server call, reloads on success and then redraws.
 * Row state is kept by record key, so it stays with its session when a reload changes the order.
 */
#include "TolvaneKit/views/continuity/ResumeOnRestartList.h"

#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

const QString kResumeListFootnote = QStringLiteral(
    "These sessions reopen automatically after a restart, even when restore after restarts is off. Turn it on from a "
    "session\u2019s \u22EE menu. If you close one yourself, it stays closed until you tap Resume now.");

/// One load: the answer goes to the list if it is still there.
QCoro::Task<void> resumeListLoad(QPointer<ResumeOnRestartList> list, ResumeOnRestartAPI api,
                                 std::function<void(std::optional<QList<SessionResumeOnRestart>>, QString)> apply,
                                 CancellationToken token)
{
    // The callback gets either a list with an empty failure text, or no list and the failure text.
    // An empty list is a success, so callers test whether the list is present and not its size.
    std::optional<QList<SessionResumeOnRestart>> sessions;
    QString failure;
    try {
        QCoro::Task<QList<SessionResumeOnRestart>> get = api.list(token);
        sessions = co_await std::move(get);
    } catch (const CancelledError&) {
        // A cancelled load ends without calling the callback, so it never appears as a load error.
        throw;
    } catch (...) {
        failure = ErrorUserText::of(std::current_exception());
    }
    // The token first: a list whose own destructor has run is no list to read.
    if (token.isCancelled() || !list) co_return;
    // The list was checked just above with no suspension in between, so the callback may use its
    // guarded pointer without testing it again.
    apply(std::move(sessions), failure);
}

} // namespace

ResumeOnRestartList::ResumeOnRestartList(APIClient client, bool embedded, QWidget* parent)
    : QWidget(parent), m_api(std::move(client)), m_embedded(embedded)
{
    setObjectName(QStringLiteral("resume-on-restart-list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(embedded ? 0 : 16, embedded ? 0 : 12, embedded ? 0 : 16, embedded ? 0 : 12);
    layout->setSpacing(10);
    const QFont headerFont = embedded ? DesignFont::headline() : DesignFont::system(11, QFont::DemiBold);
    layout->addWidget(wrappedLabel(QStringLiteral("Resume on restart"), headerFont, embedded ? nullptr : &SystemColors::secondary, this));
    m_status = wrappedLabel(QString(), DesignFont::system(11), nullptr, this);
    layout->addWidget(m_status);
    // The rows have a host widget of their own, so rebuild() can replace them without disturbing
    // the status line above or the footnote below.
    m_rowsHost = new QWidget(this);
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    layout->addWidget(m_rowsHost);
    layout->addWidget(wrappedLabel(kResumeListFootnote, DesignFont::system(11), &SystemColors::secondary, this));
    if (!embedded) layout->addStretch(1);
    // rebuild() resolves the status colour into a fixed palette entry, so it has to run again for
    // a new appearance. This comes last because rebuild() uses the status label and the row
    // layout.
    Appearance::follow(m_status, [this] { rebuild(); });
}

QString ResumeOnRestartList::key(const SessionResumeOnRestart& r)
{
    // A record with no machine, cli "abc" and id "42" gives "server|abc|42". The busy set and the
    // row errors both use this key.
    return r.machine.value_or(QStringLiteral("server")) + QLatin1Char('|') + r.cli.value_or(QString()) + QLatin1Char('|') +
           r.id.value_or(QString());
}

QString ResumeOnRestartList::displayTitle(const SessionResumeOnRestart& r)
{
    if (r.title && !r.title->isEmpty()) return *r.title;
    return r.id.value_or(QString());
}

QString ResumeOnRestartList::placeLine(const SessionResumeOnRestart& r)
{
    const QString machine = r.machine.value_or(QStringLiteral("server"));
    // The full machine id serves both as the lookup key and as the default, so a machine without a
    // short name is still named.
    return r.cli.value_or(QString()) + QStringLiteral(" \u00B7 ") + MachineRegistrySnapshot::shortNames().value(machine, machine);
}

std::optional<QString> ResumeOnRestartList::statusText() const
{
    // The error comes first because a failed load also sets m_loaded and keeps the old sessions.
    // After a good load and then a failed one, the error stands above the earlier rows.
    if (m_error) return QStringLiteral("Could not load Resume on restart: ") + *m_error;
    if (!m_loaded) return QStringLiteral("Loading\u2026");
    if (m_sessions.isEmpty()) return QStringLiteral("No sessions resume on restart yet.");
    return std::nullopt;
}

// An index outside the list gives null.
QWidget* ResumeOnRestartList::row(int index) const { return m_rowWidgets.value(index, nullptr); }

void ResumeOnRestartList::showEvent(QShowEvent* event)
{
    // Each show event starts a load, including the one that comes when a minimised window is
    // restored.
    QWidget::showEvent(event);
    refresh();
}

void ResumeOnRestartList::refresh()
{
    QPointer<ResumeOnRestartList> self(this);
    const ResumeOnRestartAPI api = m_api;
    // The load is tied to the list through m_lifetime, unlike the row actions, which go on without
    // it.
    OwnedTask::start(this, QStringLiteral("resume-on-restart list"), [self, api](CancellationToken token) -> QCoro::Task<void> {
        QCoro::Task<void> load = resumeListLoad(
            self, api,
            [self](std::optional<QList<SessionResumeOnRestart>> sessions, QString failure) {
                if (sessions) {
                    self->m_sessions = std::move(*sessions);
                    self->m_error.reset();
                } else {
                    // m_sessions is left alone on a failure, so the last good rows stay usable.
                    self->m_error = failure;
                    Log::failure(QStringLiteral("resume-on-restart list failed: %1").arg(failure));
                }
                // Set on failure too, as it means that a load has ended. It has to precede
                // rebuild(), which reads it through statusText(), and the signal comes last so
                // that listeners find the new rows in place.
                self->m_loaded = true;
                self->rebuild();
                Q_EMIT self->loadFinished();
            },
            token);
        co_await std::move(load);
    }, m_lifetime);
}

ResumeOnRestartList::~ResumeOnRestartList()
{
    // A guarded pointer is cleared only later, in the base class destructors. Until then the
    // cancelled token is what tells a load to leave the list alone.
    m_lifetime.cancel();
}

void ResumeOnRestartList::resumeNow(int index)
{
    // Indexes refer to the current m_sessions, and one out of range is ignored.
    if (index < 0 || index >= m_sessions.size()) return;
    const SessionResumeOnRestart r = m_sessions.at(index);
    const QString machine = r.machine.value_or(QStringLiteral("server"));
    const QString cli = r.cli.value_or(QString());
    const QString id = r.id.value_or(QString());
    // The action captures its own strings and no pointer to the list, so it can finish after the
    // list is destroyed.
    run(key(r), QStringLiteral("Resume now failed"), [machine, cli, id](ResumeOnRestartAPI api) -> QCoro::Task<void> {
        QCoro::Task<void> call = api.resumeNow(machine, cli, id);
        co_await std::move(call);
    });
}

void ResumeOnRestartList::setEnabledAt(int index, bool enabled)
{
    if (index < 0 || index >= m_sessions.size()) return;
    const SessionResumeOnRestart r = m_sessions.at(index);
    const QString machine = r.machine.value_or(QStringLiteral("server"));
    const QString cli = r.cli.value_or(QString());
    const QString id = r.id.value_or(QString());
    // If the call fails, the list is not reloaded and the row is rebuilt with its switch on again,
    // next to the error. If it succeeds, the row goes once a reloaded list no longer contains the
    // record.
    run(key(r), QStringLiteral("Resume on restart switch failed"),
        [machine, cli, id, enabled](ResumeOnRestartAPI api) -> QCoro::Task<void> {
            QCoro::Task<void> call = api.set(machine, cli, id, enabled);
            co_await std::move(call);
        });
}

void ResumeOnRestartList::run(const QString& key, const QString& label,
                              std::function<QCoro::Task<void>(ResumeOnRestartAPI)> action)
{
    // Marking the row busy and dropping its old error before the rebuild disables its controls at
    // once, before the server call starts. Other rows stay usable, so several actions can run side
    // by side.
    m_busy.insert(key);
    m_rowErrors.remove(key);
    rebuild();
    QPointer<ResumeOnRestartList> self(this);
    const ResumeOnRestartAPI api = m_api;
    // Not tied to the list: the action runs to its end when the list goes away.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("resume-on-restart action"),
                     [self, api, key, label, action](CancellationToken token) -> QCoro::Task<void> {
                         std::optional<QString> failure;
                         try {
                             QCoro::Task<void> act = action(api);
                             co_await std::move(act);
                         } catch (...) {
                             failure = ErrorUserText::of(std::current_exception());
                         }
                         if (failure) {
                             // Logged before the list is checked, so the failure is recorded even
                             // when there is no row left to show it.
                             Log::failure(QStringLiteral("resume-on-restart %1: %2").arg(label, *failure));
                             if (!self) co_return;
                             self->m_rowErrors.insert(key, *failure);
                         } else {
                             if (!self) co_return;
                             // The row stays busy during this reload, so its controls do not come
                             // back while it still shows the old state. The callback only stores
                             // the answer and leaves the redraw to the common end below. A failed
                             // reload counts as a list error and not as a row error, because the
                             // action itself worked.
                             QCoro::Task<void> reload = resumeListLoad(
                                 self, api,
                                 [self](std::optional<QList<SessionResumeOnRestart>> sessions, QString loadFailure) {
                                     if (sessions) {
                                         self->m_sessions = std::move(*sessions);
                                         self->m_error.reset();
                                     } else {
                                         self->m_error = loadFailure;
                                         Log::failure(QStringLiteral("resume-on-restart list failed: %1").arg(loadFailure));
                                     }
                                     self->m_loaded = true;
                                 },
                                 token);
                             co_await std::move(reload);
                             // The list may have been destroyed while the reload was awaited, so
                             // it is checked again before the shared steps below.
                             if (!self) co_return;
                         }
                         // The key has to leave the busy set before rebuild(), which reads the set
                         // to enable the row's controls.
                         self->m_busy.remove(key);
                         self->rebuild();
                         Q_EMIT self->actionFinished(key);
                     });
}

void ResumeOnRestartList::rebuild()
{
    const std::optional<QString> status = statusText();
    m_status->setVisible(status.has_value());
    // An error always yields a status text, so the dereference holds whenever m_error is set.
    m_status->setText(m_error ? QStringLiteral("\u26A0 ") + *status : status.value_or(QString()));
    QPalette sp = m_status->palette();
    sp.setColor(QPalette::WindowText, (m_error ? ConsolePalette::danger : SystemColors::secondary).resolve(m_status));
    m_status->setPalette(sp);

    // A row's own control may be the sender of the change that rebuilds.
    for (QWidget* w : m_rowWidgets) {
        // deleteLater() waits for the event loop, so the old row is hidden and taken out of the
        // layout now. Otherwise it would stay visible among the new ones.
        w->hide();
        m_rows->removeWidget(w);
        w->deleteLater();
    }
    m_rowWidgets.clear();
    for (int i = 0; i < m_sessions.size(); ++i) {
        const SessionResumeOnRestart& r = m_sessions.at(i);
        const QString k = key(r);
        const bool busy = m_busy.contains(k);
        auto* rowWidget = new QWidget(m_rowsHost);
        auto* h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        QLabel* title = wrappedLabel(displayTitle(r), DesignFont::system(12, QFont::DemiBold), nullptr, rowWidget);
        // Limits a long title to about two lines: with a line spacing of 15 pixels the maximum is
        // 15 * 2 + 2 = 32.
        title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(title);
        column->addWidget(wrappedLabel(placeLine(r), DesignFont::system(11), &SystemColors::secondary, rowWidget));
        const bool failed = r.state == ResumeOnRestartState::resumeFailed;
        column->addWidget(wrappedLabel(r.stateText(), DesignFont::system(11), failed ? &SystemColors::orange : &SystemColors::secondary, rowWidget));
        // A row error stays through ordinary reloads until the next action on the same key clears
        // it.
        if (m_rowErrors.contains(k))
            column->addWidget(wrappedLabel(m_rowErrors.value(k), DesignFont::system(11), &ConsolePalette::danger, rowWidget));
        h->addLayout(column, 1);
        h->addSpacing(8);
        if (r.canResumeNow()) {
            auto* now = new QPushButton(QStringLiteral("Resume now"), rowWidget);
            now->setObjectName(QStringLiteral("resume-on-restart-now"));
            now->setEnabled(!busy);
            // The click passes the row's position and not its record. That works because the rows
            // are rebuilt from m_sessions after its content is replaced.
            connect(now, &QPushButton::clicked, this, [this, i] { resumeNow(i); });
            h->addWidget(now, 0, Qt::AlignTop);
        }
        auto* toggle = new AccentSwitch(QString(), rowWidget);
        toggle->setObjectName(QStringLiteral("resume-on-restart-switch"));
        toggle->setAccessibleName(QStringLiteral("Resume ") + displayTitle(r) + QStringLiteral(" on restart"));
        // The switch is set on before its signal is connected, so that building a row cannot call
        // setEnabledAt() and start a server call.
        toggle->setOn(true);
        toggle->setEnabled(!busy);
        connect(toggle, &QAbstractButton::toggled, this, [this, i](bool on) { setEnabledAt(i, on); });
        h->addWidget(toggle, 0, Qt::AlignTop);
        m_rows->addWidget(rowWidget);
        m_rowWidgets.append(rowWidget);
    }
}

} // namespace tolvane
