#include "TolvaneKit/platform/URLOpener.h"
#include "TolvaneKit/web/connections/GoogleWebAuthRunner.h"

namespace tolvane {

bool GoogleBrowserSignInRunner::start(QUrl authURL, QString callbackScheme, quint64 generation, Deliver deliver)
{
    (void)callbackScheme;
    (void)generation;
    (void)deliver;
    // Only a secure address leaves for the browser; the return link arrives later from outside.
    if (!m_opener || authURL.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) return false;
    return m_opener->open(authURL);
}

} // namespace tolvane
