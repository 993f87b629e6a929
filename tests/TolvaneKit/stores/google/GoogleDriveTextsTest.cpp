/*
 * Checks the static functions that turn a raw Drive failure into the sentence shown to the user,
 * so no store, server or clock is needed. Listing, access and attach texts are table driven: each
 * row gives the raw answer and flags, and the full expected sentence is compared. The first two
 * share one table because the same raw text must read differently after a failed load and after a
 * 403. The last test covers the predicate that recognises an explicit sign-in failure. Changing
 * any wording means changing the constants here and the sentences spelled out in the rows.
 */
#include "TolvaneKit/stores/google/GoogleDrivePickerStore.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Replaces the raw text altogether when an error code such as invalid_grant names a lost sign-in,
// in listing and attach alike.
const QString kDriveTextSignIn =
    QStringLiteral("Your Google Drive sign-in expired or was disconnected. Tap Connect Google to sign in again.");
// The fallback when the raw answer gives nothing fit to show: absent, only whitespace, or JSON
// that cannot be read.
const QString kDriveTextLoadGeneric = QStringLiteral("Could not load Google Drive files. Tap Retry to try again.");
const QString kDriveTextTimedOut = QStringLiteral("Loading Google Drive timed out. Check your connection, then tap Retry.");
const QString kDriveTextOffline = QStringLiteral("You appear to be offline. Reconnect to the internet, then tap Retry.");
const QString kDriveTextDisabled = QStringLiteral(
    "Google Drive API is disabled for this Google Cloud project. Enable the Google Drive API in Google Cloud Console, then tap Retry.");

// One raw answer with its two expected sentences. The authFailed flag is the caller's own
// knowledge of a sign-in failure, separate from what the text says.
struct DriveTextRow {
    std::optional<QString> raw;
    bool authFailed;
    QString load;
    QString access; // for status 403
};

} // namespace

// Pins which rule wins when several could apply, and how a hint is joined to a server sentence
// that is kept.
TEST(GoogleDriveTexts, ListingTexts)
{
    // Offline wording beats a sign-in code: "google_not_connected (offline)" loads as the offline
    // text, not the sign-in one. A kept sentence ends in exactly one full stop, whether or not the
    // raw text had it, before the hint follows. A message inside JSON is lifted out of the text
    // around it, and "Please tap Retry later" gets no second retry hint on load. "Account disabled
    // by admin" selects the disabled-API text only for access, and only while authFailed is false.
    const DriveTextRow rows[] = {
        {std::nullopt, false, kDriveTextLoadGeneric,
         "Google Drive denied access (HTTP 403). Check that the Google Drive API is enabled in Google Cloud Console, then tap Retry."},
        {QStringLiteral("  \n "), false, kDriveTextLoadGeneric,
         "Google Drive denied access (HTTP 403). Check that the Google Drive API is enabled in Google Cloud Console, then tap Retry."},
        {QStringLiteral(R"({"error":"invalid_grant"})"), false, kDriveTextSignIn, kDriveTextSignIn},
        {QStringLiteral(R"({"error":"drive_not_connected","message":"Drive is not connected."})"), false, kDriveTextSignIn,
         kDriveTextSignIn},
        // An envelope member that is no text makes the whole envelope unreadable.
        {QStringLiteral(R"({"error":{"code":403,"message":"x"}})"), false, kDriveTextLoadGeneric,
         "Google Drive denied access (HTTP 403). Check that the Google Drive API is enabled in Google Cloud Console, then tap Retry."},
        {QStringLiteral("{not json at all"), false, kDriveTextLoadGeneric,
         "Google Drive denied access (HTTP 403). Check that the Google Drive API is enabled in Google Cloud Console, then tap Retry."},
        {QStringLiteral("}{ timeout"), false, kDriveTextTimedOut, "}{ timeout. Check Google Drive API access in Google Cloud Console or tap Retry."},
        {QStringLiteral("google_not_connected (offline)"), false, kDriveTextOffline,
         "Google Drive denied access (HTTP 403). Check that the Google Drive API is enabled in Google Cloud Console, then tap Retry."},
        {QStringLiteral("Drive quota exceeded."), false, "Drive quota exceeded. Tap Retry to try again.",
         "Drive quota exceeded. Check Google Drive API access in Google Cloud Console or tap Retry."},
        {QStringLiteral("Token has been expired or revoked"), false, "Token has been expired or revoked. Tap Retry to try again.",
         "Token has been expired or revoked. Check Google Drive API access in Google Cloud Console or tap Retry."},
        {QStringLiteral("Token has been expired or revoked"), true,
         "Token has been expired or revoked. Tap Connect Google to sign in again.",
         "Token has been expired or revoked. Tap Connect Google to sign in again."},
        {QStringLiteral("Account disabled by admin"), false, "Account disabled by admin. Tap Retry to try again.", kDriveTextDisabled},
        {QStringLiteral("Account disabled by admin"), true, "Account disabled by admin. Tap Connect Google to sign in again.",
         "Account disabled by admin. Tap Connect Google to sign in again."},
        {QStringLiteral("Server said: {\"message\":\"Please tap Retry later\"} (edge)"), false, "Please tap Retry later",
         "Please tap Retry later. Check Google Drive API access in Google Cloud Console or tap Retry."},
        {QStringLiteral("The request timed out."), false, kDriveTextTimedOut,
         "The request timed out. Check Google Drive API access in Google Cloud Console or tap Retry."},
    };
    for (const DriveTextRow& row : rows) {
        // Both functions get the same raw text and flag; only the access one takes a status, fixed
        // at 403 to match the expected sentences.
        EXPECT_EQ(GoogleDrivePickerStore::plainDriveLoadErrorMessage(row.raw, row.authFailed), row.load)
            << row.raw.value_or("(none)").toStdString();
        EXPECT_EQ(GoogleDrivePickerStore::plainDriveAccessErrorMessage(403, row.raw, row.authFailed), row.access)
            << row.raw.value_or("(none)").toStdString();
    }
}

