/*
 * Shows the supervisor's approvals, inspection tools and session actions for one target session
 * fixed when the view is built. The constructor lays out the sections once and connects the
 * buttons; a click goes through run(), which starts a coroutine on the FleetSupervisorStore. The
 * store's changed signal then brings control back to refresh(), which reads the store and updates
 * cards, buttons, error and result. Sending, handing off and ending a session pass through
 * requestApproval(), and the approved action starts from a card. The store is held by QPointer,
 * since the view does not own it.
 */
#include "TolvaneMac/fleetsheets/MacFleetSupervisorView.h"

#include "TolvaneMac/fleetsheets/FleetSheetParts.h"

#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/supervisor/FleetSupervisorStore.h"
#include "TolvaneKit/stores/supervisor/SupervisorWatchStore.h"
#include "TolvaneKit/views/supervisor/SupervisorApprovalCardView.h"
#include "TolvaneKit/views/supervisor/SupervisorClearFinishedControl.h"
#include "TolvaneKit/views/supervisor/SupervisorWatchesSection.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The box gets a QVBoxLayout, and callers cast box->layout() back to that type without a check, so
// the layout class must not change here alone.
QGroupBox* supervisorSection(const QString& title, QVBoxLayout* into, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    into->addWidget(box);
    return box;
}

QLabel* supervisorText(const QString& text, QWidget* parent, bool secondary = false)
{
    auto* label = new QLabel(text, parent);
    // Messages, session activity and card details pass through here, so markup in them is shown as
    // typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, SystemColors::secondary.resolve(label));
        label->setPalette(p);
    }
    return label;
}

// The object name is also the key button() looks up later, so a renamed button needs the same
// change in the constructor's connections and in refresh().
QPushButton* supervisorButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    return b;
}

// Makes blank input count as no input: a text of spaces and newlines gives nullopt, and "  go on "
// gives "go on". It decides both whether Send is enabled and what text is sent, so the two agree
// on what blank means.
std::optional<QString> supervisorBlankNil(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

} // namespace

