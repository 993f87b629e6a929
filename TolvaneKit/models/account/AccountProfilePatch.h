#pragma once
// A change to the owner's profile: every field left empty keeps that part of
// the profile as it is. The body of a PUT to "/api/home/account-profile"; it
// never carries a revision or an account (the server's answer decides).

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
    /// {"displayName", "appearance", "sendWhileWorking", "helperMessages",
    /// each only when set, then "avatarDataURL" only when `changesAvatar`
    /// (null removes the avatar)}; compact, in that order.
    QByteArray toJsonBytes() const;

    bool operator==(const AccountProfilePatch&) const = default;
};

} // namespace tolvane
