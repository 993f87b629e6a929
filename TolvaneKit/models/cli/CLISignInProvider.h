#pragma once
// One provider a CLI can sign in with.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace tolvane {

struct CLISignInProvider {
    QString id;
    QString label;

    /// Strict: "id" and "label" required text.
    static CLISignInProvider fromJson(const QJsonValue& value, const QString& path);

    friend bool operator==(const CLISignInProvider&, const CLISignInProvider&) = default;
};

size_t qHash(const CLISignInProvider& provider, size_t seed = 0);

} // namespace tolvane
