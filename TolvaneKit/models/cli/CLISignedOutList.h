#pragma once
// Answer of "/api/home/cli-sign-in/signed-out": the CLIs signed out anywhere
// in the fleet.

#include "TolvaneKit/models/cli/CLISignInTarget.h"

#include <QtCore/QList>

namespace tolvane {

struct CLISignedOutList {
    struct Entry {
        QString machine;
        QString cli;
        QString label;

        CLISignInTarget target() const { return {machine, cli}; }

        /// Strict: all three keys required text.
        static Entry fromJson(const QJsonValue& value, const QString& path);
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QList<Entry> signedOut;

    /// Fails only when the answer is not an object. A "signedOut" that is
    /// missing, null, not a list or holds any bad entry gives an empty list.
    static CLISignedOutList fromJson(const QJsonValue& value, const QString& path = {});

    friend bool operator==(const CLISignedOutList&, const CLISignedOutList&) = default;
};

} // namespace tolvane
