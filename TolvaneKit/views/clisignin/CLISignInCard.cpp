/*
 * Draws a CLI sign-in as one card that follows its store. The store's change signal leads to
 * `storeChanged`, which rebuilds the content when the status differs, starts or stops polling, and
 * refreshes the busy state and the message. Buttons do not alter the drawn status themselves: they
 * send an operation to the store through `act`, and the result returns as another change. The
 * first time the card is shown it loads a missing status and may start the sign-in by itself. The
 * typed text and the open question about forgetting live in the card, so they outlast a rebuild.
 */
#include "TolvaneKit/views/clisignin/CLISignInCard.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/clisignin/CLISignInRows.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/views/clisignin/CLISignInPill.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"
#include "TolvaneKit/views/clisignin/CLISignInPillRow.h"
#include "TolvaneKit/views/clisignin/CLISignInWaiting.h"

#include <QtGui/QPainter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

QString CLISignInCard::title(const QString& cli, const QString& machine)
{
    return QStringLiteral("Sign in to ") + cli + QStringLiteral(" on ") + machine;
}

CLISignInCard::CLISignInCard(CLISignInStore* store, Options options, QWidget* parent)
    : QFrame(parent), m_store(store), m_options(options)
{
    setObjectName(QStringLiteral("cli-sign-in-card"));
    setAccessibleName(QStringLiteral("Sign-in card"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The palette holds a colour already resolved for one appearance, so it has to be set again
    // when the appearance changes.
    Appearance::follow(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ConsolePalette::panelRaised.resolve(this));
        setPalette(palette);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    m_title = clisignin::textLine(QString(), QStringLiteral("cli-sign-in-title"), ConsolePalette::text, 1.0, QFont::Normal, this);
    layout->addWidget(m_title);
    // This is the part `rebuild` empties and fills. The title, the close button and the message
    // stay in place around it and are just updated.
    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(12);
    layout->addWidget(m_content);
    m_close = new CLISignInPill(QStringLiteral("Cancel"), false, false, QStringLiteral("cli-sign-in-close"), this);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // The typed text is dropped on either path, so it cannot turn up in a later run.
        m_field.clear();
        const CLISignInCardClose control = CLISignInCardClose::control(m_store ? m_store->status() : std::nullopt);
        // While a run can be stopped the button cancels it and the card stays open, redrawn when
        // the store reports the new status. In the other cases the owner is asked to close the
        // card. The status is read at the click, straight from the store.
        if (control.kind == CLISignInCardClose::Kind::cancel && control.stopsRun) {
            act(QStringLiteral("cli sign-in cancel"), [](CLISignInStore* s) { return s->cancel(); });
            return;
        }
        Q_EMIT closeRequested();
    });
    layout->addWidget(m_close, 0, Qt::AlignLeft);
    m_message = clisignin::textLine(QString(), QStringLiteral("cli-sign-in-message"), ConsolePalette::danger, 0.85, QFont::Light, this);
    layout->addWidget(m_message);
    if (m_store) connect(m_store, &CLISignInStore::changed, this, &CLISignInCard::storeChanged);
    // Fills the card for the first time. `m_hasShown` is still false, so this draws even when the
    // store has no status yet.
    storeChanged();
}

CLISignInCard::~CLISignInCard()
{
    // Stops the polling. Operations begun through `act` are not touched, as they belong to the
    // store.
    if (m_follow) m_follow->cancel();
}

QString CLISignInCard::machineLabel() const
{
    if (!m_store) return QString();
    const QString& machine = m_store->target().machine;
    const std::optional<MachineRow> row = MachineRegistrySnapshot::row(MachineID(machine));
    // Falls back to the machine's id when the registry has no row for it or the row has no name.
    return row && !row->name.isEmpty() ? row->name : machine;
}

QDateTime CLISignInCard::now() const
{
    return m_options.clock ? m_options.clock->now() : QDateTime::currentDateTimeUtc();
}

// Runs one store operation as a task. The operation receives the store as its argument and should
// capture nothing of the card, which may be gone while it runs.
void CLISignInCard::act(const QString& what, std::function<QCoro::Task<void>(CLISignInStore*)> operation)
{
    if (!m_store) return;
    CLISignInStore* store = m_store;
    // Owned by the store: an action that was started completes even if the card goes.
    OwnedTask::start(store, what, [store, operation](CancellationToken) { return operation(store); });
}

