/*
 * Reads the address that ends a Google sign-in and words failures for the owner. `parse` filters
 * by scheme, host and path, splits the query and decides between success and failure. `failure`
 * keeps the raw reason and takes its message from `plainMessage`, which unwraps the text with
 * `extractErrorDetail`, then tries whole codes, then fragments, and at last passes the text on.
 * `ConnectionErrorText` also relies on `extractErrorDetail`, so a change there alters those
 * messages too.
 */
#include "TolvaneKit/models/connections/GoogleCallbackResult.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace tolvane {

namespace {

struct CallbackQueryItem {
    QString name;
    std::optional<QString> value;
};

/// The query items as the address carries them, percent-escapes decoded; an
/// item without "=" has no value.
QList<CallbackQueryItem> callbackQueryItems(const QUrl& url)
{
    QList<CallbackQueryItem> items;
    if (!url.hasQuery()) return items;
    // The query is split while still encoded, so an "&" escaped as "%26" inside a value does not
    // cut it in two. Decoding happens per piece below and leaves "+" as it is.
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& piece : query.split(QLatin1Char('&'))) {
        // Only the first "=" separates: "a=b=c" has the value "b=c". "ok=" carries an empty text,
        // while a bare "ok" carries no value.
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        CallbackQueryItem item;
        item.name = QUrl::fromPercentEncoding(piece.left(equals < 0 ? piece.size() : equals).toUtf8());
        if (equals >= 0) item.value = QUrl::fromPercentEncoding(piece.mid(equals + 1).toUtf8());
        items.append(std::move(item));
    }
    return items;
}

/// The first item of that name (any case): absent gives nullopt; an item
/// without a value gives an empty optional inside.
std::optional<std::optional<QString>> callbackItem(const QList<CallbackQueryItem>& items, QLatin1StringView name)
{
    for (const CallbackQueryItem& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0) return item.value;
    return std::nullopt;
}

std::optional<QString> callbackValue(const QList<CallbackQueryItem>& items, QLatin1StringView name)
{
    // Merges the two kinds of nothing: an absent item and an item without a value both give
    // nullopt.
    const auto item = callbackItem(items, name);
    return item ? *item : std::nullopt;
}

QString callbackWithStop(const QString& text)
{
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

QString callbackOfflineAccessSentence()
{
    return QStringLiteral("Google did not grant offline access. Remove Tolvane at ") +
           QLatin1String(GoogleCallbackResult::accountPermissionsAddress) +
           QStringLiteral(", then tap Connect Google again.");
}

bool callbackContainsAny(const QString& text, std::initializer_list<const char*> parts)
{
    // Finds fragments anywhere in the text, while `callbackIsAny` demands the whole text. Both are
    // case-sensitive and expect lowered input.
    for (const char* part : parts)
        if (text.contains(QLatin1String(part))) return true;
    return false;
}

bool callbackIsAny(const QString& text, std::initializer_list<const char*> codes)
{
    for (const char* code : codes)
        if (text == QLatin1String(code)) return true;
    return false;
}

/// A member read tolerantly: a text, or for "error" also an object's text "message".
std::optional<QString> callbackEnvelopeText(const QJsonObject& object, const QString& key, bool nested)
{
    const QJsonValue v = object.value(key);
    if (v.isString()) return v.toString();
    // Covers an error object such as {"error": {"message": "Bad key"}}, which gives "Bad key"; an
    // object without a text message gives none.
    if (nested && v.isObject()) {
        const QJsonValue message = v.toObject().value(QStringLiteral("message"));
        if (message.isString()) return message.toString();
    }
    return std::nullopt;
}

} // namespace

