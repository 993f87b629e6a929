// The owner sentences of failed Drive listings and attaches: each reduces a
// raw failure to one detail and ends with the step to take next.

#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane {

namespace {

// Stands in for a detail that is empty or only a code such as "invalid_grant", so the owner still
// gets a whole sentence with a step to take.
const QString kDriveSignInSentence =
    QStringLiteral("Your Google Drive sign-in expired or was disconnected. Tap Connect Google to sign in again.");

/// {"error", "message", "detail"}, each a text or absent; any other member type fails the whole envelope.
std::optional<QString> driveEnvelopeDetail(const QString& jsonPart)
{
    // The parse is strict: a stray character inside the slice, or a top level that is not an
    // object, yields no detail.
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(jsonPart.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    QStringList values;
    // The array order is the priority. Absent and null members become empty texts and are passed
    // over: {"error": "", "message": "Quota used up"} gives "Quota used up".
    for (const char* key : {"error", "message", "detail"}) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            values.append(QString());
            continue;
        }
        // A nested body such as {"error": {"code": 403}} ends here, even when its "message" is a
        // good text.
        if (!v.isString()) return std::nullopt;
        values.append(v.toString().trimmed());
    }
    for (const QString& v : values)
        if (!v.isEmpty()) return v;
    return std::nullopt;
}

// Tells a sentence from a code by its characters: "Access was denied" passes, while
// "backend_error", "forbidden" and an empty text do not.
bool driveDetailReadable(const QString& detail)
{
    return detail.contains(QLatin1Char(' ')) && !detail.contains(QLatin1Char('_'));
}

// Prepares a detail for an appended step: "Access denied" and "Access denied." both come out with
// one full stop.
QString driveWithStop(const QString& detail)
{
    return detail.endsWith(QLatin1Char('.')) ? detail : detail + QLatin1Char('.');
}

// The comparison is case-sensitive, so callers pass text that is already lowered and the words
// must be written in lower case.
bool driveContainsAny(const QString& lowered, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (lowered.contains(QLatin1String(w))) return true;
    return false;
}

/// Rules 1 to 3 of the two listing texts; none when the sign-in rules do not apply.
std::optional<QString> driveListingSignIn(const QString& detail, bool authFailed)
{
    // `authFailed` matters because the callers judge the raw body. For {"error": {"status":
    // "UNAUTHENTICATED"}} the detail is empty and would not match here, yet the raw body does, so
    // the fixed sentence is still chosen.
    if (!authFailed && !GoogleDrivePickerStore::isExplicitDriveAuthFailure(detail)) return std::nullopt;
    if (!driveDetailReadable(detail) || detail.isEmpty()) return kDriveSignInSentence;
    const QString lowered = detail.toLower();
    // A detail that already names the step is passed on unchanged, so the advice is not given
    // twice.
    if (driveContainsAny(lowered, {"tap connect google", "sign in again"})) return detail;
    return driveWithStop(detail) + QStringLiteral(" Tap Connect Google to sign in again.");
}

} // namespace

// Accepts plain text, a JSON body, or JSON with text around it. 'HTTP 400: {"error": "Bad query"}'
// is cut from the first to the last brace and gives "Bad query".
QString GoogleDrivePickerStore::extractErrorDetail(const std::optional<QString>& raw)
{
    const QString text = raw.value_or(QString()).trimmed();
    if (text.isEmpty()) return QString();
    QString jsonPart;
    if (text.startsWith(QLatin1Char('{'))) {
        jsonPart = text;
    } else {
        const qsizetype open = text.indexOf(QLatin1Char('{'));
        const qsizetype close = text.lastIndexOf(QLatin1Char('}'));
        // Without a pair of braces in the right order there is no JSON to unpack, and the trimmed
        // text itself is the detail.
        if (open < 0 || close < 0 || open > close) return text;
        jsonPart = text.mid(open, close - open + 1);
    }
    // An envelope that cannot be read becomes an empty detail rather than raw JSON, so the callers
    // fall back to their fixed sentences.
    return driveEnvelopeDetail(jsonPart).value_or(QString());
}

bool GoogleDrivePickerStore::isExplicitDriveAuthFailure(const QString& text)
{
    const QString lowered = text.toLower();
    // Must come first: "Google is not connected to the internet" also contains "google is not
    // connected" and would otherwise count as a lost sign-in.
    if (driveContainsAny(lowered, {"not connected to the internet", "offline"})) return false;
    return driveContainsAny(lowered, {"google_not_connected", "drive_not_connected", "google is not connected",
                                      "google drive is not connected", "invalid_grant", "unauthenticated",
                                      "sign in required", "sign-in expired", "google sign-in expired"});
}

