/*
 * Shows one machine of the settings page and brings its pieces in line with the page on each
 * `refresh`. The constructor builds the lasting parts, the header and the note; the reconnect
 * piece, controls, message row, editor and scan section are made when first needed and dropped
 * when their condition ends. Pieces that still apply are kept between refreshes, so an open
 * confirmation or a half-typed name survives. State that must outlive a piece, such as drafts and
 * open confirmations, is handed to the page, and button presses go to the page, the repair object
 * or the piece's own task.
 */
#include "TolvaneKit/views/machines/MachineDisplayCard.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/MachineDisplayIcon.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/machines/MachineDisplayStatus.h"
#include "TolvaneKit/stores/machines/MachineConnectionRepair.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneKit/views/machines/MachineCLIScanSection.h"
#include "TolvaneKit/views/machines/MachineDisconnectControl.h"
#include "TolvaneKit/views/machines/MachineDisplayEditSection.h"
#include "TolvaneKit/views/machines/MachineDisplaySettingsView.h"
#include "TolvaneKit/views/machines/MachineOfflineReconnect.h"
#include "TolvaneKit/views/machines/MachineRemovalControl.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {

namespace {

QColor machineCardTone(const QString& status, const QWidget* widget)
{
    switch (MachineDisplayStatus::tone(status)) {
    case MachineDisplayStatus::Tone::good: return RedesignPalette::statusLive.resolve(widget);
    // This tone is the same in each appearance, while the other two are resolved for the widget.
    case MachineDisplayStatus::Tone::warning: return QColor(0xE0, 0x8A, 0x1E);
    case MachineDisplayStatus::Tone::plain: break;
    }
    return RedesignPalette::muted.resolve(widget);
}

// Takes the pointer by reference so that the member becomes null at once, which is what the
// refresh methods test before making a piece again. Null is accepted, so a refresh can drop a
// piece that was never made. Pointers to the piece's children are not reset here; the caller does
// that.
template <class W> void dropPiece(W*& widget)
{
    if (!widget) return;
    // Deleted later: a button of the piece may be the one whose press led here.
    widget->hide();
    widget->setObjectName(QString()); // out of the way of look-ups by name until it goes
    widget->deleteLater();
    widget = nullptr;
}

} // namespace

// Leaves the name, icon and status empty: `refresh` must run before the card has anything to show.
// The page pointer is kept and used by later presses and refreshes, so the page must outlive the
// card's use.
MachineDisplayCard::MachineDisplayCard(QString machine, MachineDisplaySettingsView* page, QWidget* parent)
    : QWidget(parent), m_machine(std::move(machine)), m_page(page)
{
    setObjectName(QStringLiteral("machine-card-") + m_machine);
    setAttribute(Qt::WA_StyledBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(9);
    m_icon = new MachineDisplayIcon(QString(), 22, this);
    header->addWidget(m_icon);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("machine-name-") + m_machine);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    QFont headline = m_name->font();
    headline.setWeight(QFont::DemiBold);
    m_name->setFont(headline);
    header->addWidget(m_name, 1);
    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("machine-edit-") + m_machine);
    m_edit->setFixedSize(36, 36);
    // Only the page knows which machine is being edited; the card learns of it at its next
    // refresh.
    connect(m_edit, &QPushButton::clicked, this, [this] { m_page->toggleEditor(m_machine); });
    header->addWidget(m_edit);
    m_pill = new QLabel(this);
    m_pill->setObjectName(QStringLiteral("machine-status-") + m_machine);
    m_pill->setTextFormat(Qt::PlainText);
    header->addWidget(m_pill);
    header->addSpacing(4);
    m_column->addLayout(header);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("machine-note-") + m_machine);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    // The header is item 0 of the column and the note is item 1. The positions used in the refresh
    // methods count on this.
    m_column->addWidget(m_note);
}

