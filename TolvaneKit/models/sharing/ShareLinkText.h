#pragma once
// The texts a share link shows: its public address on the service's web app
// (origin + "/s/" + the token as one escaped path segment) and its one-line
// state ("Revoked", "Expired", "Active · never expires", "Active · expires "
// + a short numeric local date, or the expiry text as received when it does
// not read as an internet date-time of the expected form).

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane::ShareLinkText {

enum class ExpiryForm {
    /// Date, time, zone and fractional seconds all required.
    withFraction,
    /// Date, time and zone; fractional seconds refused.
    withoutFraction,
};

/// `origin` (scheme, host, port) + "/s/" + `token` percent-escaped so that
/// only letters, digits and "-", ".", "_", "~" stay as they are.
QString address(const QUrl& origin, const QString& token);

/// The instant of `text` when it is an internet date-time of `form`.
std::optional<QDateTime> parseExpiry(const QString& text, ExpiryForm form);

/// The state line (see above); the date in the current locale's short format.
QString statusLabel(const QString& status, const std::optional<QString>& expiresAt, ExpiryForm form);

} // namespace tolvane::ShareLinkText