std::optional<GoogleCallbackResult> GoogleCallbackResult::parse(const QUrl& url)
{
    if (url.scheme().toLower() != QLatin1String("tolvane")) return std::nullopt;
    const QString host = url.host().toLower();
    const QString path = url.path().toLower();
    // Only the start of the path is compared, so "/google/done" is accepted on host "connections"
    // as well as "/google".
    const bool accepted = (host == QLatin1String("connections") && path.startsWith(QLatin1String("/google"))) ||
                          (host == QLatin1String("google") && path.startsWith(QLatin1String("/done")));
    if (!accepted) return std::nullopt;

    const QList<CallbackQueryItem> items = callbackQueryItems(url);
    // Holds a value only when "ok" carries one; it is lowered so that "TRUE" passes the test
    // below.
    const std::optional<QString> flag = [&]() -> std::optional<QString> {
        const auto value = callbackValue(items, QLatin1StringView("ok"));
        return value ? std::optional<QString>(value->toLower()) : std::nullopt;
    }();
    // The names are tried in order, and the next one only when the former has no value. An empty
    // "reason=" is a value, so it ends the search.
    std::optional<QString> rawReason = callbackValue(items, QLatin1StringView("reason"));
    if (!rawReason) rawReason = callbackValue(items, QLatin1StringView("connectError"));
    if (!rawReason) rawReason = callbackValue(items, QLatin1StringView("error"));
    std::optional<QString> email = callbackValue(items, QLatin1StringView("email"));
    if (!email) email = callbackValue(items, QLatin1StringView("account"));

    GoogleCallbackResult result;
    result.email = email;
    // A positive flag decides alone: a reason in the same address is ignored.
    if (flag && (*flag == QLatin1String("1") || *flag == QLatin1String("true") || *flag == QLatin1String("yes"))) {
        result.ok = true;
        return result;
    }
    // Any other flag value means failure, the empty one too, since this tests for presence and not
    // for content. "ok=0&reason=access_denied" ends with the cancelled message.
    if (flag) {
        if (rawReason) {
            GoogleCallbackResult failed = failure(rawReason->trimmed());
            // `failure` starts from a fresh result, so the email has to be set again.
            failed.email = email;
            return failed;
        }
        result.message = QStringLiteral("Google sign-in did not finish. Tap Connect Google again.");
        return result;
    }
    // Without a flag the reason decides: a non-empty one is a failure, and an address with neither
    // counts as success.
    if (rawReason && !rawReason->isEmpty()) {
        GoogleCallbackResult failed = failure(rawReason->trimmed());
        failed.email = email;
        return failed;
    }
    result.ok = true;
    return result;
}

GoogleCallbackResult GoogleCallbackResult::failure(const QString& reason)
{
    GoogleCallbackResult result;
    result.reason = reason;
    // No status is passed, so the HTTP wordings of `plainMessage` do not arise on this path.
    result.message = plainMessage(reason, std::nullopt);
    return result;
}

QString GoogleCallbackResult::extractErrorDetail(const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return QString();
    std::optional<QString> candidate;
    if (trimmed.startsWith(QLatin1Char('{'))) {
        candidate = trimmed;
    } else {
        const qsizetype first = trimmed.indexOf(QLatin1Char('{'));
        const qsizetype last = trimmed.lastIndexOf(QLatin1Char('}'));
        // Cuts a JSON object out of surrounding text: from the first "{" to the last "}", so 'HTTP
        // 400: {"error":"expired"}' leaves '{"error":"expired"}'.
        if (first >= 0 && last >= 0 && first < last) candidate = trimmed.mid(first, last - first + 1);
    }
    // Text without such a span is itself the detail.
    if (!candidate) return trimmed;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(candidate->toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject object = document.object();
        const std::optional<QString> fields[] = {
            callbackEnvelopeText(object, QStringLiteral("error"), true),
            callbackEnvelopeText(object, QStringLiteral("message"), false),
            callbackEnvelopeText(object, QStringLiteral("detail"), false),
            callbackEnvelopeText(object, QStringLiteral("reason"), false),
        };
        // The fields are tried in the order listed, skipping blank ones: an empty "error" beside
        // the message "Bad key" gives "Bad key".
        for (const auto& field : fields) {
            if (!field) continue;
            const QString value = field->trimmed();
            if (!value.isEmpty()) return value;
        }
    }
    // Braced text that does not parse, or holds none of these fields, gives an empty detail
    // instead of raw JSON, which leads callers to their fixed sentences.
    return QString();
}