// The order of the steps matters: the reconnect piece is settled before the controls, whose place
// depends on it, and the editor before the scan section. Calling it again with nothing changed
// makes no new pieces.
void MachineDisplayCard::refresh()
{
    MachineDisplayStore* store = m_page->store();
    const std::optional<MachineRow> row = m_page->row(m_machine);
    const QString name = store->name(m_machine);
    const QString status = m_page->machineStatus(m_machine);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 14px; }")
                      .arg(objectName(), ConsolePalette::panelRaised.resolve(this).name()));
    m_icon->setIdentifier(store->icon(m_machine));
    m_name->setText(name);
    m_edit->setAccessibleName(QStringLiteral("Edit name and icon for ") + name);
    m_edit->setToolTip(m_edit->accessibleName());
    const double dpr = devicePixelRatioF();
    QImage pencil = SymbolIcon::symbolImage(QStringLiteral("pencil"), int(16 * dpr), ConsolePalette::text.resolve(this));
    pencil.setDevicePixelRatio(dpr);
    m_edit->setIcon(QIcon(QPixmap::fromImage(pencil)));
    const QColor tone = machineCardTone(status, this);
    // The pill's background is its text colour at an alpha of 0.16, so a change of tone moves both
    // together.
    QColor wash = tone;
    wash.setAlphaF(0.16);
    m_pill->setText(status);
    m_pill->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,%5); border-radius: 10px; padding: 5px 10px;")
                              .arg(tone.name())
                              .arg(wash.red())
                              .arg(wash.green())
                              .arg(wash.blue())
                              .arg(wash.alphaF()));
    const std::optional<QString> note = m_page->machineStatusNote(m_machine);
    m_note->setVisible(note.has_value());
    m_note->setText(note.value_or(QString()));
    m_note->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::muted.resolve(this).name()));

    // Reconnect of an active machine the server cannot reach.
    const bool reconnectable = row && status == QLatin1String("Offline") && row->state == QLatin1String("active") && !row->local;
    // A machine without a row is not reconnectable, nor is one that is offline but in a state
    // other than "active". An existing piece is kept, so its progress is not lost at a refresh.
    if (reconnectable && !m_reconnect) {
        QPointer<MachineDisplaySettingsView> page(m_page);
        m_reconnect = new MachineOfflineReconnect(m_page->context(), m_machine, name, row->offlineReason,
                                                  [page]() -> QCoro::Task<void> {
                                                      // The page can close before the reconnect piece
                                                      // calls back; the guarded pointer then turns the
                                                      // reload into nothing.
                                                      if (!page) co_return;
                                                      QCoro::Task<void> reload = page->reloadAndCheck();
                                                      co_await std::move(reload);
                                                  },
                                                  this);
        // Position 2 is directly below the header and the note.
        m_column->insertWidget(2, m_reconnect);
    } else if (!reconnectable && m_reconnect && !m_reconnect->checking()) {
        // Reached only when no check is running. A machine that comes back during a check keeps
        // the piece until a later refresh finds the check over.
        dropPiece(m_reconnect);
    }

    // A missing row does not take the controls away: key "studio" without a row still has them,
    // while key "server" or a row marked local has none.
    const bool hasControls = m_machine != QLatin1String("server") && !(row && row->local);
    refreshControls(hasControls);
    refreshEditor();

    const bool scans = hasControls && m_page->scanStore();
    if (scans && !m_scan) {
        m_scan = new MachineCLIScanSection(m_machine, name, m_page->scanStore(), this);
        // The scan section goes last. If the editor is already open it lands below it, and an
        // editor opened later is inserted above it, so the order is the same either way.
        m_column->addWidget(m_scan);
    } else if (!scans) {
        dropPiece(m_scan);
    }
}