void CLISignInCard::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The first show with a store does the work; hiding and showing the card again does not load
    // or start anything.
    if (m_appeared || !m_store) return;
    m_appeared = true;
    QPointer<CLISignInCard> self(this);
    CLISignInStore* store = m_store;
    const bool autoStart = m_options.autoStart;
    OwnedTask::start(this, QStringLiteral("cli sign-in card"), [self, store, autoStart](CancellationToken token) -> QCoro::Task<void> {
        if (!store->status()) {
            auto refreshing = store->refresh();
            co_await std::move(refreshing);
            // The card or its store may have gone during the wait, so both are checked before
            // either is used again.
            if (token.isCancelled() || !self || !self->m_store) co_return;
        }
        const std::optional<CLISignInStatus>& status = store->status();
        // An automatic start needs a known, idle status. A run that is already going, finished or
        // failed is left as it is, and so is a status that could not be loaded.
        if (!autoStart || self->m_autoStarted || !status || status->state != QLatin1String("idle")) co_return;
        // Nothing starts by itself when this CLI cannot be signed in from here, or when there are
        // providers, because the user has to choose one first.
        if (status->kind == CLISignInStatus::Kind::none || status->providers) co_return;
        // Set before the wait, so the start counts as made while it is still in progress.
        self->m_autoStarted = true;
        auto starting = store->start(false);
        co_await std::move(starting);
    });
}

void CLISignInCard::storeChanged()
{
    if (!m_store) return;
    m_title->setText(title(m_store->cliLabel(), machineLabel()));
    const std::optional<CLISignInStatus>& status = m_store->status();
    // Busy and message changes arrive through the same signal. Comparing the status keeps them
    // from tearing down the content, with the field or picker in use. `m_hasShown` tells a card
    // not drawn yet from one drawn without a status.
    if (!m_hasShown || status != m_shown) {
        const std::optional<QString> state = status ? std::optional<QString>(status->state) : std::nullopt;
        // Going from "submitting" to "done" signals, and so does going from no status to "done". A
        // card whose first drawn status is already "done" stays silent.
        const bool becameDone = m_hasShown && state != m_lastState && state == QStringLiteral("done");
        // Stored before the two calls below, since both read `m_shown`.
        m_shown = status;
        m_hasShown = true;
        m_lastState = state;
        rebuild();
        restartFollow();
        // The card is still used after this signal, so a listener must not delete it directly;
        // `deleteLater` is fine.
        if (becameDone) Q_EMIT signedIn();
    }
    // Has to follow `rebuild`, whose new pills start out enabled even while the store is busy.
    updateBusy();
    updateMessage();
}

// Keeps one polling task for the length of a run. A step from one running state to another finds
// the flag unchanged and leaves the task alone; the end of the run cancels it.
void CLISignInCard::restartFollow()
{
    const bool running = m_shown && m_shown->isRunning();
    if (m_followingRunning == running) return;
    m_followingRunning = running;
    if (m_follow) m_follow->cancel();
    m_follow.reset();
    if (!running || !m_store) return;
    CLISignInStore* store = m_store;
    // Owned by the card, unlike the operations in `act`: polling serves the display and has no use
    // once the card is gone.
    m_follow = OwnedTask::start(this, QStringLiteral("cli sign-in follow"),
                                [store](CancellationToken token) { return store->pollWhileRunning(token); });
}

void CLISignInCard::updateBusy()
{
    const bool busy = m_store && m_store->busy();
    // The list holds guarded pointers, so a pill that was deleted reads as null and is skipped.
    for (const QPointer<QPushButton>& pill : m_busyPills)
        if (pill) pill->setEnabled(!busy);
    if (m_waiting) m_waiting->setBusy(busy);
    const CLISignInCardClose control = CLISignInCardClose::control(m_shown);
    m_close->setText(control.title());
    m_close->setAccessibleName(control.title());
    // The new title may need another width, so the layout is told to ask for the size again.
    m_close->updateGeometry();
    const bool running = control.kind == CLISignInCardClose::Kind::cancel && control.stopsRun;
    // A card that may not be closed still shows the button during a run, where it stops the run.
    m_close->setVisible(running || m_options.closable);
    m_close->setEnabled(!busy);
}

