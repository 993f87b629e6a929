#pragma once
// The outcome of a Google web sign-in, read from the application's return
// link ("tolvane://connections/google/done?ok=1&email=…"), and the one table
// that turns Google sign-in codes, server texts and HTTP statuses into one
// owner sentence that says what to do next. Pure functions.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct GoogleCallbackResult {
    bool ok = false;
    std::optional<QString> email;
    /// The failure's code, trimmed.
    std::optional<QString> reason;
    /// The owner's sentence of a failure.
    std::optional<QString> message;

    bool operator==(const GoogleCallbackResult&) const = default;

    /// The result a return link carries; none when `url` is no sign-in return
    /// link (scheme "tolvane", host "connections" with a path under
    /// "/google", or host "google" with a path under "/done").
    static std::optional<GoogleCallbackResult> parse(const QUrl& url);
    /// A failure with `reason` and its sentence.
    static GoogleCallbackResult failure(const QString& reason);
    /// The owner's sentence for an error code or text and the HTTP status of
    /// the failed request.
    static QString plainMessage(const std::optional<QString>& text, std::optional<int> status);
    /// The useful part of an error text that may hold a JSON error object:
    /// its first non-empty "error" (text or {"message"}), "message", "detail"
    /// or "reason"; else the trimmed text when it holds no object.
    static QString extractErrorDetail(const std::optional<QString>& text);

    /// Where the owner removes an app's access to the Google account.
    static constexpr const char* accountPermissionsAddress = "https://myaccount.google.com/permissions";
};

} // namespace tolvane