void MachineDisplayCard::refreshControls(bool hasControls)
{
    if (!hasControls) {
        dropPiece(m_controls);
        // These three are children of `m_controls` and go with it, so their pointers must not stay
        // set. The message row is a separate widget but is made and dropped together with the
        // controls.
        m_disconnect = nullptr;
        m_removal = nullptr;
        m_fix = nullptr;
        dropPiece(m_messageRow);
        return;
    }
    // The repair object is read on each pass below, so the page must have one whenever a machine
    // has controls; only the scan store may be null.
    MachineConnectionRepair* repair = m_page->repair();
    const QString name = m_page->store()->name(m_machine);
    // The controls speak the machine's name (and are confirmed by typing it):
    // a new name makes them again, unless one of them is in use.
    if (m_controls && name != m_controlsName && !m_page->hasOpenConfirmation(m_machine) && !m_disconnect->busy() &&
        !m_removal->busy()) {
        dropPiece(m_controls);
        dropPiece(m_messageRow);
        m_disconnect = nullptr;
        m_removal = nullptr;
        m_fix = nullptr;
    }
    if (!m_controls) {
        // Remembers the name these controls were made with. If a rename arrives while one is in
        // use, the old value stays here and the next refresh with both idle still sees the
        // difference.
        m_controlsName = name;
        const std::optional<MachineRow> row = m_page->row(m_machine);
        m_controls = new QWidget(this);
        m_controlsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_controls);
        m_controlsLayout->setContentsMargins(0, 0, 0, 0);
        m_controlsLayout->setSpacing(8);
        m_fix = new QPushButton(m_controls);
        m_fix->setObjectName(QStringLiteral("machine-fix-connection-") + m_machine);
        const QString key = m_machine;
        QPointer<MachineConnectionRepair> target(repair);
        // The repair object owns the task and the press captures a guarded pointer and a copy of
        // the key, so the repair does not depend on this card staying alive.
        connect(m_fix, &QPushButton::clicked, this, [target, key] {
            if (target) OwnedTask::start(target, QStringLiteral("machine repair"), [target, key](CancellationToken) {
                return target->fixConnection(key);
            });
        });
        m_controlsLayout->addWidget(m_fix, 0, Qt::AlignLeft | Qt::AlignTop);
        QPointer<MachineDisplaySettingsView> page(m_page);
        // A machine without a row starts as connected. After this the control follows the changes
        // it has made itself.
        m_disconnect = new MachineDisconnectControl(m_page->context(), m_machine, name, row && row->isDisconnected(),
                                                    [page]() -> QCoro::Task<void> {
                                                        if (!page) co_return;
                                                        QCoro::Task<void> reload = page->reloadAndCheck();
                                                        co_await std::move(reload);
                                                    },
                                                    m_controls);
        // The two controls report to the page under separate names, so that closing one can be
        // told from closing the other.
        connect(m_disconnect, &MachineConfirmControl::confirmationChanged, this, [this](bool open) {
            m_page->updateConfirmation(m_machine, QStringLiteral("disconnect"), open);
        });
        m_controlsLayout->addWidget(m_disconnect, 0, Qt::AlignLeft | Qt::AlignTop);
        m_removal = new MachineRemovalControl(m_page->context(), m_machine, name,
                                              [page](QString sentence) -> QCoro::Task<void> {
                                                  if (!page) co_return;
                                                  // The sentence is given to the page and not to the
                                                  // card, as the refresh that follows may take this
                                                  // card away with its machine.
                                                  page->setStatusMessage(sentence);
                                                  QCoro::Task<void> reload = page->registry()->refresh();
                                                  co_await std::move(reload);
                                              },
                                              m_controls);
        connect(m_removal, &MachineConfirmControl::confirmationChanged, this, [this](bool open) {
            m_page->updateConfirmation(m_machine, QStringLiteral("remove"), open);
        });
        m_controlsLayout->addWidget(m_removal, 0, Qt::AlignLeft | Qt::AlignTop);
        m_controlsLayout->addStretch(1);
        // With the note at 1, the controls go to position 2, or to 3 when the reconnect piece
        // stands between them.
        m_column->insertWidget(m_column->indexOf(m_note) + (m_reconnect ? 2 : 1), m_controls);

        m_messageRow = new QWidget(this);
        auto* messageLayout = new QHBoxLayout(m_messageRow);
        messageLayout->setContentsMargins(0, 0, 0, 0);
        messageLayout->setSpacing(8);
        m_message = new QLabel(m_messageRow);
        m_message->setObjectName(QStringLiteral("machine-connection-message-") + m_machine);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setWordWrap(true);
        messageLayout->addWidget(m_message, 1);
        m_retry = new QPushButton(QStringLiteral("Try again"), m_messageRow);
        m_retry->setObjectName(QStringLiteral("machine-fix-retry-") + m_machine);
        m_retry->setFlat(true);
        // Goes through the first button so that both start the same repair. `click` does nothing
        // on a disabled button, so a retry cannot start a second repair while one is shown as
        // running.
        connect(m_retry, &QPushButton::clicked, m_fix, &QPushButton::click);
        messageLayout->addWidget(m_retry);
        m_column->insertWidget(m_column->indexOf(m_controls) + 1, m_messageRow);
    }
    // An open confirmation stacks the controls, since its panel needs more width than a place in
    // the row leaves it.
    const bool column = m_page->hasOpenConfirmation(m_machine);
    m_controlsLayout->setDirection(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const bool fixing = repair->fixingMachines().contains(m_machine);
    m_fix->setVisible(repair->machinesNeedingFix().contains(m_machine));
    m_fix->setText(fixing ? QStringLiteral("Fixing…") : QStringLiteral("Fix connection"));
    m_fix->setAccessibleName(m_fix->text());
    m_fix->setEnabled(!fixing);
    const auto message = repair->connectionMessages().constFind(m_machine);
    const bool hasMessage = message != repair->connectionMessages().constEnd();
    m_messageRow->setVisible(hasMessage);
    if (hasMessage) {
        m_message->setText(*message);
        // The colour depends on the wording: a message that begins with "Could not", case
        // included, is shown as a failure and the rest as plain notes.
        const bool failed = message->startsWith(QLatin1String("Could not"));
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(
            (failed ? RedesignPalette::danger : RedesignPalette::muted).resolve(this).name()));
    }
    // A retry is offered only for a recorded failure, and it goes away while the next attempt
    // runs.
    m_retry->setVisible(repair->repairFailureReasons().contains(m_machine) && !fixing);
}

