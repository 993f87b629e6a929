#pragma once
// The settings pages shared with the service's web app: the app shows the
// web app's own page for them instead of drawing one. Each destination has
// its id (also its raw value), the texts and symbol the Settings window
// presents it with and the page's web path; `url` forms the page's address
// on the server's https origin ("embedded=1&nativeChrome=1", nothing of the
// base's path, query or fragment kept), and `sameOrigin` says whether a URL
// a page navigates to stays on that origin (https only, hosts in any case,
// a missing port counting as 443, no user name or password). Pure.
//
// The ids do not follow the titles: "connections" is the CLIs page and
// "cli-mcps" is "Tolvane MCP".

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct SharedSettingsDestination {
    enum class Case { tolvaneMCP, connections, passwordManager, instructions };

    Case value = Case::tolvaneMCP;

    static SharedSettingsDestination tolvaneMCP() { return {Case::tolvaneMCP}; }
    static SharedSettingsDestination connections() { return {Case::connections}; }
    static SharedSettingsDestination passwordManager() { return {Case::passwordManager}; }
    static SharedSettingsDestination instructions() { return {Case::instructions}; }

    /// Every destination, in the order the window lists them.
    static QList<SharedSettingsDestination> allCases();
    /// The destination whose raw value is exactly `rawValue`.
    static std::optional<SharedSettingsDestination> fromRawValue(const QString& rawValue);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    QString detail() const;
    QString symbolName() const;
    QString webPath() const;

    /// The page on `baseURL`'s origin; none unless the base is https with a
    /// host and without user name or password. (QUrl keeps a scheme in
    /// lower case, so a base written "HTTPS://" counts as https.)
    std::optional<QUrl> url(const QUrl& baseURL) const;
    /// Whether `url` is on `origin`'s https origin.
    static bool sameOrigin(const QUrl& url, const QUrl& origin);

    friend bool operator==(const SharedSettingsDestination&, const SharedSettingsDestination&) = default;
};

inline size_t qHash(const SharedSettingsDestination& destination, size_t seed = 0)
{
    return qHash(destination.rawValue(), seed);
}

} // namespace tolvane