QString GoogleDrivePickerStore::plainDriveLoadErrorMessage(const std::optional<QString>& raw, bool authFailed)
{
    const QString detail = extractErrorDetail(raw);
    // Sign-in comes before the other causes, since a retry does not help until the account is
    // connected again.
    if (const auto signIn = driveListingSignIn(detail, authFailed)) return *signIn;
    const QString lowered = detail.toLower();
    if (driveContainsAny(lowered, {"not connected to the internet", "offline"}))
        return QStringLiteral("You appear to be offline. Reconnect to the internet, then tap Retry.");
    if (driveContainsAny(lowered, {"timed out", "timeout"}))
        return QStringLiteral("Loading Google Drive timed out. Check your connection, then tap Retry.");
    // "Quota used up" becomes "Quota used up. Tap Retry to try again."; a code such as
    // "backend_error" falls through to the general sentence.
    if (driveDetailReadable(detail)) {
        if (driveContainsAny(lowered, {"tap retry", "tap connect google"})) return detail;
        return driveWithStop(detail) + QStringLiteral(" Tap Retry to try again.");
    }
    return QStringLiteral("Could not load Google Drive files. Tap Retry to try again.");
}

QString GoogleDrivePickerStore::plainDriveAccessErrorMessage(int status, const std::optional<QString>& raw,
                                                             bool authFailed)
{
    const QString detail = extractErrorDetail(raw);
    if (const auto signIn = driveListingSignIn(detail, authFailed)) return *signIn;
    const QString lowered = detail.toLower();
    // Tested before readability because "accessNotConfigured" has no space and would otherwise end
    // in the general HTTP sentence below.
    if (driveContainsAny(lowered, {"accessnotconfigured", "drive api has not been used", "api is disabled", "disabled"}))
        return QStringLiteral("Google Drive API is disabled for this Google Cloud project. Enable the Google Drive "
                              "API in Google Cloud Console, then tap Retry.");
    if (!driveDetailReadable(detail))
        return QStringLiteral("Google Drive denied access (HTTP ") + QString::number(status) +
               QStringLiteral("). Check that the Google Drive API is enabled in Google Cloud Console, then tap Retry.");
    return driveWithStop(detail) + QStringLiteral(" Check Google Drive API access in Google Cloud Console or tap Retry.");
}

QString GoogleDrivePickerStore::plainDriveAttachErrorMessage(const QString& fileName, const std::optional<QString>& raw,
                                                             std::optional<int> status, bool authFailed)
{
    const QString detail = extractErrorDetail(raw);
    const QString lowered = detail.toLower();
    // An absent status compares unequal to 401, so answers without an HTTP status rely on the flag
    // and the wording.
    if (authFailed || status == 401 || isExplicitDriveAuthFailure(detail)) {
        // Looser than the listing rule: just a space is required, so "invalid_grant: token
        // revoked" is kept and gets the step appended.
        if (!detail.contains(QLatin1Char(' '))) return kDriveSignInSentence;
        if (driveContainsAny(lowered, {"tap connect google", "sign in again"})) return detail;
        return driveWithStop(detail) + QStringLiteral(" Tap Connect Google to sign in again.");
    }
    // Status 413 is enough by itself; the words catch size refusals that arrive with another
    // status or none.
    const bool sized = status == 413 || driveContainsAny(lowered, {"exceeds", "too large", "upload cap", "size cap",
                                                                   "size limit", "max size", "payload too large"});
    if (sized) {
        if (detail.isEmpty())
            return fileName + QStringLiteral(" exceeds the upload size limit. Choose a smaller file or deselect it to continue.");
        if (driveContainsAny(lowered, {"smaller file", "deselect", "remove"})) return detail;
        return driveWithStop(detail) + QStringLiteral(" Choose a smaller file or deselect it to continue.");
    }
    if (driveContainsAny(lowered, {"not connected to the internet", "offline"}))
        return QStringLiteral("Could not attach ") + fileName +
               QStringLiteral(" because you appear to be offline. Reconnect to the internet, then tap Attach again.");
    if (driveContainsAny(lowered, {"timed out", "timeout"}))
        return QStringLiteral("Attaching ") + fileName + QStringLiteral(" timed out. Check your connection, then tap Attach again.");
    if (detail.isEmpty()) return QStringLiteral("The server could not attach ") + fileName + QStringLiteral(". Tap Attach again to retry.");
    // A detail that already tells the owner what to do stands alone; others get the Attach step,
    // as in "Server busy. Tap Attach again to retry."
    if (driveContainsAny(lowered, {"tap attach", "tap retry", "try again", "smaller file", "tap connect google"}))
        return detail;
    return driveWithStop(detail) + QStringLiteral(" Tap Attach again to retry.");
}

} // namespace tolvane