void MachineDisplayCard::refreshEditor()
{
    const bool editing = m_page->editingMachine() == m_machine;
    if (!editing) {
        // The save and cancel buttons and the edit section are children of this box. The page
        // keeps the draft, so dropping the box loses none of it.
        dropPiece(m_editorBox);
        m_editor = nullptr;
        return;
    }
    // An open editor is kept as it is; building it again at each refresh would take the focus from
    // the field being typed in.
    if (!m_editorBox) {
        m_editorBox = new QWidget(this);
        auto* box = new QVBoxLayout(m_editorBox);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(10);
        MachineDisplaySettingsView* page = m_page;
        const QString key = m_machine;
        // The section gets a getter and a setter for the name and another pair for the icon, so
        // each edit goes straight to the page's draft. The closures use the page directly, without
        // a guard, and so rely on it outliving the editor.
        m_editor = new MachineDisplayEditSection(
            m_machine, {[page, key] { return page->draftName(key); }, [page, key](const QString& v) { page->setDraftName(key, v); }},
            {[page, key] { return page->draftIcon(key); }, [page, key](const QString& v) { page->setDraftIcon(key, v); }},
            m_editorBox);
        box->addWidget(m_editor);
        auto* buttons = new QHBoxLayout;
        m_save = new QPushButton(QStringLiteral("Save"), m_editorBox);
        m_save->setObjectName(QStringLiteral("machine-display-save-") + m_machine);
        m_save->setDefault(true);
        // No machine is passed: the page saves or cancels the one it holds as being edited, which
        // is this card's while the box exists.
        connect(m_save, &QPushButton::clicked, this, [page] { page->saveMachineDisplay(); });
        m_cancel = new QPushButton(QStringLiteral("Cancel"), m_editorBox);
        m_cancel->setObjectName(QStringLiteral("machine-display-cancel-") + m_machine);
        connect(m_cancel, &QPushButton::clicked, this, [page] { page->cancelEditing(); });
        buttons->addWidget(m_save);
        buttons->addWidget(m_cancel);
        buttons->addStretch(1);
        box->addLayout(buttons);
        // Takes the scan section's place and pushes it down; without one the editor goes to the
        // end.
        const int at = m_scan ? m_column->indexOf(m_scan) : m_column->count();
        m_column->insertWidget(at, m_editorBox);
    }
    // Both are disabled during a save, so the draft is neither sent twice nor cancelled halfway.
    // The next refresh after the save enables them again if the editor is still open.
    m_save->setEnabled(!m_page->saving());
    m_cancel->setEnabled(!m_page->saving());
}

} // namespace tolvane
