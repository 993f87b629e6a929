#pragma once
// Opening links outside the application. Only "http", "https" and "mailto"
// links leave the app; every other scheme ("file:" included) is refused here,
// before any implementation sees it. The app's own "tolvane:" links are routed
// inside the app by their callers and are refused here as well.

#include <QtCore/QUrl>

namespace tolvane {

class URLOpener {
public:
    virtual ~URLOpener() = default;

    /// Opens `url` outside the app when its scheme may leave it; false when
    /// refused or when the desktop could not open it.
    bool open(const QUrl& url)
    {
        if (!mayOpenOutside(url)) return false;
        return openOutside(url);
    }
    /// "http", "https" or "mailto" (any case), with something after the scheme.
    static bool mayOpenOutside(const QUrl& url)
    {
        if (!url.isValid() || url.isRelative()) return false;
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
        return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    }

protected:
    /// Hands an allowed link to the desktop.
    virtual bool openOutside(const QUrl& url) = 0;
};

} // namespace tolvane
