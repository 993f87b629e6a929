/*
 * Runs the page of machine cards and owns the state they share: the draft, the open editor, the
 * open confirmations and the status message. Store signals, appearance changes and the page's
 * actions lead to `render()`, which matches the cards to the current machine keys and refreshes
 * each one. Draft edits are only recorded, without a render. Loading and saving run as coroutines
 * tied to `m_lifetime`, and after each wait they check that the page is still there before
 * touching it.
 */
#include "TolvaneKit/views/machines/MachineDisplaySettingsView.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/machines/MachineDisplayStatus.h"
#include "TolvaneKit/stores/machines/MachineCLIScanStore.h"
#include "TolvaneKit/stores/machines/MachineConnectionRepair.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/machines/MachineDisplayCard.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// The repair object is built from `m_context` because `context` has been moved from. This relies
// on `m_context` being declared before `m_repair` in the class, since members are initialised in
// declaration order.
MachineDisplaySettingsView::MachineDisplaySettingsView(MachineDisplayStore* store, MachineRegistryStore* registry,
                                                       MachineControlContext context, bool embedded, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_registry(registry)
    , m_context(std::move(context))
    , m_embedded(embedded)
    , m_draft(MachineDisplayStore::defaults())
    , m_repair(new MachineConnectionRepair(m_context.client, registry, m_context.errors, this))
{
    setObjectName(QStringLiteral("machine-display-page"));
    setAccessibleName(QStringLiteral("Machine icons & names"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(embedded ? 0 : 20, embedded ? 0 : 18, embedded ? 0 : 20, embedded ? 0 : 18);
    outer->setSpacing(12);
    if (!embedded) {
        auto* title = new QLabel(QStringLiteral("Machine icons & names"), this);
        title->setObjectName(QStringLiteral("machine-display-title"));
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.25);
        title->setFont(font);
        outer->addWidget(title);
    }
    // Made without a parent; the outer layout or the scroll area below takes ownership of it.
    auto* content = new QWidget;
    m_cardsColumn = new QVBoxLayout(content);
    m_cardsColumn->setContentsMargins(0, 0, 0, 0);
    m_cardsColumn->setSpacing(16);
    m_storeError = new QLabel(content);
    m_storeError->setObjectName(QStringLiteral("machine-display-error"));
    m_storeError->setTextFormat(Qt::PlainText);
    m_storeError->setWordWrap(true);
    m_cardsColumn->addWidget(m_storeError);
    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("machine-display-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_cardsColumn->addWidget(m_status);
    // `render()` inserts the cards from index 0, so both labels and this stretch stay behind them,
    // and the stretch takes up the spare height.
    m_cardsColumn->addStretch(1);
    if (embedded) {
        outer->addWidget(content);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("machine-display-scroll"));
        // Makes the content follow the viewport's width, so that the cards and wrapped labels
        // adapt to it.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(content);
        outer->addWidget(scroll, 1);
    }

    // Connected only now that the labels and the column exist, because `render()` uses them all.
    // The render at the end shows what is already known before the first load.
    connect(m_registry, &MachineRegistryStore::changed, this, &MachineDisplaySettingsView::render);
    connect(m_store, &MachineDisplayStore::changed, this, &MachineDisplaySettingsView::render);
    connect(m_repair, &MachineConnectionRepair::changed, this, &MachineDisplaySettingsView::render);
    Appearance::follow(this, [this] { render(); });
    render();
}

MachineDisplaySettingsView::~MachineDisplaySettingsView()
{
    m_lifetime.cancel();
}

void MachineDisplaySettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void MachineDisplaySettingsView::load()
{
    QPointer<MachineDisplaySettingsView> self(this);
    OwnedTask::start(this, QStringLiteral("machine display page load"), [self](CancellationToken token) -> QCoro::Task<void> {
        // Made by the first load and kept for later ones. Until then `scanStore()` is null, so the
        // cards are refreshed as soon as it exists.
        if (!self->m_scanStore) {
            self->m_scanStore = new MachineCLIScanStore(self->m_context.client, self);
            self->render();
        }
        QCoro::Task<void> rows = self->m_registry->refresh(token);
        co_await std::move(rows);
        // Both tests matter: while the destructor runs, the pointer is still set but the token is
        // already cancelled. The token comes first for that reason, and the same check follows
        // each wait.
        if (token.isCancelled() || !self) co_return;
        QCoro::Task<void> names = self->m_store->refresh(token);
        co_await std::move(names);
        if (token.isCancelled() || !self) co_return;
        // Taken only after the names have been refreshed, so the draft starts from current values.
        // The render comes before the connection check, so names and icons do not wait for it.
        self->m_draft = self->m_store->machines();
        self->render();
        QCoro::Task<void> check = self->m_repair->refresh();
        co_await std::move(check);
        if (token.isCancelled() || !self) co_return;
        // Reached only when all three steps have run; a cancelled load neither sets the flag nor
        // emits `loaded()`. The flag stays set through later loads.
        self->m_loaded = true;
        Q_EMIT self->loaded();
    }, m_lifetime);
}

std::optional<MachineRow> MachineDisplaySettingsView::row(const QString& machine) const
{
    return MachineRegistrySnapshot::row(MachineID(machine));
}

QString MachineDisplaySettingsView::machineStatus(const QString& machine) const
{
    return MachineDisplayStatus::status(row(machine), m_repair->reason(machine));
}

std::optional<QString> MachineDisplaySettingsView::machineStatusNote(const QString& machine) const
{
    // No entry becomes `nullopt`, which keeps "no failed repair" apart from a recorded reason. The
    // iterator is compared with the end from a second call, which is valid only while
    // `repairFailureReasons()` gives the same container both times.
    const auto failure = m_repair->repairFailureReasons().constFind(machine);
    return MachineDisplayStatus::note(row(machine), m_repair->reason(machine),
                                      failure == m_repair->repairFailureReasons().constEnd()
                                          ? std::nullopt
                                          : std::optional<QString>(*failure));
}

bool MachineDisplaySettingsView::hasOpenConfirmation(const QString& machine) const
{
    // The colon belongs to the prefix: without it, an entry "lab2:x" would also count as a
    // confirmation of the machine "lab".
    const QString prefix = machine + QLatin1Char(':');
    for (const QString& entry : m_openConfirmations)
        if (entry.startsWith(prefix)) return true;
    return false;
}

// A machine missing from the draft falls back to its default name, whereas `draftIcon()` falls
// back to the store's icon.
QString MachineDisplaySettingsView::draftName(const QString& machine) const
{
    const auto it = m_draft.constFind(machine);
    return it != m_draft.constEnd() ? it->name : MachineDisplayStore::defaultName(machine);
}

void MachineDisplaySettingsView::setDraftName(const QString& machine, const QString& name)
{
    // The insert replaces the whole entry, so the icon is carried over from the draft, or from the
    // store when there is no entry yet. The iterator is read before `insert` changes the map.
    // `setDraftIcon()` does the same with the name.
    const auto it = m_draft.constFind(machine);
    m_draft.insert(machine, MachineDisplay{name, it != m_draft.constEnd() ? it->icon : m_store->icon(machine)});
}

QString MachineDisplaySettingsView::draftIcon(const QString& machine) const
{
    const auto it = m_draft.constFind(machine);
    return it != m_draft.constEnd() ? it->icon : m_store->icon(machine);
}

void MachineDisplaySettingsView::setDraftIcon(const QString& machine, const QString& icon)
{
    const auto it = m_draft.constFind(machine);
    m_draft.insert(machine, MachineDisplay{it != m_draft.constEnd() ? it->name : MachineDisplayStore::defaultName(machine), icon});
}

void MachineDisplaySettingsView::toggleEditor(const QString& machine)
{
    // Reset on opening and on closing alike, so moving from one machine's editor to another's
    // drops the unsaved edits of the first. As `m_editing` holds a single key, opening one editor
    // closes the other.
    m_draft = m_store->machines();
    if (m_editing == machine) m_editing.reset();
    else m_editing = machine;
    render();
}

void MachineDisplaySettingsView::cancelEditing()
{
    m_draft = m_store->machines();
    m_editing.reset();
    render();
}

void MachineDisplaySettingsView::setStatusMessage(std::optional<QString> message)
{
    m_statusMessage = std::move(message);
    render();
}

void MachineDisplaySettingsView::saveMachineDisplay()
{
    // A second save while one is running is ignored. The flag is set before the render, so the
    // cards can already see `saving()`.
    if (m_saving) return;
    m_saving = true;
    render();
    QPointer<MachineDisplaySettingsView> self(this);
    // The task works on its own copy, so edits made while it waits do not alter what is saved. The
    // copy is the whole draft, not just the machine being edited.
    const QMap<QString, MachineDisplay> draft = m_draft;
    OwnedTask::start(this, QStringLiteral("machine display save"), [self, draft](CancellationToken token) -> QCoro::Task<void> {
        QCoro::Task<std::optional<QString>> saving = self->m_store->save(draft);
        const std::optional<QString> failure = co_await std::move(saving);
        if (token.isCancelled() || !self) co_return;
        // An empty result means success and closes the editor. After a failure the editor and the
        // draft stay as they are, so the owner can try again.
        if (!failure) {
            self->m_editing.reset();
            self->m_statusMessage = savedMessage();
        } else {
            self->m_statusMessage = self->m_store->error().value_or(QStringLiteral("Machine display could not be saved."));
        }
        // Cleared after success and failure alike, or the guard at the top would block later
        // saves. The early return above skips it, which does no harm as the page is then going
        // away.
        self->m_saving = false;
        self->render();
    }, m_lifetime);
}

void MachineDisplaySettingsView::updateConfirmation(const QString& machine, const QString& control, bool isOpen)
{
    // Keyed by machine and control, so one machine can have several confirmations open, and
    // reporting the same state twice changes nothing.
    const QString entry = machine + QLatin1Char(':') + control;
    if (isOpen) m_openConfirmations.insert(entry);
    else m_openConfirmations.remove(entry);
    render();
}

// Leaves the names and the draft alone, so an open editor keeps its text. It has no token, so the
// pointer alone tells whether the page outlived the first wait; nothing is touched after the
// second.
QCoro::Task<void> MachineDisplaySettingsView::reloadAndCheck()
{
    QPointer<MachineDisplaySettingsView> self(this);
    QCoro::Task<void> rows = m_registry->refresh();
    co_await std::move(rows);
    if (!self) co_return;
    QCoro::Task<void> check = self->m_repair->refresh();
    co_await std::move(check);
}

void MachineDisplaySettingsView::render()
{
    const QStringList keys = MachineDisplayStore::machineKeys();
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (keys.contains(it.key())) {
            ++it;
            continue;
        }
        // Deletion waits for the event loop, because a render can be started from a control inside
        // this very card. Hiding it takes it off the page at once.
        it.value()->deleteLater();
        it.value()->hide();
        it = m_cards.erase(it);
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        MachineDisplayCard* card = m_cards.value(keys.at(i));
        if (!card) {
            card = new MachineDisplayCard(keys.at(i), this, m_cardsColumn->parentWidget());
            m_cards.insert(keys.at(i), card);
        }
        // Inserting a card that is already in the layout moves it. If the order goes from a, b to
        // b, a, then b is found at 1 and moved to 0, which leaves a at 1 with nothing to do. A
        // removed card still holding a slot is pushed back in the same way.
        if (m_cardsColumn->indexOf(card) != int(i)) m_cardsColumn->insertWidget(int(i), card);
        card->refresh();
    }
    // Colours are resolved on each render, which is how a change of appearance reaches these
    // labels.
    const QColor danger = RedesignPalette::danger.resolve(this);
    m_storeError->setVisible(m_store->error().has_value());
    m_storeError->setText(m_store->error().value_or(QString()));
    m_storeError->setStyleSheet(QStringLiteral("color: %1;").arg(danger.name()));
    m_status->setVisible(m_statusMessage.has_value());
    m_status->setText(m_statusMessage.value_or(QString()));
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::muted.resolve(this).name()));
}

} // namespace tolvane
