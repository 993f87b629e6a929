/*
 * Finds the process's Google sign-in window and routes returning links to it. Starting a sign-in
 * goes through `window()`, which may load the web module; cancelling, asking whether one is
 * pending and accepting a return look only at the window already provided, so they load nothing.
 */
#include "TolvaneKit/views/connections/GoogleSignIn.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/stores/connections/GoogleWebAuth.h"
#include "TolvaneKit/views/pages/WebViews.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>

namespace tolvane::GoogleSignIn {

GoogleWebAuth* window()
{
    if (GoogleWebAuth* provided = GoogleWebAuth::shared()) return provided;
    // Loads the web module once (and prepares the process for it) unless the
    // views are linked in.
    if (!WebViews::sheetMaker() || !WebViews::moduleLoaded()) return GoogleWebAuth::shared();
    // Resolving the entry loads the library if needed. Destroying a QLibrary does not unload it,
    // so the returned window outlives this local object.
    QLibrary module(QDir(WebViews::moduleFolder()).filePath(QString::fromLatin1(WebViews::moduleFileName)));
    using Entry = GoogleWebAuth* (*)();
    const auto entry = reinterpret_cast<Entry>(module.resolve(moduleEntry));
    if (!entry) {
        qWarning("DROVANIX google sign-in window not in the web module: %s", qPrintable(module.errorString()));
        return nullptr;
    }
    return entry(); // the module stays loaded for the rest of the run
}

namespace {

// Forwards each call to the real window, looked up at that moment. The comparisons with `this`
// stop endless recursion should this object itself be the provided window.
class LazyGoogleSignInWindow final : public GoogleWebAuth {
public:
    QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString callbackScheme) override
    {
        GoogleWebAuth* auth = window();
        if (!auth || auth == this) co_return GoogleWebAuth::unavailable();
        co_return co_await auth->authenticate(std::move(authURL), std::move(callbackScheme));
    }
    bool acceptReturn(const QUrl& link) override
    {
        GoogleWebAuth* auth = GoogleWebAuth::shared();
        return auth && auth != this && auth->acceptReturn(link);
    }
    void cancelPending() override
    {
        GoogleWebAuth* auth = GoogleWebAuth::shared();
        if (auth && auth != this) auth->cancelPending();
    }
    bool isPending() const override
    {
        GoogleWebAuth* auth = GoogleWebAuth::shared();
        return auth && auth != this && auth->isPending();
    }
};

} // namespace

// One static object serves all callers, who must not delete it.
GoogleWebAuth* lazyWindow()
{
    static LazyGoogleSignInWindow lazy;
    return &lazy;
}

// True means the link was a sign-in return and is used up, even if nobody took it; false leaves it
// to the caller.
bool takeReturnLink(const QUrl& link, NotificationHub& hub)
{
    if (!GoogleWebAuth::isForwardedReturn(link)) return false;
    // Only a provided sign-in can wait: none provided, none waits (no module is loaded for this).
    GoogleWebAuth* auth = GoogleWebAuth::shared();
    if (!auth || !auth->acceptReturn(link)) {
        // The query of a sign-in return can carry its code, so it is cut off before logging.
        if (!auth) Log::failure(QStringLiteral("google sign-in return ignored (no sign-in waits, %1)")
                                    .arg(link.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString()));
        return true;
    }
    // Posted only after the waiting sign-in has accepted the link.
    hub.post(QString::fromLatin1(GoogleWebAuth::callbackNotification), QVariant::fromValue(link));
    return true;
}

} // namespace tolvane::GoogleSignIn