// Takes the stores by reference and expects them to be alive during construction. The clipboard
// may be null, in which case copying does nothing. The closing refresh() needs the widgets and
// named buttons to exist, so new ones belong above it.
MacFleetSupervisorView::MacFleetSupervisorView(std::optional<SessionAccessTarget> initialTarget, FleetSupervisorStore& supervisor,
                                               SupervisorWatchStore& watches, Clock& clock, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_initialTarget(std::move(initialTarget))
    , m_supervisor(&supervisor)
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("fleet-supervisor-sheet"));
    setMinimumSize(620, 540);
    resize(660, 700);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->addLayout(FleetSheetParts::header(FleetSheetParts::title(QStringLiteral("Fleet Supervisor"), 1.25, this),
                                             supervisorButton(QStringLiteral("Done"), QStringLiteral("sheet-done"), this)));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("supervisor-form"));
    scroll->setAccessibleName(QStringLiteral("Fleet Supervisor"));
    // The form takes the viewport's width so its texts can wrap, while the layout constraint below
    // keeps it from shrinking under its minimum height. Together they make the sections scroll
    // instead of being squeezed.
    scroll->setWidgetResizable(true);
    auto* form = new QWidget(scroll);
    auto* column = new QVBoxLayout(form);
    column->setSizeConstraint(QLayout::SetMinimumSize);
    column->setSpacing(12);
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    // Pending approvals.
    QGroupBox* pending = supervisorSection(QStringLiteral("Pending approvals"), column, form);
    auto* pendingLayout = static_cast<QVBoxLayout*>(pending->layout());
    QPushButton* refreshButton = supervisorButton(QStringLiteral("Refresh approvals"), QStringLiteral("supervisor-refresh"), pending);
    pendingLayout->addWidget(refreshButton, 0, Qt::AlignLeft);
    m_approvalResult = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), SystemColors::green, QString(), pending);
    m_approvalResult->setObjectName(QStringLiteral("supervisor-approval-result"));
    pendingLayout->addWidget(m_approvalResult);
    m_clear = new SupervisorClearFinishedControl(0, false, pending);
    pendingLayout->addWidget(m_clear);
    // Cards get a layout of their own, so refresh() can insert them from index 0 without counting
    // the button, the notice and the clear control above.
    m_cards = new QVBoxLayout();
    m_cards->setSpacing(8);
    pendingLayout->addLayout(m_cards);
    m_noCards = supervisorText(QStringLiteral("No actions are waiting for your approval."), pending, true);
    m_noCards->setObjectName(QStringLiteral("supervisor-no-approvals"));
    pendingLayout->addWidget(m_noCards);

    // Exact target.
    QGroupBox* exact = supervisorSection(QStringLiteral("Exact target"), column, form);
    // The line is drawn in secondary ink when there is no target, as it then holds a hint and not
    // an identity.
    m_targetLine = supervisorText(QString(), exact, !m_initialTarget);
    m_targetLine->setObjectName(QStringLiteral("supervisor-target"));
    // With a target the line reads machine, CLI and session id joined by dots, in a monospace font
    // and selectable so the id can be copied.
    if (const std::optional<SupervisorSession> t = target()) {
        m_targetLine->setText(t->machine.displayName() + QStringLiteral(" \u00B7 ") + t->cli.displayName() + QStringLiteral(" \u00B7 ") + t->id);
        QFont mono = m_targetLine->font();
        mono.setFamily(QStringLiteral("monospace"));
        m_targetLine->setFont(mono);
        m_targetLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else {
        m_targetLine->setText(QStringLiteral("Select a session first, then open Fleet Supervisor."));
    }
    exact->layout()->addWidget(m_targetLine);

    // What these controls do.
    QGroupBox* help = supervisorSection(QStringLiteral("What these controls do"), column, form);
    for (const auto& [text, symbol] : QList<std::pair<QString, QString>>{
             {QStringLiteral("Inspect fleet counts live sessions only. It changes nothing."), QStringLiteral("eye")},
             {QStringLiteral("Preview latest activity reads once. Persistent watches keep checking until switched off."), QStringLiteral("text.alignleft")},
             {QStringLiteral("Preflight checks whether this exact session can receive a follow-up or handoff. It changes nothing."), QStringLiteral("checkmark.shield")},
             {QStringLiteral("Actions requested here use exact approval cards. Trusted MCP create, resume, and handoff can use automatic control; ending a session remains approval-gated."), QStringLiteral("hand.raised")}})
        help->layout()->addWidget(new SymbolLabel(symbol, SystemColors::primary, text, help));

    // Inspect without changing anything.
    QGroupBox* inspect = supervisorSection(QStringLiteral("Inspect without changing anything"), column, form);
    QPushButton* inspectFleet = supervisorButton(QStringLiteral("Inspect fleet"), QStringLiteral("supervisor-inspect"), inspect);
    QPushButton* preview = supervisorButton(QStringLiteral("Preview latest activity once"), QStringLiteral("supervisor-preview"), inspect);
    QPushButton* preflight = supervisorButton(QStringLiteral("Preflight this exact session"), QStringLiteral("supervisor-preflight"), inspect);
    for (QPushButton* b : {inspectFleet, preview, preflight}) inspect->layout()->addWidget(b);
    // Set once and left alone by refresh(), because the target does not change during the view's
    // life. Unlike the action buttons, these two stay enabled while the store is working.
    preview->setEnabled(target().has_value());
    preflight->setEnabled(target().has_value());

    // Persistent watches.
    m_watches = new SupervisorWatchesSection(watches, target(), clock, form);
    column->addWidget(m_watches);

    // Message this exact session.
    QGroupBox* message = supervisorSection(QStringLiteral("Message this exact session"), column, form);
    m_message = new QPlainTextEdit(message);
    m_message->setObjectName(QStringLiteral("supervisor-message"));
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setMinimumHeight(92);
    message->layout()->addWidget(m_message);
    message->layout()->addWidget(supervisorButton(QStringLiteral("Send message"), QStringLiteral("supervisor-send"), message));
    message->layout()->addWidget(supervisorText(QStringLiteral("The approval binds this message to the machine, CLI, and session shown above."), message, true));

    // Continue in another CLI.
    QGroupBox* handoff = supervisorSection(QStringLiteral("Continue in another CLI"), column, form);
    const QStringList choices = handoffChoices();
    // The session's own CLI is not among the choices, so a default equal to it would select
    // something the picker does not list. If the default is the session's CLI and the choices are
    // A and B, the target becomes A. With no choices it becomes claude, and refresh() keeps the
    // handoff button disabled.
    if (m_initialTarget && m_handoffTarget == m_initialTarget->cli.rawValue)
        m_handoffTarget = choices.isEmpty() ? CLIKind::claude().rawValue : choices.first();
    FilterablePickerRow<QString>::Options pick;
    pick.title = QStringLiteral("Target CLI");
    pick.selection = {[this]() -> std::optional<QString> { return m_handoffTarget; },
                      [this](const std::optional<QString>& v) {
                          // A cleared selection is ignored, so m_handoffTarget keeps a CLI key for
                          // the handoff request.
                          if (v) m_handoffTarget = *v;
                      }};
    for (const QString& key : choices) {
        FilterableOption<QString> option;
        option.id = key;
        option.title = CLIKind(key).displayName();
        option.searchID = key;
        pick.options.append(option);
    }
    pick.placeholder = QStringLiteral("Choose\u2026");
    pick.prompt = QStringLiteral("Filter CLIs");
    pick.emptyMessage = QStringLiteral("No matches");
    pick.style = FilterablePickerRowStyle::form;
    auto* picker = new FilterablePickerRow<QString>(std::move(pick), handoff);
    picker->setObjectName(QStringLiteral("supervisor-handoff-target"));
    picker->setAccessibleName(QStringLiteral("Target CLI"));
    m_handoffPicker = picker;
    handoff->layout()->addWidget(picker);
    handoff->layout()->addWidget(supervisorButton(QStringLiteral("Review handoff"), QStringLiteral("supervisor-handoff"), handoff));
    handoff->layout()->addWidget(supervisorText(QStringLiteral("Handoff opens a separate continuation and leaves the selected session intact."), handoff, true));

    // End this exact session.
    QGroupBox* end = supervisorSection(QStringLiteral("End this exact session"), column, form);
    QPushButton* kill = supervisorButton(QStringLiteral("Review end-session request"), QStringLiteral("supervisor-kill"), end);
    kill->setProperty("destructive", true);
    end->layout()->addWidget(kill);
    end->layout()->addWidget(supervisorText(QStringLiteral("Ending a session stops only its live runtime; resumable history remains available."), end, true));

    // Error and result.
    m_error = supervisorText(QString(), form);
    m_error->setObjectName(QStringLiteral("supervisor-error"));
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, SystemColors::red.resolve(m_error));
    m_error->setPalette(red);
    column->addWidget(m_error);
    // Created without a title, because refresh() takes the title from each presentation and hides
    // the box while there is none.
    m_result = supervisorSection(QString(), column, form);
    m_result->setObjectName(QStringLiteral("supervisor-result"));
    m_resultMessage = supervisorText(QString(), m_result);
    m_resultMessage->setObjectName(QStringLiteral("supervisor-result-message"));
    m_result->layout()->addWidget(m_resultMessage);
    m_resultCards = new QFormLayout();
    static_cast<QVBoxLayout*>(m_result->layout())->addLayout(m_resultCards);
    m_resultTail = supervisorText(QString(), m_result);
    m_resultTail->setObjectName(QStringLiteral("supervisor-result-tail"));
    QFont monoCaption = m_resultTail->font();
    monoCaption.setFamily(QStringLiteral("monospace"));
    monoCaption.setPixelSize(11);
    m_resultTail->setFont(monoCaption);
    m_resultTail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->layout()->addWidget(m_resultTail);
    m_copy = supervisorButton(QStringLiteral("Copy details"), QStringLiteral("supervisor-copy"), m_result);
    m_result->layout()->addWidget(m_copy);
    column->addStretch(1);

    // The click handlers below capture this bare pointer, but they use it inside a body that run()
    // starts after checking m_supervisor, so a click after the store is gone does nothing.
    FleetSupervisorStore* s = &supervisor;
    connect(refreshButton, &QPushButton::clicked, this, [this, s] {
        run(QStringLiteral("supervisor tools"), [s](CancellationToken t) { return s->loadTools(t); });
    });
    connect(m_clear, &SupervisorClearFinishedControl::clearRequested, this, [this, s] {
        run(QStringLiteral("clear finished approvals"), [s](CancellationToken t) { return s->clearFinishedApprovals(t); });
    });
    connect(inspectFleet, &QPushButton::clicked, this, [this, s] {
        run(QStringLiteral("fleet inspection"), [s](CancellationToken t) { return s->inspect(std::nullopt, t); });
    });
    connect(preview, &QPushButton::clicked, this, [this, s] {
        if (const auto session = target()) run(QStringLiteral("supervisor preview"), [s, session](CancellationToken t) { return s->tail(*session, t); });
    });
    connect(preflight, &QPushButton::clicked, this, [this, s] {
        if (const auto session = target())
            run(QStringLiteral("supervisor preflight"), [s, session](CancellationToken t) { return s->preflight(*session, std::nullopt, t); });
    });
    // Found by name, since these buttons were added to their sections without a local variable.
    // The lookup searches nested children, so the group boxes in between do not matter.
    connect(button(QStringLiteral("supervisor-send")), &QPushButton::clicked, this, [this] {
        requestApproval(QStringLiteral("send"), supervisorBlankNil(m_message->toPlainText()));
    });
    connect(button(QStringLiteral("supervisor-handoff")), &QPushButton::clicked, this, [this] {
        requestApproval(QStringLiteral("handoff"), m_handoffTarget);
    });
    connect(kill, &QPushButton::clicked, this, [this] { requestApproval(QStringLiteral("kill"), std::nullopt); });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // Both pointers are checked at the click: the store may have been deleted since, and the
        // clipboard is optional.
        if (!m_supervisor || !m_clipboard) return;
        m_clipboard->setText(m_supervisor->debugPayload());
        m_copiedDetails = true;
        // Copying changes nothing in the store, so no changed signal would follow; the new button
        // label needs this direct call.
        refresh();
    });
    // Send depends on whether the message is blank, so each edit has to re-evaluate the buttons.
    connect(m_message, &QPlainTextEdit::textChanged, this, &MacFleetSupervisorView::refresh);
    connect(&supervisor, &FleetSupervisorStore::changed, this, &MacFleetSupervisorView::refresh);
    refresh();
}

