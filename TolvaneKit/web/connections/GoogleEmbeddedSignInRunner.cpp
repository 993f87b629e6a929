/*
 * Shows one sign-in at a time in a sheet window and reports its end through the stored callback.
 * `start` closes what came before, builds sheet and window, then wires up the three ways out,
 * which all run through `end`. `m_window` is the guard: once it is cleared or replaced, signals of
 * the old window are ignored.
 */
#include "TolvaneKit/web/connections/GoogleEmbeddedSignInRunner.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace tolvane {

GoogleEmbeddedSignInRunner::GoogleEmbeddedSignInRunner(QObject* parent)
    : QObject(parent)
{
}

GoogleEmbeddedSignInRunner::~GoogleEmbeddedSignInRunner()
{
    cancel();
}

void GoogleEmbeddedSignInRunner::cancel()
{
    // Clearing the callback and `m_window` first keeps signals raised while hiding from reporting
    // an end. Deletion waits for the event loop, since the sheet may still be inside its own
    // signal.
    m_deliver = nullptr;
    if (SheetWindow* window = m_window) {
        m_window = nullptr;
        m_sheet = nullptr;
        window->hide();
        window->deleteLater();
    }
}

void GoogleEmbeddedSignInRunner::end(GoogleCallbackResult result)
{
    // Taken before `cancel()`, which clears `m_deliver`; an empty callback means there is nobody
    // to tell.
    Deliver deliver = std::move(m_deliver);
    const quint64 generation = m_generation;
    cancel();
    if (!deliver) return;
    // Always later than the event that ended the window.
    QTimer::singleShot(0, this, [deliver, generation, result] { deliver(generation, result); });
}

bool GoogleEmbeddedSignInRunner::start(QUrl authURL, QString callbackScheme, quint64 generation, Deliver deliver)
{
    cancel();
    QWidget* parent = m_parentWindow ? m_parentWindow.data() : QApplication::activeWindow();
    auto* sheet = new GoogleSignInSheet(authURL, callbackScheme);
    auto* window = new SheetWindow(sheet, parent);
    window->setObjectName(QStringLiteral("google-sign-in-window"));
    window->setWindowTitle(QStringLiteral("Sign in with Google"));
    m_window = window;
    m_sheet = sheet;
    m_generation = generation;
    m_deliver = std::move(deliver);

    connect(sheet, &GoogleSignInSheet::returned, this, [this, window](const QUrl& link) {
        if (m_window != window) return;
        const std::optional<GoogleCallbackResult> parsed = GoogleCallbackResult::parse(link);
        end(parsed ? *parsed : GoogleCallbackResult::failure(QStringLiteral("callback_invalid")));
    });
    connect(sheet, &GoogleSignInSheet::cancelRequested, this, [this, window] {
        if (m_window == window) end(GoogleCallbackResult::failure(QStringLiteral("cancelled")));
    });
    // Closed by the window manager (or Escape on the dialog): cancelled as well.
    connect(window, &QDialog::finished, this, [this, window] {
        if (m_window == window) end(GoogleCallbackResult::failure(QStringLiteral("cancelled")));
    });
    window->present();
    // Sent last, so a listener already finds `window()` and `sheet()` set.
    Q_EMIT opened();
    return true;
}

} // namespace tolvane
