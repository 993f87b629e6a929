/*
 * Pins down the sentences a user sees when a Google connection call or sign-in goes wrong.
 * ConnectionErrorText turns a raw error and an optional HTTP status into advice worded for the
 * place it is shown: loading the status, saving the client or another action. GoogleCallbackResult
 * does the same for sign-in, pulls the detail out of a raw answer, and reads the link that ends a
 * sign-in, whose failures carry the same sentences as the plain message table. The calls are
 * static and the expected texts constant, so the tests do not depend on their order.
 */
#include "TolvaneKit/models/connections/ConnectionErrorText.h"
#include "TolvaneKit/models/connections/GoogleCallbackResult.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// The generic texts are the fallback when there is no detail fit to show, whether it is missing,
// unreadable or just a code.
const QString kRefreshGeneric = QStringLiteral("Could not load your Google connection status. Tap Retry to try again.");
const QString kActionGeneric = QStringLiteral("The Google connection action could not be completed. Try again.");
const QString kClientGeneric =
    QStringLiteral("Could not save the Google OAuth client. Check the Client ID and Client secret, then tap Save client again.");
// Expected where the client itself was refused: an empty answer with status 400, or invalid_client
// with 401. An empty answer with 500 gets the generic text instead, as the fault need not lie in
// what was typed.
const QString kClientInvalid = QStringLiteral(
    "Enter a valid Google OAuth Client ID and Client secret from Google Cloud Console, then tap Save client again.");
// The not-finished and cancelled texts are expected both from plainMessage() and inside parsed
// links, so a change of wording has to reach both.
const QString kNotFinished = QStringLiteral("Google sign-in did not finish. Tap Connect Google again.");
const QString kExpired = QStringLiteral("That sign-in link expired. Tap Connect Google again.");
const QString kCancelled = QStringLiteral("Google sign-in was cancelled. Tap Connect Google when you are ready.");

struct TextsCase {
    std::optional<QString> raw;
    std::optional<int> status;
    QString expected;
};

} // namespace

// Rows differ in small ways on purpose, since the choice depends on exact words, on letter case
// being ignored and on whether the text already tells the user what to do.
TEST(ConnectionErrorTexts, RefreshTable)
{
    // A bare "OFFLINE" is the device's own state, but "device offline" is about something else and
    // is shown as sent. "Server busy" gets the Retry advice added, while "Server busy, try again"
    // already has some and stays as it is. Text with a code in it, such as token_expired, is
    // hidden behind the generic sentence even when other words surround it, and so is text in
    // braces that is not JSON.
    const TextsCase cases[] = {
        {std::nullopt, std::nullopt, kRefreshGeneric},
        {QString(), 500, kRefreshGeneric},
        {QStringLiteral("OFFLINE"), std::nullopt, "You appear to be offline. Reconnect to the internet, then tap Retry."},
        {QStringLiteral("The network connection was lost."), std::nullopt,
         "You appear to be offline. Reconnect to the internet, then tap Retry."},
        {QStringLiteral("device offline"), std::nullopt, "device offline. Tap Retry to try again."},
        {QStringLiteral(R"({"ok": false, "error": "Request TIMEOUT while reading"})"), std::nullopt,
         "Loading your Google connection status timed out. Check your connection, then tap Retry."},
        {QStringLiteral(R"({"error": "vault_locked"})"), 503, "Unlock the Tolvane vault in Settings, then tap Retry."},
        {QStringLiteral("Server busy, try again"), std::nullopt, "Server busy, try again"},
        {QStringLiteral("Server busy"), std::nullopt, "Server busy. Tap Retry to try again."},
        {QStringLiteral("token_expired for this account"), std::nullopt, kRefreshGeneric},
        {QStringLiteral("not_found"), 404, kRefreshGeneric},
        {QStringLiteral("{not json}"), std::nullopt, kRefreshGeneric},
    };
    // EXPECT goes on after a failure, so one run reports each broken row, named by its raw text.
    for (const TextsCase& c : cases)
        EXPECT_EQ(ConnectionErrorText::refresh(c.raw, c.status), c.expected) << c.raw.value_or("<none>").toStdString();
}