// Starts body as a task with the store as owner, not the view, so the work is not tied to the
// sheet being open. body receives the cancellation token and returns the store's task, which is
// awaited here. Nothing starts once the store is gone.
template <class Body> void MacFleetSupervisorView::run(const QString& what, Body body)
{
    FleetSupervisorStore* s = m_supervisor.data();
    if (!s) return;
    OwnedTask::start(s, what, [body](CancellationToken token) -> QCoro::Task<void> {
        auto task = body(token);
        co_await std::move(task);
    });
}

// Builds the store's session type from the initial target on each call. An empty result means the
// sheet was opened without a session, and callers must check it before dereferencing.
std::optional<SupervisorSession> MacFleetSupervisorView::target() const
{
    if (!m_initialTarget) return std::nullopt;
    return SupervisorSession{m_initialTarget->machine, m_initialTarget->cli, m_initialTarget->sessionID};
}

// Lists the handoff targets without the session's own CLI, since a handoff continues elsewhere.
// With targets A, B and C and a session in B, it gives A and C; with no session it gives the three
// unchanged.
QStringList MacFleetSupervisorView::handoffChoices() const
{
    QStringList out;
    for (const CLIKind& kind : CLIKind::handoffTargets())
        if (!m_initialTarget || kind != m_initialTarget->cli) out.append(kind.rawValue);
    return out;
}

