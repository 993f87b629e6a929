/*
 * Opens the cards, menus, dialogs and sheets that belong to one row of the rail, which is named by
 * its key. The card, the context menu and the archive question start from performerFor, which
 * looks the row up in the organizer and returns nothing for an unknown key; the sheets look the
 * row up themselves. decorate points the performer's callbacks back at this object, so choosing an
 * entry in a card or menu can open the next window from here. The open windows are held in
 * QPointers, because they can be deleted without this object being told.
 */
#include "TolvaneMac/sidebar/FleetSidebarRowActions.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"
#include "TolvaneKit/stores/tags/SessionTagsStore.h"
#include "TolvaneKit/views/rudez/SessionRudezSheet.h"
#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/views/sessionrows/SessionTagCleanupControl.h"
#include "TolvaneKit/views/sharing/ShareLinkSheet.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sessionactions/MacSessionActionContextMenu.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/MacOrganizedSessionRow.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

FleetSidebarRowActions::FleetSidebarRowActions(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_session(std::make_unique<URLSession>())
{
    // Made in the body because it needs both `m_parts` and the session to be in place.
    m_tags = new SessionTagsStore(m_parts.makeClient(), m_session.get(), this);
}

// The card and the dialogs are not children of this object, so they are released here. The
// pointers read as null for those that have already gone.
FleetSidebarRowActions::~FleetSidebarRowActions()
{
    if (m_card) m_card->deleteLater();
    if (m_sheet) m_sheet->deleteLater();
    if (m_archive) m_archive->deleteLater();
}

std::optional<MacSessionActionPerformer> FleetSidebarRowActions::performerFor(const QString& key)
{
    MacSessionOrganizer& organizer = m_parts.list->organizer();
    const OrganizedSession* row = organizer.organized(key);
    if (!row) return std::nullopt;
    MacSessionActionPerformer p;
    p.row = *row;
    p.lookup = organizer.projection().lookup;
    p.actions = m_parts.actions();
    // When the model has no item for the key, both move flags keep the performer's defaults.
    const int index = organizer.model().indexOfKey(key);
    if (const MacSessionOrganizerItem* item = organizer.model().item(index)) {
        p.canMoveUp = item->canMoveUp;
        p.canMoveDown = item->canMoveDown;
    }
    decorate(p, key);
    return p;
}

// Also called for the performer of the sidebar's action sheet, which is not built by performerFor.
// The callbacks keep the key, not the row, so each looks the row up again when it runs and does
// nothing if it has left the list by then.
void FleetSidebarRowActions::decorate(MacSessionActionPerformer& p, const QString& key)
{
    MacSessionOrganizer& organizer = m_parts.list->organizer();
    p.continuity = m_parts.continuity;
    QPointer<FleetSidebarRowActions> self(this);
    QPointer<MacSessionOrganizer> org(&organizer);
    p.onError = [org, key](const QString& text) {
        if (org) org->setRowStatus(key, text);
    };
    p.onMovePinned = [org, key](int step) {
        if (org) org->movePinned(key, step);
    };
    p.onArchive = [self, key] {
        if (self) self->confirmArchive(key);
    };
    p.onRestartBusy = [self, key] {
        if (self) self->showCard(key);
    };
    p.onShareLink = [self, key] {
        if (self) self->showShareLink(key);
    };
    p.onRudezLink = [self, key] {
        if (self) self->showRudez(key);
    };
    p.onCleanUpWorkers = [self, key] {
        if (self) self->showCleanup(key);
    };
    // Without a context the performer keeps whatever clipboard and `rudez` it came with.
    if (m_parts.context) {
        p.clipboard = m_parts.context->platform().clipboard.get();
        p.rudez = &m_parts.context->rudez();
    }
    p.launchWait = &LaunchWait::shared();
}

void FleetSidebarRowActions::closeCard()
{
    MacSessionActionCard* card = m_card;
    // Cleared before the card is hidden: if hiding runs the card's onClose, the nested call finds
    // no card and returns.
    m_card = nullptr;
    m_cardKey.clear();
    if (!card) return;
    card->hide();
    card->deleteLater();
}

// The performer is built first, so a key that is not listed leaves an open card or menu untouched.
void FleetSidebarRowActions::showCard(const QString& key, bool confirmKill)
{
    const std::optional<MacSessionActionPerformer> performer = performerFor(key);
    if (!performer) return;
    closeCard();
    if (m_menu) m_menu->close();
    QPointer<FleetSidebarRowActions> self(this);
    MacSessionActionCard::Options o;
    o.title = performer->row.session.displayTitle();
    o.performer = *performer;
    o.closesOnChoose = true;
    o.startConfirmingKill = confirmKill;
    o.clock = m_parts.context ? &m_parts.context->clock() : nullptr;
    o.onClose = [self] {
        if (self) self->closeCard();
    };
    auto* card = new MacSessionActionCard(std::move(o), m_parts.host);
    m_card = card;
    m_cardKey = key;
    FleetSidebarList* list = m_parts.list;
    const int row = list->rows().indexOfKey(key);
    QRect anchor = list->visualRect(list->rows().index(row));
    // visualRect() is relative to the viewport and the card is placed on the screen, so the corner
    // is mapped and the size kept. With the viewport at (100, 200) on the screen, a row at (0, 56)
    // gives an anchor at (100, 256).
    anchor = QRect(list->viewport()->mapToGlobal(anchor.topLeft()), anchor.size());
    card->popUp(anchor);
    // A popup closed by a click outside is gone too.
    connect(card, &QObject::destroyed, this, [self, card] {
        if (self && self->m_card == card) self->m_cardKey.clear();
    });
}

void FleetSidebarRowActions::showContextMenu(const QString& key, const QPoint& globalPos)
{
    const std::optional<MacSessionActionPerformer> performer = performerFor(key);
    if (!performer) return;
    if (m_menu) m_menu->close();
    auto* menu = new QMenu(m_parts.host);
    menu->setObjectName(QStringLiteral("rail-row-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<FleetSidebarRowActions> self(this);
    // This callback opens the card with its kill confirmation showing, so the menu itself does not
    // carry out a kill.
    MacSessionActionContextMenu::fill(*menu, *performer, [self, key] {
        if (self) self->showCard(key, true);
    });
    m_menu = menu;
    menu->popup(globalPos);
}

// Closing an earlier question counts as a refusal, as its archive button was not clicked.
void FleetSidebarRowActions::confirmArchive(const QString& key)
{
    const std::optional<MacSessionActionPerformer> performer = performerFor(key);
    if (!performer) return;
    if (m_archive) m_archive->close();
    const FleetSearchSession session = performer->row.session;
    auto* box = new QMessageBox(m_parts.host ? m_parts.host->window() : nullptr);
    box->setObjectName(QStringLiteral("archive-confirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setText(MacOrganizedSessionRow::archiveQuestion(session.displayTitle()));
    QPushButton* archive = box->addButton(MacOrganizedSessionRow::archiveConfirmButton(), QMessageBox::AcceptRole);
    archive->setObjectName(QStringLiteral("archive-confirm"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("archive-cancel"));
    box->setDefaultButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_archive = box;
    // The actions and the session are copied because the box is answered after this method, and
    // its performer, have gone.
    const MacOrganizerActions actions = performer->actions;
    connect(box, &QMessageBox::finished, this, [box, archive, actions, session] {
        if (box->clickedButton() == archive && actions.organize)
            actions.organize(session, SessionOrganizationAction::reviewArchive, std::nullopt);
    });
    box->open();
}

// Keeps to one sheet at a time. The old one is hidden, which emits no finished(), so its deletion
// is asked for here.
void FleetSidebarRowActions::presentSheet(QWidget* frame)
{
    if (m_sheet) {
        m_sheet->hide();
        m_sheet->deleteLater();
    }
    auto* sheet = new SheetWindow(frame, m_parts.host ? m_parts.host->window() : nullptr);
    m_sheet = sheet;
    // However the sheet ends, it deletes itself, and `m_sheet` then turns null without further
    // help.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->present();
}

void FleetSidebarRowActions::showCleanup(const QString& key)
{
    const OrganizedSession* row = m_parts.list->organizer().organized(key);
    if (!row) return;
    const FleetSearchSession& s = row->session;
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("session-cleanup-sheet"));
    frame->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Clean up agents"), frame);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    // A session without worker data is shown as "0 workers"; a total of 3 gives "3 workers".
    const qint64 total = s.workers ? s.workers->total : 0;
    layout->addWidget(new SessionTagCleanupControl(m_tags, SessionTagCleanupTarget::parent(s.tagIdentity()),
                                                   QString::number(total) + QStringLiteral(" workers"),
                                                   QStringLiteral("Clean up"), frame));
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setDefault(true);
    layout->addWidget(done, 0, Qt::AlignRight);
    presentSheet(frame);
    // Read after presentSheet, which is what sets `m_sheet`. With the sheet as context, the
    // connection goes when the sheet does.
    SheetWindow* sheet = m_sheet;
    connect(done, &QPushButton::clicked, sheet, [sheet] { sheet->accept(); });
}

// Needs the context as well as the row; without either, nothing opens.
void FleetSidebarRowActions::showRudez(const QString& key)
{
    const OrganizedSession* row = m_parts.list->organizer().organized(key);
    if (!row || !m_parts.context) return;
    SessionRudezSheet* frame = SessionRudezSheet::forRow(*row, m_parts.makeClient(), m_session.get(), &m_parts.context->rudez());
    frame->setMinimumSize(420, 420);
    presentSheet(frame);
}

void FleetSidebarRowActions::showShareLink(const QString& key)
{
    const OrganizedSession* row = m_parts.list->organizer().organized(key);
    if (!row) return;
    // Unlike showRudez this goes on without a context, and passes a null clipboard.
    Clipboard* clipboard = m_parts.context ? m_parts.context->platform().clipboard.get() : nullptr;
    ShareLinkSheet* frame = ShareLinkSheet::forRow(*row, m_parts.makeClient(), m_session.get(),
                                                   EndpointContract::origins().newApp, clipboard);
    presentSheet(frame);
    SheetWindow* sheet = m_sheet;
    connect(frame, &ShareLinkSheet::closeRequested, sheet, &QDialog::accept);
}

} // namespace tolvane