TEST(ConnectionErrorTexts, ClientSaveTable)
{
    // A known cause wins over the status: vault_locked with 400 asks for the vault to be unlocked,
    // not for a new client. The message is found whether error is a string or an object holding
    // one. Readable server text is kept and followed by advice, unless it already says to save the
    // client or try again; then nothing is added.
    const TextsCase cases[] = {
        {std::nullopt, std::nullopt, kClientGeneric},
        {QString(), 400, kClientInvalid},
        {QString(), 500, kClientGeneric},
        {QStringLiteral(R"({"error": "vault_locked"})"), 400, "Unlock the Tolvane vault in Settings, then tap Save client again."},
        {QStringLiteral("The Internet connection appears to be offline."), std::nullopt,
         "You appear to be offline. Reconnect to the internet, then tap Save client again."},
        {QStringLiteral("timed out"), std::nullopt,
         "Saving the Google OAuth client timed out. Check your connection, then tap Save client again."},
        {QStringLiteral(R"({"error": {"message": "Client secret is wrong"}})"), 500,
         "Client secret is wrong. Check the Client ID and Client secret, then tap Save client again."},
        {QStringLiteral(R"({"error": "invalid_client"})"), 401, kClientInvalid},
        {QStringLiteral("Google says no"), 400,
         "Google says no. Check the Client ID and Client secret from Google Cloud Console, then tap Save client again."},
        {QStringLiteral("Field missing here"), std::nullopt,
         "Field missing here. Check the Client ID and Client secret from Google Cloud Console, then tap Save client again."},
        {QStringLiteral("Please save client later."), 400, "Please save client later."},
        {QStringLiteral("Please try again."), std::nullopt, "Please try again."},
    };
    for (const TextsCase& c : cases)
        EXPECT_EQ(ConnectionErrorText::clientSave(c.raw, c.status), c.expected) << c.raw.value_or("<none>").toStdString();
}

TEST(ConnectionErrorTexts, ActionTable)
{
    // "Network error: The server refused the change." is not taken for being offline, because the
    // server did answer. Its sentence is kept, and its full stop is not doubled when the advice is
    // added. The text that already points to Disconnect is left alone, and RETRY in capitals
    // counts as advice too.
    const TextsCase cases[] = {
        {std::nullopt, std::nullopt, kActionGeneric},
        {QStringLiteral("offline"), std::nullopt, "You appear to be offline. Reconnect to the internet and try again."},
        {QStringLiteral("Gateway Timeout"), 504, "The request timed out. Check your connection and try again."},
        {QStringLiteral(R"({"error": "vault_locked"})"), 503, "Unlock the Tolvane vault in Settings and try again."},
        {QStringLiteral("Network error: The server refused the change."), std::nullopt,
         "Network error: The server refused the change. Try again."},
        {QStringLiteral("Enabling or disabling requires a legacy connection record. Use Disconnect to remove this Google account."),
         std::nullopt,
         "Enabling or disabling requires a legacy connection record. Use Disconnect to remove this Google account."},
        {QStringLiteral("Please RETRY later"), std::nullopt, "Please RETRY later"},
        {QStringLiteral("bad_request"), 400, kActionGeneric},
    };
    for (const TextsCase& c : cases)
        EXPECT_EQ(ConnectionErrorText::action(c.raw, c.status), c.expected) << c.raw.value_or("<none>").toStdString();
}

TEST(ConnectionErrorTexts, SecretIsRedacted)
{
    // Every occurrence is replaced, not just the first, as an error may repeat what was sent.
    EXPECT_EQ(ConnectionErrorText::redacted(QStringLiteral("bad s3cr3t here, s3cr3t"), QStringLiteral("s3cr3t")),
              "bad [REDACTED] here, [REDACTED]");
    // With no secret to hide, the text comes back as it was.
    EXPECT_EQ(ConnectionErrorText::redacted(QStringLiteral("nothing"), QString()), "nothing");
}