QPushButton* MacFleetSupervisorView::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

// Reads the cards from the layout instead of a separate list, so there is no second record to keep
// in step. Layout items that are not approval cards are skipped.
QList<SupervisorApprovalCardView*> MacFleetSupervisorView::cardViews() const
{
    QList<SupervisorApprovalCardView*> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto* v = qobject_cast<SupervisorApprovalCardView*>(m_cards->itemAt(i)->widget())) out.append(v);
    return out;
}

// Asks for approval and does not carry out the action. What detail means depends on the tool: the
// trimmed message for send, the CLI key for handoff and nothing for kill. Without a target or a
// store no request is made.
void MacFleetSupervisorView::requestApproval(const QString& tool, std::optional<QString> detail)
{
    const std::optional<SupervisorSession> session = target();
    FleetSupervisorStore* s = m_supervisor.data();
    if (!session || !s) return;
    run(QStringLiteral("supervisor approval request"),
        [s, tool, session, detail](CancellationToken t) { return s->requestApproval(tool, *session, detail, t); });
}

// Brings the view in line with the store. It runs on each store change and each message edit, so
// it updates existing approval cards in place instead of rebuilding them.
void MacFleetSupervisorView::refresh()
{
    FleetSupervisorStore* s = m_supervisor.data();
    if (!s) return;
    const std::optional<QString> notice = s->approvalResult();
    m_approvalResult->setText(notice.value_or(QString()));
    m_approvalResult->setVisible(notice.has_value());
    m_clear->setInputs(s->finishedApprovalCount(), s->isWorking());

    const QList<SupervisorApprovalCard> pending = s->pendingApprovals();
    // Cards are matched by approval id. With A and B on screen and B and C pending, B is taken
    // from this map and moved to index 0, C is built and put at index 1, and A is left over for
    // removal below.
    QHash<QString, SupervisorApprovalCardView*> existing;
    for (SupervisorApprovalCardView* v : cardViews()) existing.insert(v->approval().id, v);
    int index = 0;
    for (const SupervisorApprovalCard& card : pending) {
        const bool working = s->workingApprovalIDs().contains(card.id);
        // An error belongs to one approval and is shown on its card; without one the status is
        // empty, which replaces a message from an earlier attempt.
        const std::optional<QString> status =
            s->approvalErrors().contains(card.id) ? std::optional<QString>(s->approvalErrors().value(card.id)) : std::nullopt;
        SupervisorApprovalCardView* view = existing.take(card.id);
        if (view) {
            view->setInputs(card, working, status);
            // Taken out of the layout so it can be inserted again at its new position;
            // removeWidget() neither deletes the card nor changes its parent.
            m_cards->removeWidget(view);
        } else {
            view = new SupervisorApprovalCardView(card, working, status, m_cards->parentWidget());
            const QString id = card.id;
            // Connected once, when the card is created. Connecting reused cards too would run an
            // approval several times for one click.
            connect(view, &SupervisorApprovalCardView::approveRequested, this, [this, view] {
                FleetSupervisorStore* store = m_supervisor.data();
                // Read from the view at the click and not captured at creation, because
                // setInputs() may have given the card newer data since.
                const SupervisorApprovalCard c = view->approval();
                run(QStringLiteral("approve and run"), [store, c](CancellationToken t) { return store->approveAndExecute(c, t); });
            });
            connect(view, &SupervisorApprovalCardView::denyRequested, this, [this, view] {
                FleetSupervisorStore* store = m_supervisor.data();
                const SupervisorApprovalCard c = view->approval();
                run(QStringLiteral("deny approval"), [store, c](CancellationToken t) { return store->deny(c, denyReason, t); });
            });
        }
        m_cards->insertWidget(index++, view);
    }
    for (SupervisorApprovalCardView* gone : std::as_const(existing)) {
        // Hidden at once, but deleted later: refresh() may be running inside a signal sent by this
        // very card.
        gone->hide();
        gone->deleteLater();
    }
    m_noCards->setVisible(pending.isEmpty());

    const bool hasTarget = target().has_value();
    // The three actions need a target and an idle store. Send also needs a message that is not
    // blank, and handoff at least one other CLI.
    button(QStringLiteral("supervisor-send"))->setEnabled(hasTarget && supervisorBlankNil(m_message->toPlainText()) && !s->isWorking());
    button(QStringLiteral("supervisor-handoff"))->setEnabled(hasTarget && !handoffChoices().isEmpty() && !s->isWorking());
    button(QStringLiteral("supervisor-kill"))->setEnabled(hasTarget && !s->isWorking());

    m_error->setText(s->error().value_or(QString()));
    m_error->setVisible(s->error().has_value());
    const std::optional<SupervisorPresentation>& p = s->presentation();
    m_result->setVisible(p.has_value());
    // Without a presentation the box is already hidden, so its old contents are left as they are.
    if (p) {
        m_result->setTitle(p->title);
        m_resultMessage->setText(p->message);
        while (m_resultCards->rowCount() > 0) m_resultCards->removeRow(0);
        // removeRow() above also deletes the widgets of each row, so rebuilding the rows on each
        // refresh does not pile up labels.
        for (const SupervisorPresentation::Card& card : p->cards) {
            auto* value = supervisorText(card.detail, m_result);
            value->setObjectName(QStringLiteral("supervisor-result-card"));
            m_resultCards->addRow(supervisorText(card.title, m_result), value);
        }
        m_resultTail->setVisible(p->tail.has_value());
        // An absent tail and an empty one differ: absent hides the label, while empty means
        // activity was read but held no text, and shows the fallback sentence.
        m_resultTail->setText(p->tail ? (p->tail->isEmpty() ? QStringLiteral("No readable activity yet.") : *p->tail) : QString());
    }
    m_copy->setText(m_copiedDetails ? QStringLiteral("Details copied") : QStringLiteral("Copy details"));
    // The accessible name was fixed when the button was created, so it has to follow the label for
    // screen readers to announce the copied state.
    m_copy->setAccessibleName(m_copy->text());
    m_copy->setEnabled(!s->debugPayload().isEmpty());
}

} // namespace tolvane
