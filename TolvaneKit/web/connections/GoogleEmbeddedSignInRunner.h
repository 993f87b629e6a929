#pragma once
// The embedded sign-in window: a sheet over the owner's window holding the
// sign-in page (`GoogleSignInSheet`). The page's navigation to the return
// link ends it with the result the link carries; Cancel, Escape and closing
// the window end it as "cancelled". Used where the sign-in page accepts an
// embedded view (the stand-in server's demo page). Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/web/connections/GoogleSignInSheet.h"
#include "TolvaneKit/web/connections/GoogleWebAuthRunner.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tolvane {

class GoogleEmbeddedSignInRunner final : public QObject, public GoogleWebAuthRunner {
    Q_OBJECT
public:
    explicit GoogleEmbeddedSignInRunner(QObject* parent = nullptr);
    ~GoogleEmbeddedSignInRunner() override;

    /// The window sheets open over (none: the active window, else a window of their own).
    void setParentWindow(QWidget* window) { m_parentWindow = window; }

    bool start(QUrl authURL, QString callbackScheme, quint64 generation, Deliver deliver) override;
    void cancel() override;
    bool returnsFromOutside() const override { return false; }

    SheetWindow* window() const { return m_window; }
    GoogleSignInSheet* sheet() const { return m_sheet; }

Q_SIGNALS:
    void opened();

private:
    /// Closes the window and hands `result` on (once per window).
    void end(GoogleCallbackResult result);

    QPointer<QWidget> m_parentWindow;
    QPointer<SheetWindow> m_window;
    QPointer<GoogleSignInSheet> m_sheet;
    quint64 m_generation = 0;
    Deliver m_deliver;
};

} // namespace tolvane