TEST(GoogleSignInTexts, ErrorDetail)
{
    // The JSON object is looked for between braces even with other text around it, as in the HTTP
    // 500 row. An empty error gives way to detail, and values that are not strings are passed over
    // until reason. Closed braces that do not parse give an empty detail, but a brace that is
    // never closed makes the whole text plain, and it is only trimmed.
    const struct {
        std::optional<QString> raw;
        QString detail;
    } cases[] = {
        {std::nullopt, ""},
        {QString(), ""},
        {QStringLiteral("  \n "), ""},
        {QStringLiteral(R"({"error": {"message": " Nested "}})"), "Nested"},
        {QStringLiteral(R"(HTTP 500: {"error": "", "detail": "From detail"} trailing)"), "From detail"},
        {QStringLiteral("{}"), ""},
        {QStringLiteral("prefix {not json} suffix"), ""},
        {QStringLiteral("  a { without close  "), "a { without close"},
        {QStringLiteral(R"({"error": 5, "message": 2, "reason": "r"})"), "r"},
        {QStringLiteral(" plain text "), "plain text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoogleCallbackResult::extractErrorDetail(c.raw), c.detail) << c.raw.value_or("<none>").toStdString();
}

// Codes are matched whole first, then known phrases inside longer text, and what is left is shown
// with advice added. The status matters mostly when the text settles nothing.
TEST(GoogleSignInTexts, PlainMessageTable)
{
    const QString offlineAccess = QStringLiteral("Google did not grant offline access. Remove Tolvane at "
                                                 "https://myaccount.google.com/permissions, then tap Connect Google again.");
    const QString addClient = QStringLiteral("Add your Google OAuth client in Step 1 above, then tap Connect Google.");
    // invalid_grant alone and inside a sentence give different texts, which shows that the two
    // matches are separate. An unknown code is quoted in brackets. For "Upstream broke. Press
    // Connect again." the server's own advice is replaced by ours when there is no status, but
    // with 500 it is kept and the advice to wait follows it. JSON is unpacked before the lookup,
    // so access_denied with 400 still reads as cancelled.
    const TextsCase cases[] = {
        {std::nullopt, std::nullopt, kNotFinished},
        {std::nullopt, 200, kNotFinished},
        {QString(), 503,
         "The Tolvane server is temporarily unavailable (HTTP 503). Wait a moment, then tap Connect Google again."},
        {QString(), 404,
         "The server could not start Google sign-in (HTTP 404). Check your Google OAuth client in Step 1, then tap Connect "
         "Google again."},
        {QStringLiteral("STATE_EXPIRED"), std::nullopt, kExpired},
        {QStringLiteral("access_denied"), std::nullopt, kCancelled},
        {QStringLiteral("cancelled"), std::nullopt, kCancelled},
        {QStringLiteral("missing_code"), std::nullopt, "Google did not return a sign-in code. Tap Connect Google again."},
        {QStringLiteral("no_refresh_token"), std::nullopt, offlineAccess},
        {QStringLiteral("google_client_missing"), std::nullopt, addClient},
        {QStringLiteral("INVALID_GRANT"), std::nullopt,
         "That sign-in link expired or was already used. Tap Connect Google again."},
        {QStringLiteral("token_exchange_failed"), std::nullopt,
         "Google rejected the sign-in exchange. Check your Client ID and Client secret, then tap Connect Google again."},
        {QStringLiteral("userinfo_failed"), std::nullopt, "Could not read your Google account email. Tap Connect Google again."},
        {QStringLiteral("The vault is locked"), std::nullopt,
         "The vault is locked. Unlock the Tolvane vault in Settings, then tap Connect Google again."},
        {QStringLiteral("upstream invalid_grant returned"), std::nullopt, kExpired},
        {QStringLiteral("User cancelled the dialog"), std::nullopt, kCancelled},
        {QStringLiteral("no long-lived grant"), std::nullopt, offlineAccess},
        {QStringLiteral("Set the client first"), std::nullopt, addClient},
        {QStringLiteral("You are offline"), std::nullopt,
         "You appear to be offline. Reconnect to the internet, then tap Connect Google again."},
        {QStringLiteral("Request timed out"), std::nullopt,
         "Connecting to Google timed out. Check your connection, then tap Connect Google again."},
        {QStringLiteral("A network error occurred"), std::nullopt,
         "Could not reach the Tolvane server. Check your connection, then tap Connect Google again."},
        {QStringLiteral("weird_code"), 502, "Google sign-in could not finish (weird_code). Tap Connect Google again."},
        {QStringLiteral("Upstream broke"), 500, "Upstream broke. Wait a moment, then tap Connect Google again."},
        {QStringLiteral("Upstream broke. Press Connect again."), 500,
         "Upstream broke. Press Connect again. Wait a moment, then tap Connect Google again."},
        {QStringLiteral("Upstream broke. Press Connect again."), std::nullopt, "Upstream broke. Tap Connect Google again."},
        {QStringLiteral("Google said no"), std::nullopt, "Google said no. Tap Connect Google again."},
        {QStringLiteral(R"({"error": "access_denied"})"), 400, kCancelled},
    };
    for (const TextsCase& c : cases)
        EXPECT_EQ(GoogleCallbackResult::plainMessage(c.raw, c.status), c.expected) << c.raw.value_or("<none>").toStdString();
}

// A failed sign-in is still a result, with its code and sentence. No result means only that the
// link is not one of these, so the two must not be treated alike.
TEST(GoogleSignInTexts, ReturnLinks)
{
    // Scheme, host, path, key and value ignore case. The first of two ok values wins, and email
    // wins over account unless it has no value. Without ok, the reason decides: absent or empty
    // means success, while "access_denied" or bare spaces mean failure. Codes are trimmed, so the
    // spaces become an empty code, which differs from no code at all: ok=0 alone leaves it unset.
    // With google as the host, done is accepted but callback is not.
    const struct {
        const char* link;
        std::optional<GoogleCallbackResult> result;
    } cases[] = {
        {"tolvane://connections/google/done?ok=1&email=a%40x.com", GoogleCallbackResult{true, "a@x.com", {}, {}}},
        {"TOLVANE://Connections/Google/Done?OK=TRUE&email=a@x", GoogleCallbackResult{true, "a@x", {}, {}}},
        {"tolvane://connections/google/done?ok=0", GoogleCallbackResult{false, {}, {}, kNotFinished}},
        {"tolvane://connections/google/done?ok=no&error=%20access_denied%20", GoogleCallbackResult{false, {}, "access_denied", kCancelled}},
        {"tolvane://connections/google/done?ok=&reason=", GoogleCallbackResult{false, {}, "", kNotFinished}},
        {"tolvane://connections/google/callback?reason=access_denied", GoogleCallbackResult{false, {}, "access_denied", kCancelled}},
        {"tolvane://connections/google/done?connectError=state_expired&reason=", GoogleCallbackResult{true, {}, {}, {}}},
        {"tolvane://connections/google/done?reason=%20%20", GoogleCallbackResult{false, {}, "", kNotFinished}},
        {"tolvane://connections/google/done", GoogleCallbackResult{true, {}, {}, {}}},
        {"tolvane://google/done/now?ok=yes&account=b@x&email", GoogleCallbackResult{true, "b@x", {}, {}}},
        {"tolvane://connections/google/done?ok=1&email=e@x&account=b@x", GoogleCallbackResult{true, "e@x", {}, {}}},
        {"tolvane://connections/google/done?ok=1&ok=0", GoogleCallbackResult{true, {}, {}, {}}},
        {"tolvane://google/callback?ok=1", std::nullopt},
        {"tolvane://connections/other?ok=1", std::nullopt},
        {"https://connections/google/done?ok=1", std::nullopt},
        {"other://connections/google/done?ok=1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoogleCallbackResult::parse(QUrl(QString::fromUtf8(c.link))), c.result) << c.link;
}