// Attach failures add two inputs to the raw text: the file name and an optional HTTP status.
TEST(GoogleDriveTexts, AttachTexts)
{
    struct Row {
        std::optional<QString> raw;
        // Empty means no status is known, so the text and the flag alone must decide.
        std::optional<int> status;
        bool authFailed;
        QString expected;
    };
    // The name appears in the sentences built here, such as the offline and timeout ones, but is
    // not added to a server sentence that is kept.
    const QString name = QStringLiteral("report.pdf");
    // A 401 replaces "anything" with the sign-in text, yet keeps a sentence that already says to
    // sign in again. Size problems are recognised from either side: 413 with no text, or "Payload
    // Too Large" under a 500. Sentences that already carry their own advice, such as "Busy, try
    // again soon", come back unchanged.
    const Row rows[] = {
        {std::nullopt, std::nullopt, false, "The server could not attach report.pdf. Tap Attach again to retry."},
        {QStringLiteral(R"({"error":"invalid_grant"})"), std::nullopt, false, kDriveTextSignIn},
        {QStringLiteral("anything"), 401, false, kDriveTextSignIn},
        {QStringLiteral("Google says sign in again please"), 401, false, "Google says sign in again please"},
        {QStringLiteral("Token revoked by Google"), std::nullopt, true, "Token revoked by Google. Tap Connect Google to sign in again."},
        {std::nullopt, 413, false, "report.pdf exceeds the upload size limit. Choose a smaller file or deselect it to continue."},
        {QStringLiteral("Payload Too Large"), 500, false, "Payload Too Large. Choose a smaller file or deselect it to continue."},
        {QStringLiteral("File is too large, pick a smaller file"), std::nullopt, false, "File is too large, pick a smaller file"},
        {QStringLiteral("you are offline"), std::nullopt, false,
         "Could not attach report.pdf because you appear to be offline. Reconnect to the internet, then tap Attach again."},
        {QStringLiteral("gateway timeout"), 504, false, "Attaching report.pdf timed out. Check your connection, then tap Attach again."},
        {QStringLiteral("file_not_found"), 404, false, "file_not_found. Tap Attach again to retry."},
        {QStringLiteral("Busy, try again soon"), 503, false, "Busy, try again soon"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GoogleDrivePickerStore::plainDriveAttachErrorMessage(name, row.raw, row.status, row.authFailed), row.expected)
            << row.raw.value_or("(none)").toStdString();
}

TEST(GoogleDriveTexts, ExplicitSignInTest)
{
    // Matching ignores case and accepts both codes and plain phrases.
    for (const char* yes : {"google_not_connected", "Drive_Not_Connected", "Google is not connected", "invalid_grant",
                            "UNAUTHENTICATED", "sign in required", "Google sign-in expired"})
        EXPECT_TRUE(GoogleDrivePickerStore::isExplicitDriveAuthFailure(QString::fromLatin1(yes))) << yes;
    // Offline wording cancels an otherwise clear code, as in "invalid_grant while offline". The
    // expired or revoked token text does not count either, which is why the tables need authFailed
    // to get the Connect Google hint for it.
    for (const char* no : {"", "forbidden", "invalid_grant while offline", "not connected to the internet: unauthenticated",
                           "Token has been expired or revoked"})
        EXPECT_FALSE(GoogleDrivePickerStore::isExplicitDriveAuthFailure(QString::fromLatin1(no))) << no;
}
