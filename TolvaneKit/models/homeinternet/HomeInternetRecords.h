#pragma once
// The wire records of the two Tailscale credentials the home server keeps
// ("/api/home/tailscale/keys…"): the status of each (never the value), a
// password-manager search, and the bodies of a save and an import. The
// credentials are write-only: they travel only in `HomeInternetSaveBody`.
// Decoding is strict: a missing "saved", a missing status of a state, or one
// malformed search item fails the whole answer.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct HomeInternetKeyStatus {
    bool saved = false;
    std::optional<QString> endsWith4;
    /// The server's check: true accepted, false rejected, absent not checked.
    std::optional<bool> valid;
    std::optional<qint64> deviceCount;

    static HomeInternetKeyStatus fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const HomeInternetKeyStatus&, const HomeInternetKeyStatus&) = default;
};

struct HomeInternetState {
    HomeInternetKeyStatus authKey;
    HomeInternetKeyStatus apiToken;

    static HomeInternetState fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const HomeInternetState&, const HomeInternetState&) = default;
};

/// The answer of a save or a removal: either status may be missing.
struct HomeInternetReply {
    std::optional<bool> ok;
    std::optional<HomeInternetKeyStatus> authKey;
    std::optional<HomeInternetKeyStatus> apiToken;

    /// Both statuses, when the answer carries both.
    std::optional<HomeInternetState> state() const;
    static HomeInternetReply fromJson(const QJsonValue& value, const QString& path = {});
};

struct VaultKeyItem {
    QString name;
    QStringList fields;
    bool hasNotes = false;

    static VaultKeyItem fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const VaultKeyItem&, const VaultKeyItem&) = default;
};

/// {"items": [...]}, "items" required.
struct VaultKeySearch {
    QList<VaultKeyItem> items;
    static VaultKeySearch fromJson(const QJsonValue& value, const QString& path = {});
};

/// {"authKey"?, "apiToken"?}: each only when present and not empty.
struct HomeInternetSaveBody {
    std::optional<QString> authKey;
    std::optional<QString> apiToken;
    /// No key to send.
    bool isEmpty() const;
    QByteArray toJsonBytes() const;
};

/// {"itemName", "authKeyField"?, "apiTokenField"?}.
struct HomeInternetImportBody {
    QString itemName;
    std::optional<QString> authKeyField;
    std::optional<QString> apiTokenField;
    QByteArray toJsonBytes() const;
};

} // namespace tolvane
