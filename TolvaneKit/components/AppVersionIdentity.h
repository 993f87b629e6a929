#pragma once
// The one place that reads the application's version and build number and
// formats them. Without application bundles the values come from an
// information dictionary that the program registers at start-up from its
// build ("CFBundleShortVersionString", "CFBundleVersion"); a missing value, or
// one that is not text, reads "?".

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace tolvane {

struct AppVersionIdentity {
    QString version;
    QString build;

    AppVersionIdentity(QString version, QString build);
    /// Reads "CFBundleShortVersionString" and "CFBundleVersion"; each must be text.
    explicit AppVersionIdentity(const QVariantMap& infoDictionary);

    /// The identity of the running application (read anew on every call).
    static AppVersionIdentity current();
    /// Registers the running application's information dictionary (once, at start-up).
    static void setMainInfoDictionary(const QVariantMap& infoDictionary);
    /// The registered dictionary, or one holding the application version when none is registered.
    static QVariantMap mainInfoDictionary();

    /// "1.4.2 (318)"
    QString display() const;
    /// "Tolvane 1.4.2 (build 318)"
    QString settingsBottomLine() const;
    /// "Mac 1.4.2 (318)" for the platform "Mac"
    QString railLine(const QString& platform) const;

    /// The main window's title: "Tolvane Desktop · " followed by `display()` of `current()`.
    static QString mainWindowTitle();

    bool operator==(const AppVersionIdentity&) const = default;
};

} // namespace tolvane
