#pragma once
// The stable id of this installation, sent with every sign-in. Kept in the
// keychain; where no keychain answers it lives in the settings instead, since
// it is not a secret and must stay the same across runs.

#include <QtCore/QString>

namespace tolvane {

class KeychainStore;

namespace DeviceIdentity {

inline constexpr const char* header = "X-Tolvane-Device";
inline constexpr const char* label = "Mac app";
inline constexpr const char* account = "device_id";
/// The settings key used where the keychain is only a stand-in.
inline constexpr const char* settingsKey = "device_id";

/// The stored id when valid; otherwise a new one, stored and returned.
QString id(const KeychainStore& store);
/// 16 to 64 characters, each a letter, a digit or "-".
bool isValid(const QString& id);
/// A random UUID without dashes, lower case: 32 hexadecimal characters.
QString makeId();

} // namespace DeviceIdentity
} // namespace tolvane