void CLISignInCard::updateMessage()
{
    const std::optional<QString> message = m_store ? m_store->message() : std::nullopt;
    m_message->setVisible(message.has_value());
    if (!message) return;
    const bool error = m_store->messageIsError();
    m_message->setText((error ? QStringLiteral("⚠ ") : QStringLiteral("✓ ")) + *message);
    // The name leaves out the mark, so a screen reader reads the message alone.
    m_message->setAccessibleName(*message);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, error ? ConsolePalette::danger.resolve(m_message) : clisignin::kSignedInGreen.resolve(m_message));
    m_message->setPalette(palette);
}

// Replaces the content with widgets for `m_shown`. It does not look at the busy state, so whoever
// calls it must call `updateBusy` afterwards.
void CLISignInCard::rebuild()
{
    // Forgotten first, because the old widgets live on until their deferred deletion and must not
    // be updated any more.
    m_busyPills.clear();
    m_waiting = nullptr;
    // `takeAt` hands over the layout item, which is deleted here, but not its widget. The widget's
    // deletion waits because a rebuild can be started by the click handler of a pill it removes.
    while (QLayoutItem* item = m_contentLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide(); // gone at once, deleted when the event loop comes back
            w->deleteLater();
        }
        delete item;
    }
    const QString cli = m_store ? m_store->cliLabel() : QString();
    const QString machine = machineLabel();
    const auto progress = [this](const QString& text) {
        auto* row = new QWidget(m_content);
        row->setObjectName(QStringLiteral("cli-sign-in-progress"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(new ActivitySpinner(row, 12));
        h->addWidget(clisignin::textLine(text, QStringLiteral("cli-sign-in-progress-text"), ConsolePalette::muted, 0.9, QFont::Light, row), 1);
        m_contentLayout->addWidget(row);
    };
    const auto startAgainPill = [this](bool prominent) {
        auto* pill = new CLISignInPill(QStringLiteral("Start again"), prominent, false, QStringLiteral("cli-sign-in-start-again"), m_content);
        connect(pill, &QPushButton::clicked, this, [this] {
            // Text typed for the run being given up would otherwise be put into the waiting view
            // of the next one.
            m_field.clear();
            act(QStringLiteral("cli sign-in start again"), [](CLISignInStore* s) { return s->startAgain(); });
        });
        // Being in this list is what gets a pill disabled while the store is busy.
        m_busyPills.append(pill);
        m_contentLayout->addWidget(pill, 0, Qt::AlignLeft);
    };

    if (!m_shown) {
        // Before a status arrives the text says which of the two is expected: a start by itself or
        // just loading.
        progress(m_options.autoStart ? QStringLiteral("Starting ") + cli + QStringLiteral("’s sign-in…") : QStringLiteral("Loading…"));
        return;
    }
    const CLISignInStatus& status = *m_shown;
    const QString& state = status.state;
    if (state == QLatin1String("idle")) {
        m_contentLayout->addWidget(choice(status));
    } else if (state == QLatin1String("starting")) {
        progress(QStringLiteral("Starting ") + cli + QStringLiteral("’s sign-in…"));
        addOtherWays(m_contentLayout, status);
    } else if (state == QLatin1String("submitting")) {
        progress(QStringLiteral("Finishing sign-in…"));
    } else if (state == QLatin1String("waiting")) {
        // The waiting view is handed the text typed so far, and the connection below stores each
        // edit. A status change in the middle of typing thus rebuilds the view without losing the
        // entry.
        m_waiting = new CLISignInWaiting(m_store, status, m_field, m_options.opener, m_options.clipboard, now(), m_content);
        connect(m_waiting, &CLISignInWaiting::fieldEdited, this, [this](const QString& text) { m_field = text; });
        m_contentLayout->addWidget(m_waiting);
        startAgainPill(false);
        addOtherWays(m_contentLayout, status);
    } else if (state == QLatin1String("done")) {
        const QString text = status.isLongLived ? QStringLiteral("✓ Long-lived sign-in saved. New ") + cli + QStringLiteral(" sessions on ") +
                                                      machine + QStringLiteral(" use it.")
                                                : QStringLiteral("✓ ") + cli + QStringLiteral(" on ") + machine + QStringLiteral(" is signed in.");
        m_contentLayout->addWidget(clisignin::textLine(text, QStringLiteral("cli-sign-in-done"), clisignin::kSignedInGreen, 1.0, QFont::Light, m_content));
    } else if (state == QLatin1String("disconnected")) {
        m_contentLayout->addWidget(clisignin::textLine(status.error.value_or(QStringLiteral("Disconnected — Tolvane is not checking this machine.")),
                                            QStringLiteral("cli-sign-in-disconnected"), ConsolePalette::muted, 1.0, QFont::Light, m_content));
    } else {
        // Any state not named above ends up here and is treated as a failed run, with a prominent
        // button to begin again.
        m_contentLayout->addWidget(clisignin::textLine(status.error.value_or(QStringLiteral("The sign-in ended.")), QStringLiteral("cli-sign-in-error"),
                                            ConsolePalette::danger, 1.0, QFont::Light, m_content));
        startAgainPill(true);
    }
}

// Builds the idle content: an explanation, the provider picker if there are providers, and the
// start pills. It returns a box with its own layout, which `addSavedControls` also fills.
QWidget* CLISignInCard::choice(const CLISignInStatus& status)
{
    auto* box = new QWidget(m_content);
    box->setObjectName(QStringLiteral("cli-sign-in-choice"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const QString cli = m_store ? m_store->cliLabel() : QString();
    // With nothing to start, the reason stands alone and neither the pills nor the saved controls
    // are added.
    if (status.kind == CLISignInStatus::Kind::none) {
        column->addWidget(clisignin::textLine(status.unsupported.value_or(QStringLiteral("Tolvane cannot sign in to ") + cli + QStringLiteral(" from here.")),
                                   QStringLiteral("cli-sign-in-unsupported"), ConsolePalette::muted, 0.9, QFont::Light, box));
        return box;
    }
    column->addWidget(clisignin::textLine(QStringLiteral("Tolvane runs ") + cli + QStringLiteral("’s own sign-in on ") + machineLabel() +
                                   QStringLiteral(" and shows you the link here. You approve it in your browser; Tolvane never types a password."),
                               QStringLiteral("cli-sign-in-help"), ConsolePalette::muted, 0.9, QFont::Light, box));
    if (status.providers) {
        auto* picker = new QComboBox(box);
        picker->setObjectName(QStringLiteral("cli-sign-in-provider"));
        picker->setAccessibleName(QStringLiteral("Sign in with"));
        picker->setPlaceholderText(QStringLiteral("Choose…"));
        for (const CLISignInProvider& provider : *status.providers) picker->addItem(provider.label, provider.id);
        // A choice already held by the store wins over the default that came with the status, so a
        // rebuild does not undo it.
        const QString selected = m_store->provider().value_or(status.defaultProvider.value_or(QString()));
        // An id that is not in the list gives index -1, which leaves the placeholder showing.
        picker->setCurrentIndex(picker->findData(selected));
        QPointer<CLISignInStore> store = m_store;
        // `activated` reports choices made by the user, so setting the index above does not write
        // to the store.
        connect(picker, &QComboBox::activated, this, [store, picker](int index) {
            if (store && index >= 0) store->setProvider(picker->itemData(index).toString());
        });
        column->addWidget(picker);
    }
    auto* pills = new QWidget(box);
    auto* row = new CLISignInPillRow(pills);
    auto* signIn = new CLISignInPill(QStringLiteral("Sign in"), true, false, QStringLiteral("cli-sign-in-start"), pills);
    connect(signIn, &QPushButton::clicked, this, [this] { act(QStringLiteral("cli sign-in start"), [](CLISignInStore* s) { return s->start(false); }); });
    m_busyPills.append(signIn);
    row->addWidget(signIn);
    // The second pill differs by the argument: `start(true)` asks for the long-lived sign-in,
    // `start(false)` for the ordinary one.
    if (status.longLived) {
        auto* longLived = new CLISignInPill(status.longLived->label, false, false, QStringLiteral("cli-sign-in-long-lived"), pills);
        connect(longLived, &QPushButton::clicked, this,
                [this] { act(QStringLiteral("cli sign-in start"), [](CLISignInStore* s) { return s->start(true); }); });
        m_busyPills.append(longLived);
        row->addWidget(longLived);
    }
    column->addWidget(pills);
    addSavedControls(column, status);
    return box;
}

// Offers the long-lived sign-in beside a run in progress. A run that is itself long-lived gets no
// pill to switch, but the controls for a saved one are still added.
void CLISignInCard::addOtherWays(QVBoxLayout* layout, const CLISignInStatus& status)
{
    if (!status.longLived) return;
    if (!status.isLongLived) {
        auto* pill = new CLISignInPill(status.longLived->label, false, false, QStringLiteral("cli-sign-in-long-lived"), m_content);
        connect(pill, &QPushButton::clicked, this, [this] {
            act(QStringLiteral("cli sign-in switch to long-lived"), [](CLISignInStore* s) -> QCoro::Task<void> {
                // The current run has to be cancelled before the other can start, so the cancel is
                // awaited first.
                auto cancelling = s->cancel();
                co_await std::move(cancelling);
                // If the cancel left an error, nothing is started and the message remains for the
                // user to read.
                if (s->message() && s->messageIsError()) co_return;
                auto starting = s->start(true);
                co_await std::move(starting);
            });
        });
        m_busyPills.append(pill);
        layout->addWidget(pill, 0, Qt::AlignLeft);
    }
    addSavedControls(layout, status);
}

// Shows the saved sign-in and a way to drop it, in two steps: the first pill sets
// `m_confirmForget`, and the next rebuild draws the question in its place. The flag is kept in the
// card, so a status change while the question is open draws it again.
void CLISignInCard::addSavedControls(QVBoxLayout* layout, const CLISignInStatus& status)
{
    if (!status.longLived || !status.longLived->saved) return;
    const QString cli = m_store ? m_store->cliLabel() : QString();
    // The new widgets belong to whatever holds the layout: the box made by `choice`, or the
    // content widget for `addOtherWays`.
    QWidget* parent = layout->parentWidget();
    layout->addWidget(clisignin::textLine(status.longLived->savedLine(now()) + QStringLiteral(". New ") + cli + QStringLiteral(" sessions on ") +
                                   machineLabel() + QStringLiteral(" use it."),
                               QStringLiteral("cli-sign-in-saved"), ConsolePalette::muted, 0.9, QFont::Light, parent));
    if (!m_confirmForget) {
        auto* forget = new CLISignInPill(QStringLiteral("Stop using the long-lived sign-in"), false, true, QStringLiteral("cli-sign-in-forget"), parent);
        connect(forget, &QPushButton::clicked, this, [this] {
            m_confirmForget = true;
            // The store has not changed, so no signal will redraw the card; the handler does it
            // itself, and the new pills then need their busy state.
            rebuild();
            updateBusy();
        });
        m_busyPills.append(forget);
        layout->addWidget(forget, 0, Qt::AlignLeft);
        return;
    }
    layout->addWidget(clisignin::textLine(QStringLiteral("Stop using the long-lived sign-in?"), QStringLiteral("cli-sign-in-forget-question"),
                               ConsolePalette::text, 0.9, QFont::Normal, parent));
    auto* pills = new QWidget(parent);
    auto* row = new CLISignInPillRow(pills);
    auto* stop = new CLISignInPill(QStringLiteral("Stop using it"), false, true, QStringLiteral("cli-sign-in-forget-confirm"), pills);
    connect(stop, &QPushButton::clicked, this, [this] {
        // The question is taken down before the store is asked, so the confirming pill cannot be
        // pressed twice. The pressed pill is hidden by the rebuild but not yet deleted, which lets
        // this handler run to its end.
        m_confirmForget = false;
        rebuild();
        updateBusy();
        act(QStringLiteral("cli sign-in forget"), [](CLISignInStore* s) { return s->forgetLongLived(); });
    });
    row->addWidget(stop);
    auto* keep = new CLISignInPill(QStringLiteral("Keep it"), false, false, QStringLiteral("cli-sign-in-forget-keep"), pills);
    connect(keep, &QPushButton::clicked, this, [this] {
        // Keeping it just puts the first pill back; nothing is asked of the store.
        m_confirmForget = false;
        rebuild();
        updateBusy();
    });
    row->addWidget(keep);
    layout->addWidget(pills);
}

} // namespace tolvane
