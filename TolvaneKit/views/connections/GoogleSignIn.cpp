#include "TolvaneKit/views/connections/GoogleSignIn.h"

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
    QLibrary module(QDir(WebViews::moduleFolder()).filePath(QString::fromLatin1(WebViews::moduleFileName)));
    using Entry = GoogleWebAuth* (*)();
    const auto entry = reinterpret_cast<Entry>(module.resolve(moduleEntry));
    if (!entry) {
        qWarning("DROVANIX google sign-in window not in the web module: %s", qPrintable(module.errorString()));
        return nullptr;
    }
    return entry(); // the module stays loaded for the rest of the run
}

} // namespace tolvane::GoogleSignIn