QString GoogleCallbackResult::plainMessage(const std::optional<QString>& text, std::optional<int> status)
{
    const QString detail = extractErrorDetail(text);
    if (detail.isEmpty()) {
        // Tested before the 400 rule, because 503 would satisfy both.
        if (status && *status >= 500)
            return QStringLiteral("The Tolvane server is temporarily unavailable (HTTP %1). Wait a moment, then tap "
                                  "Connect Google again.")
                .arg(*status);
        if (status && *status >= 400)
            return QStringLiteral("The server could not start Google sign-in (HTTP %1). Check your Google OAuth client "
                                  "in Step 1, then tap Connect Google again.")
                .arg(*status);
        return QStringLiteral("Google sign-in did not finish. Tap Connect Google again.");
    }

    // Used for matching only; what the owner reads is built from `detail`, which keeps its case.
    const QString code = detail.toLower();
    // Whole codes go first because they are more precise than the fragments below: "invalid_grant"
    // alone is told as expired or already used, but inside a longer text only as expired.
    if (callbackIsAny(code, {"state_expired", "state_unknown", "expired", "invalid_state"}))
        return QStringLiteral("That sign-in link expired. Tap Connect Google again.");
    if (callbackIsAny(code, {"access_denied", "cancelled", "canceled", "user_cancelled"}))
        return QStringLiteral("Google sign-in was cancelled. Tap Connect Google when you are ready.");
    if (callbackIsAny(code, {"code_missing", "missing_code"}))
        return QStringLiteral("Google did not return a sign-in code. Tap Connect Google again.");
    if (callbackIsAny(code, {"google_no_refresh_token", "no_refresh_token"})) return callbackOfflineAccessSentence();
    if (callbackIsAny(code, {"google_client_missing", "client_not_configured", "missing_client"}))
        return QStringLiteral("Add your Google OAuth client in Step 1 above, then tap Connect Google.");
    if (callbackIsAny(code, {"invalid_grant", "google_grant_revoked"}))
        return QStringLiteral("That sign-in link expired or was already used. Tap Connect Google again.");
    if (callbackIsAny(code, {"google_token_failed", "token_exchange_failed"}))
        return QStringLiteral("Google rejected the sign-in exchange. Check your Client ID and Client secret, then tap "
                              "Connect Google again.");
    if (callbackIsAny(code, {"google_userinfo_failed", "userinfo_failed"}))
        return QStringLiteral("Could not read your Google account email. Tap Connect Google again.");

    // Has to precede the fragment "state": "Vault state is locked" would otherwise be reported as
    // an expired link.
    if (code.contains(QLatin1String("vault")) && callbackContainsAny(code, {"lock", "unavailable"}))
        return callbackWithStop(detail) +
               QStringLiteral(" Unlock the Tolvane vault in Settings, then tap Connect Google again.");
    if (callbackContainsAny(code, {"expired", "invalid_grant", "state"}))
        return QStringLiteral("That sign-in link expired. Tap Connect Google again.");
    if (callbackContainsAny(code, {"cancel", "access_denied"}))
        return QStringLiteral("Google sign-in was cancelled. Tap Connect Google when you are ready.");
    if (callbackContainsAny(code, {"refresh_token", "long-lived"})) return callbackOfflineAccessSentence();
    // Needs both "client" and a sign of trouble, so a text that merely mentions the client falls
    // through.
    if (code.contains(QLatin1String("client")) && callbackContainsAny(code, {"first", "missing", "not configured", "invalid"}))
        return QStringLiteral("Add your Google OAuth client in Step 1 above, then tap Connect Google.");
    // Texts with "refresh_token" were answered above, so one that mentions offline access as well
    // does not end up here as a lost connection.
    if (callbackContainsAny(code, {"offline", "not connected to the internet"}))
        return QStringLiteral("You appear to be offline. Reconnect to the internet, then tap Connect Google again.");
    if (callbackContainsAny(code, {"timed out", "timeout"}))
        return QStringLiteral("Connecting to Google timed out. Check your connection, then tap Connect Google again.");
    if (callbackContainsAny(code, {"cannot find host", "cannot connect to host", "network connection was lost",
                                   "network error"}))
        return QStringLiteral("Could not reach the Tolvane server. Check your connection, then tap Connect Google again.");

    const bool hasSpace = detail.contains(QLatin1Char(' '));
    // A server failure keeps its own words and advises waiting: status 503 with "Database is busy"
    // gives "Database is busy. Wait a moment, then tap Connect Google again."
    if (status && *status >= 500 && hasSpace) {
        const QString sentence = callbackWithStop(detail);
        if (callbackContainsAny(code, {"tap connect google", "unlock", "step 1"})) return sentence;
        return sentence + QStringLiteral(" Wait a moment, then tap Connect Google again.");
    }
    // A text without a space is treated as an unknown code and shown in brackets, as in
    // "(quota_hit)".
    if (!hasSpace) return QStringLiteral("Google sign-in could not finish (") + detail + QStringLiteral("). Tap Connect Google again.");
    // The stop is added first because the phrase replaced next includes one; "Press Connect again"
    // without it would not match.
    QString sentence = callbackWithStop(detail);
    sentence.replace(QStringLiteral("Press Connect again."), QStringLiteral("Tap Connect Google again."));
    // Lowered afresh, since `code` predates the replacement. The rewritten phrase now counts as a
    // next step, so the closing advice is not added twice.
    const QString lowered = sentence.toLower();
    if (callbackContainsAny(lowered, {"tap connect google", "try again", "step 1", "unlock"})) return sentence;
    return sentence + QStringLiteral(" Tap Connect Google again.");
}

} // namespace tolvane
