#pragma once
// The Google sign-in window of this process: one window at a time, a sheet
// over the owner's window holding the sign-in page (`GoogleSignInSheet`).
// `authenticate` refuses an address that is neither https nor plain http on a
// loopback host without opening anything; a newer call ends the older window,
// whose caller gets the "cancelled" failure; Cancel, Escape or closing the
// window end it the same way; the return link ends it with the result the
// link carries. The link's query (it may carry a code or an e-mail) is never
// logged. Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/web/connections/GoogleSignInSheet.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

class QWidget;

namespace tolvane {

class GoogleWebAuthSession : public QObject, public GoogleWebAuth {
    Q_OBJECT
public:
    explicit GoogleWebAuthSession(QObject* parent = nullptr);
    ~GoogleWebAuthSession() override;

    /// The process's session, made on first use and provided as `GoogleWebAuth::shared()`.
    static GoogleWebAuthSession& shared();

    /// The window sheets open over (none: the active window, else a window of their own).
    void setParentWindow(QWidget* window) { m_parentWindow = window; }

    QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString callbackScheme) override;

    /// The open window, if any.
    SheetWindow* window() const { return m_window; }
    GoogleSignInSheet* sheet() const { return m_sheet; }
    /// Ends the open window with the "cancelled" failure.
    void cancel();

Q_SIGNALS:
    /// A window opened (its sheet is `sheet()`).
    void opened();
    /// The open window ended with this result.
    void ended(quint64 window, const tolvane::GoogleCallbackResult& result);

private:
    void finish(GoogleCallbackResult result);

    QPointer<QWidget> m_parentWindow;
    QPointer<SheetWindow> m_window;
    QPointer<GoogleSignInSheet> m_sheet;
    quint64 m_windowNumber = 0;
    bool m_finishing = false;
};

} // namespace tolvane
