/*
 * Keeps at most one alert on screen for the tab state's notice. Each change signal runs the same
 * step: it drops the alert that is up, then reads the notice afresh and opens a new alert if there
 * is one.
 */
#include "TolvaneMac/sessionactions/SessionNoticeController.h"

#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/window/WindowHost.h"
#include "TolvaneMac/window/WindowSheets.h"

#include <QtWidgets/QMessageBox>

namespace tolvane {

SessionNoticeController::SessionNoticeController(WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    connect(&host.tabs(), &MainWindowTabState::sessionNoticeChanged, this, &SessionNoticeController::show);
}

void SessionNoticeController::show()
{
    if (m_box) {
        // Cut off before it closes, the old alert can't run its finished handler for a notice that
        // is being replaced.
        m_box->disconnect(this);
        m_box->close();
    }
    MainWindowTabState* tabs = &m_host.tabs();
    const std::optional<MacSessionNotice> notice = tabs->sessionNotice();
    if (!notice) return;
    // A notice that names no title of its own reads as a failed session action.
    const QString title = notice->title.trimmed().isEmpty() ? defaultTitle() : notice->title;
    QMessageBox* box = WindowSheets::alert(m_host.alertParent(), QStringLiteral("session-notice"), title, notice->message);
    WindowSheets::addButton(box, QStringLiteral("OK"), QMessageBox::RejectRole, QStringLiteral("notice-ok"));
    const QUuid id = notice->id;
    connect(box, &QDialog::finished, this, [tabs, id] {
        // The ids are compared so that closing this alert leaves a newer notice in place.
        if (tabs->sessionNotice() && tabs->sessionNotice()->id == id) tabs->clearNotice();
    });
    m_box = box;
    box->open();
}

} // namespace tolvane
