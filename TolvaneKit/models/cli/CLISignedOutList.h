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

    /// A "signedOut" that is missing or null gives an empty list; one that is
    /// not a list, or holds an entry that does not decode, fails the answer
    /// (a broken answer must not read as "nobody is signed out").
    static CLISignedOutList fromJson(const QJsonValue& value, const QString& path = {});

    friend bool operator==(const CLISignedOutList&, const CLISignedOutList&) = default;
};

} // namespace tolvane
