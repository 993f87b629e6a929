/*
 * Turns a pending reply in the push centre into a sheet with a reply form. The pending value is
 * taken and cleared before the sheet is built, and the form's signals then close the sheet as
 * accepted or rejected. m_sheet follows the sheet now shown and becomes null when Qt deletes it.
 */
#include "TolvaneMac/notifications/NotificationReplyController.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/notifications/NotificationReplyDialog.h"
#include "TolvaneMac/window/MacMainWindowMarker.h"
#include "TolvaneMac/window/PushCenter.h"
#include "TolvaneMac/window/WindowHost.h"

namespace tolvane {

NotificationReplyController::NotificationReplyController(PushCenter& push, PushReplySender& sender, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_push(push)
    , m_sender(sender)
    , m_host(host)
{
    connect(&m_push, &PushCenter::pendingReplyChanged, this, &NotificationReplyController::replyPending);
    // Picks up a reply that was set before the connection above existed and so raised no signal
    // here.
    replyPending();
}

NotificationReplyDialog* NotificationReplyController::dialog() const
{
    return m_sheet ? qobject_cast<NotificationReplyDialog*>(m_sheet->frame()) : nullptr;
}

void NotificationReplyController::replyPending()
{
    if (!m_push.pendingReply()) return;
    const PushReplyTarget target = *m_push.pendingReply();
    // The target is copied first, since this clears it. Should clearing raise pendingReplyChanged,
    // the nested call returns at the check above.
    m_push.setPendingReply(std::nullopt);
    QWidget* main = MacMainWindowMarker::main();
    if (main) {
        main->showNormal();
        main->raise();
        main->activateWindow();
    }
    // One reply at a time: a newer Reply replaces the dialog of an older one.
    if (m_sheet) m_sheet->reject();
    auto* frame = new NotificationReplyDialog(target, m_sender);
    // Without a main window the sheet falls back to the host's alert parent.
    auto* sheet = new SheetWindow(frame, main ? main : m_host.alertParent());
    sheet->setObjectName(QStringLiteral("notification-reply-sheet"));
    sheet->setAccessibleName(QStringLiteral("Reply"));
    // Closing deletes the sheet, which empties the QPointer and makes dialog() return null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(frame, &NotificationReplyDialog::sent, sheet, &QDialog::accept);
    connect(frame, &NotificationReplyDialog::cancelled, sheet, &QDialog::reject);
    m_sheet = sheet;
    sheet->present();
}

} // namespace tolvane
