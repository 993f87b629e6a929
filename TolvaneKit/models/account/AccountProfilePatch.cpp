/*
 * Applies a profile change in two ways, to a copy of the local profile and as the JSON body to
 * send. A new display name or avatar goes only into the body, so the local copy keeps the old
 * ones.
 */
#include "TolvaneKit/models/account/AccountProfilePatch.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/account/AccountProfile.h"

namespace tolvane {

AccountProfile AccountProfilePatch::appliedLocally(const AccountProfile& profile) const
{
    AccountProfile changed = profile;
    if (appearance) changed.appearance = appearance;
    if (sendWhileWorking) changed.sendWhileWorking = sendWhileWorking;
    if (helperMessages) changed.helperMessages = helperMessages;
    return changed;
}

QByteArray AccountProfilePatch::toJsonBytes() const
{
    json::ObjectWriter w;
    if (displayName) w.set(QStringLiteral("displayName"), *displayName);
    if (appearance) w.set(QStringLiteral("appearance"), *appearance);
    if (sendWhileWorking) w.set(QStringLiteral("sendWhileWorking"), *sendWhileWorking);
    if (helperMessages) w.set(QStringLiteral("helperMessages"), *helperMessages);
    // The flag tells "leave the avatar" from "remove it", which an empty `avatarDataURL` alone
    // cannot; without the flag, even a set address is not written.
    if (changesAvatar) w.set(QStringLiteral("avatarDataURL"), avatarDataURL ? QJsonValue(*avatarDataURL) : QJsonValue());
    return w.toOrderedBytes();
}

} // namespace tolvane
