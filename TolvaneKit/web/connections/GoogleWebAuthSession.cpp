#include "TolvaneKit/web/connections/GoogleWebAuthSession.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/web/connections/GoogleSignInSheet.h"

#include <QtWidgets/QApplication>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace tolvane {

GoogleWebAuthSession::GoogleWebAuthSession(QObject* parent)
    : QObject(parent)
{
}

GoogleWebAuthSession::~GoogleWebAuthSession()
{
    if (GoogleWebAuth::shared() == this) GoogleWebAuth::provide(nullptr);
    cancel();
}

GoogleWebAuthSession& GoogleWebAuthSession::shared()
{
    static GoogleWebAuthSession* session = [] {
        auto* made = new GoogleWebAuthSession(QCoreApplication::instance());
        GoogleWebAuth::provide(made);
        return made;
    }();
    return *session;
}

void GoogleWebAuthSession::cancel()
{
    if (m_window) finish(GoogleCallbackResult::failure(QStringLiteral("cancelled")));
}

void GoogleWebAuthSession::finish(GoogleCallbackResult result)
{
    if (m_finishing || !m_window) return;
    m_finishing = true;
    const quint64 number = m_windowNumber;
    SheetWindow* window = m_window;
    m_window = nullptr;
    m_sheet = nullptr;
    window->hide();
    window->deleteLater();
    m_finishing = false;
    Q_EMIT ended(number, result);
}

QCoro::Task<GoogleCallbackResult> GoogleWebAuthSession::authenticate(QUrl authURL, QString callbackScheme)
{
    cancel(); // one window at a time: the older caller gets "cancelled"
    if (!GoogleWebAuth::isAllowedSignInURL(authURL)) co_return GoogleWebAuth::unavailable();

    QWidget* parent = m_parentWindow ? m_parentWindow.data() : QApplication::activeWindow();
    auto* sheet = new GoogleSignInSheet(authURL, callbackScheme);
    auto* window = new SheetWindow(sheet, parent);
    window->setObjectName(QStringLiteral("google-sign-in-window"));
    window->setWindowTitle(QStringLiteral("Sign in with Google"));
    const quint64 number = ++m_windowNumber;
    m_window = window;
    m_sheet = sheet;

    QPointer<GoogleWebAuthSession> self(this);
    connect(sheet, &GoogleSignInSheet::returned, this, [this, number](const QUrl& link) {
        if (number != m_windowNumber) return;
        const std::optional<GoogleCallbackResult> parsed = GoogleCallbackResult::parse(link);
        finish(parsed ? *parsed : GoogleCallbackResult::failure(QStringLiteral("callback_invalid")));
    });
    connect(sheet, &GoogleSignInSheet::cancelRequested, this, [this, number] {
        if (number == m_windowNumber) cancel();
    });
    // Closed by the window manager (or Escape on the dialog): cancelled as well.
    connect(window, &QDialog::finished, this, [this, number] {
        if (number == m_windowNumber) cancel();
    });
    window->present();
    Q_EMIT opened();

    // Wait for this window's end; the session outlives its windows.
    std::optional<GoogleCallbackResult> outcome;
    while (!outcome) {
        auto next = qCoro(this, &GoogleWebAuthSession::ended);
        const auto [which, what] = co_await std::move(next);
        if (!self) co_return GoogleCallbackResult::failure(QStringLiteral("cancelled"));
        if (which == number) outcome = what;
    }
    co_return *outcome;
}

} // namespace tolvane
