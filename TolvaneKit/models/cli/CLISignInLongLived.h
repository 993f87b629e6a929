#pragma once
// The long-lived sign-in offer of a CLI, and whether one is saved.

#include "TolvaneKit/models/cli/CLISignInExpiry.h"

#include <QtCore/QJsonValue>

namespace tolvane {

struct CLISignInLongLived {
    std::optional<QString> kind;
    /// The text of the offer's check box.
    QString label = QStringLiteral("Keep me signed in");
    std::optional<qint64> days;
    std::optional<QString> hint;
    bool saved = false;
    std::optional<QString> expiresAt;

    /// Lenient: fails only when the value is not an object; every member that
    /// is missing, null or of the wrong type takes its default.
    static CLISignInLongLived fromJson(const QJsonValue& value, const QString& path = {});
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static CLISignInLongLived readNode(Node& node);

    /// Whole days until `expiresAt` (see CLISignInExpiry::daysLeft).
    std::optional<qint64> daysLeft(const QDateTime& now) const;
    /// "" when nothing is saved; "Long-lived sign-in saved" without a usable
    /// expiry; else "Long-lived sign-in saved · expires in N day(s)".
    QString savedLine(const QDateTime& now) const;

    friend bool operator==(const CLISignInLongLived&, const CLISignInLongLived&) = default;
};

} // namespace tolvane
