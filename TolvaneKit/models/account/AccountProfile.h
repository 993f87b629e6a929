#pragma once
// The signed-in owner's profile as the home server keeps it, and the body of
// every answer of "/api/home/account-profile" ({ok, profile, changed,
// machineRevision}). Decoding is strict: "ok", "profile" and the profile's
// "account", "displayName" and "revision" have no default.

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct AccountProfile {
    QString account;
    QString displayName;
    std::optional<QString> appearance;
    std::optional<QString> avatarDataURL;
    std::optional<QString> sendWhileWorking;
    /// "collapsed", "expanded" or "hidden"; anything else reads as collapsed.
    std::optional<QString> helperMessages;
    qint64 revision = 0;

    /// `sendWhileWorking` is exactly "queue".
    bool queuesWhileWorking() const { return sendWhileWorking == QStringLiteral("queue"); }
    /// The first characters of the display name's first two words (words
    /// split on whitespace, ".", "-" and "_"), upper-cased; empty without a word.
    QString initials() const;
    /// The bytes of a "data:image/png;base64," address whose rest is strict
    /// padded Base64; none for any other address or broken Base64.
    std::optional<QByteArray> avatarData() const;

    static AccountProfile fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;

    bool operator==(const AccountProfile&) const = default;
};

/// The answer of every read, held read and update of the profile route.
struct AccountProfileResponse {
    bool ok = false;
    AccountProfile profile;
    /// What changed on the server; only "machines" is acted on.
    std::optional<QString> changed;
    /// The revision of the owner's machine names and icons.
    std::optional<qint64> machineRevision;

    static AccountProfileResponse fromJson(const QJsonValue& value, const QString& path = {});

    bool operator==(const AccountProfileResponse&) const = default;
};

namespace account_profile {

/// The initials rule on any display name.
QString initialsOf(const QString& displayName);
/// The avatar rule on any address.
std::optional<QByteArray> pngDataOf(const QString& dataURL);
/// "data:image/png;base64,"
inline constexpr QLatin1StringView kPngDataPrefix{"data:image/png;base64,"};

} // namespace account_profile

} // namespace tolvane
