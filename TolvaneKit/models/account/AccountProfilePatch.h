#pragma once
// A change to the owner's profile: every field left empty keeps that part of
// the profile as it is. Sent with the profile's revision as the body of a PUT
// to "/api/home/account-profile".

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct AccountProfile;

struct AccountProfilePatch {
    std::optional<QString> displayName;
    std::optional<QString> appearance;
    std::optional<QString> avatarDataURL;
    bool changesAvatar = false;
    std::optional<QString> sendWhileWorking;
    std::optional<QString> helperMessages;

    /// The local profile with the fields that apply at once (appearance,
    /// send-while-working, helper messages) already changed.
    AccountProfile appliedLocally(const AccountProfile& profile) const;
    /// {"revision", then only the fields that are set; "avatarDataURL" only
    /// when `changesAvatar`}.
    QByteArray toJsonBytes(qint64 revision) const;

    bool operator==(const AccountProfilePatch&) const = default;
};

} // namespace tolvane
