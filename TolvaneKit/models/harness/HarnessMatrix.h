#pragma once
// The home server's machines x CLIs matrix ("/api/home/harnesses"): the
// fleet's machines, the CLIs of the catalogue, and one cell per machine and
// CLI (installed, version, whether the server can install it, the sign-in
// state, whether the server is still checking it).
//
// Decoded strictly: a required key that is missing or null, or any value of
// the wrong JSON type, fails the record and with it the whole matrix (one bad
// cell or machine fails everything). Unknown keys are ignored; null reads as
// absent. Never encoded.

#include "TolvaneKit/models/HarnessProfile.h"
#include "TolvaneKit/models/harness/HarnessMachine.h"

#include <QtCore/QList>

namespace tolvane {

struct HarnessMatrix {
    struct Auth {
        /// "signed_in", "signed_out", "sign_in_rejected" or any other word.
        std::optional<QString> state;
        std::optional<QString> detail;

        static Auth fromJson(const QJsonValue& value, const QString& path = {});
        template <class Node> static Auth readNode(Node& node);
        friend bool operator==(const Auth&, const Auth&) = default;
    };

    struct Cell {
        QString machine;
        QString cli;
        std::optional<bool> installed;
        std::optional<QString> version;
        /// Absent counts as false.
        std::optional<bool> canInstall;
        std::optional<QString> reason;
        std::optional<Auth> auth;
        /// Absent counts as false.
        std::optional<bool> checking;

        bool isChecking() const { return checking.value_or(false); }
        static Cell fromJson(const QJsonValue& value, const QString& path = {});
        template <class Node> static Cell readNode(Node& node);
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    struct Refresh {
        /// Absent counts as false.
        std::optional<bool> running;

        static Refresh fromJson(const QJsonValue& value, const QString& path = {});
        template <class Node> static Refresh readNode(Node& node);
        friend bool operator==(const Refresh&, const Refresh&) = default;
    };

    QList<HarnessMachine> machines;
    QList<HarnessProfile> harnesses;
    QList<Cell> cells;
    /// The server's own notation, not interpreted here.
    std::optional<QString> refreshedAt;
    std::optional<Refresh> refresh;

    static HarnessMatrix fromJson(const QJsonValue& value, const QString& path = {});
    /// Decodes an answer body straight from its bytes; throws JsonError.
    static HarnessMatrix fromBytes(const QByteArray& bytes);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static HarnessMatrix readNode(Node& node);

    /// A refresh is running on the server, or a cell is still being checked.
    bool isRefreshing() const;
    /// The CLIs with a cell on `machine` whose `canInstall` is true, once
    /// each, in `harnesses` order.
    QList<HarnessProfile> installable(const QString& machine) const;
    /// A CLI the owner defined ("custom" source) only installs on machines
    /// other than the home server.
    static bool installsOnly(const HarnessProfile& profile, const QString& machine);
    /// "Installs only — sign-in check, sessions and launch run on the server for now."
    static const QString& installsOnlyNote();

    friend bool operator==(const HarnessMatrix&, const HarnessMatrix&) = default;
};

} // namespace tolvane
