/*
 * Checks how Google Drive and Google Cloud answers are decoded, how their values are worded for
 * display, and how the file listing's query is escaped. Most cases feed a short JSON text through
 * a helper into fromJson() and compare the result. Failures are checked by the key path that
 * JsonError carries, which shows where in the answer the bad value sits. Some fields are strict
 * and fail on a wrong type, others quietly read as none, and the tests fix which is which.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/google/GoogleCloudRecords.h"
#include "TolvaneKit/models/google/GoogleDriveFile.h"
#include "TolvaneKit/networking/Endpoint.h"

#include "support/QtPrinters.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Text that does not parse, or is not an object, gives an empty object. A typing slip in a case
// therefore tests the defaults instead of failing here.
QJsonObject driveRecordObject(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

/// The key path of the decoding failure of `text` as T, or "no failure".
template <class T> QString driveDecodeFailurePath(const char* text)
{
    // Decoding starts from an empty path, so the reported path counts from the top of the answer.
    // Only JsonError is caught; another exception would fail the test.
    try {
        (void)T::fromJson(QJsonDocument::fromJson(QByteArray(text)).object(), QString());
    } catch (const JsonError& e) {
        return e.path();
    }
    return QStringLiteral("no failure");
}

} // namespace

TEST(GoogleDriveRecords, FileDefaultsFolderAndSizeReadings)
{
    // Only the id is given, so the name, the type and the label all come from defaults.
    const GoogleDriveFile bare = GoogleDriveFile::fromJson(driveRecordObject(R"({"id":"f1"})"), {});
    EXPECT_EQ(bare.name, "Untitled");
    EXPECT_EQ(bare.mimeType, "application/octet-stream");
    EXPECT_FALSE(bare.size.has_value());
    EXPECT_FALSE(bare.isFolder);
    EXPECT_EQ(bare.kindLabel(), "File");
    EXPECT_EQ(bare.symbolName(), "doc");
    EXPECT_EQ(bare.subtitle(), "File");

    // The folder comes with a size of 4096, yet no size text may appear for it.
    const GoogleDriveFile folder = GoogleDriveFile::fromJson(
        driveRecordObject(R"({"id":"d","name":"Projects","mimeType":"application/vnd.google-apps.folder","size":4096})"), {});
    EXPECT_TRUE(folder.isFolder);
    EXPECT_EQ(folder.kindLabel(), "Folder");
    EXPECT_EQ(folder.symbolName(), "folder.fill");
    EXPECT_FALSE(folder.formattedSize().has_value());

    // A present "isFolder" wins over the MIME type.
    const GoogleDriveFile notFolder = GoogleDriveFile::fromJson(
        driveRecordObject(R"({"id":"d","mimeType":"application/vnd.google-apps.folder","isFolder":false})"), {});
    EXPECT_FALSE(notFolder.isFolder);
    EXPECT_EQ(notFolder.kindLabel(), "File");

    // "size" as a number or a text of digits; anything else is none and never fails.
    EXPECT_EQ(GoogleDriveFile::fromJson(driveRecordObject(R"({"id":"a","size":"2048"})"), {}).size, 2048);
    EXPECT_EQ(GoogleDriveFile::fromJson(driveRecordObject(R"({"id":"a","size":2048})"), {}).size, 2048);
    EXPECT_FALSE(GoogleDriveFile::fromJson(driveRecordObject(R"({"id":"a","size":"2 KB"})"), {}).size);
    // Only whole numbers count: a text with a decimal point gives no size, just like one with a
    // unit.
    EXPECT_FALSE(GoogleDriveFile::fromJson(driveRecordObject(R"({"id":"a","size":"1.5"})"), {}).size);
    EXPECT_FALSE(GoogleDriveFile::fromJson(driveRecordObject(R"({"id":"a","size":true})"), {}).size);

    // Kilobytes are whole numbers with halves going to the even side: 1.5 becomes "2 KB" and 2.5
    // also becomes "2 KB". The unit is chosen before rounding, so 1048575 bytes read "1024 KB" and
    // not "1.0 MB".
    const std::pair<qint64, const char*> sizes[] = {{1, "1 B"},         {1023, "1023 B"},    {1024, "1 KB"},
                                                    {1536, "2 KB"},     {2560, "2 KB"},      {1048575, "1024 KB"},
                                                    {1048576, "1.0 MB"}, {1572864, "1.5 MB"}};
    for (const auto& [bytes, text] : sizes) {
        const GoogleDriveFile f = GoogleDriveFile::make("x", "x", "application/pdf", bytes);
        EXPECT_EQ(f.formattedSize(), QString::fromUtf8(text)) << bytes;
    }
    // The subtitle joins label and size with a dot. Without a size it is the label alone, as for
    // the bare file above.
    EXPECT_EQ(GoogleDriveFile::make("x", "x", "application/pdf", 1536).subtitle(), QStringLiteral("PDF \u00B7 2 KB"));
    // Zero bytes gives no size text, not "0 B".
    EXPECT_FALSE(GoogleDriveFile::make("x", "x", "application/pdf", 0).formattedSize());
}

TEST(GoogleDriveRecords, KindLabelAndSymbolTable)
{
    struct Row {
        const char* mime;
        QString label;
        const char* symbol;
    };
    // Label and symbol are decided separately: the Office types get a label of their own but keep
    // the plain "doc" symbol. Matching is case-sensitive, so the upper-case PDF type falls through
    // to "File".
    const Row rows[] = {
        {"application/vnd.google-apps.document", QStringLiteral("Google Doc \u00B7 Exports as PDF"), "doc.richtext"},
        {"application/vnd.google-apps.spreadsheet", QStringLiteral("Google Sheet \u00B7 Exports as PDF"), "tablecells"},
        {"application/vnd.google-apps.presentation", QStringLiteral("Google Slides \u00B7 Exports as PDF"), "rectangle.on.rectangle"},
        {"application/pdf", "PDF", "doc.richtext"},
        {"text/csv", "CSV", "tablecells"},
        {"application/json", "JSON", "doc.text"},
        {"image/png", "Image", "photo"},
        {"text/plain", "Text", "doc.text"},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "Spreadsheet", "doc"},
        {"application/vnd.ms-excel", "Spreadsheet", "doc"},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "Presentation", "doc"},
        {"application/vnd.ms-powerpoint", "Presentation", "doc"},
        {"application/msword", "Document", "doc"},
        {"APPLICATION/PDF", "File", "doc"},
        {"application/zip", "File", "doc"},
    };
    for (const Row& row : rows) {
        const GoogleDriveFile f = GoogleDriveFile::make("x", "x", QString::fromLatin1(row.mime));
        EXPECT_EQ(f.kindLabel(), row.label) << row.mime;
        EXPECT_EQ(f.symbolName(), QString::fromLatin1(row.symbol)) << row.mime;
    }
    // True for a Google format that has to be converted, false for a file that is already a PDF.
    EXPECT_TRUE(GoogleDriveFile::make("x", "x", "application/vnd.google-apps.presentation").exportsToPDF());
    EXPECT_FALSE(GoogleDriveFile::make("x", "x", "application/pdf").exportsToPDF());
}

TEST(GoogleDriveRecords, ListingAndAttachAnswers)
{
    const GoogleDriveFilesResponse empty = GoogleDriveFilesResponse::fromJson(QJsonObject(), {});
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.files.isEmpty());
    EXPECT_FALSE(empty.nextPageToken);
    // An empty page token reads as none, so it cannot be mistaken for another page to ask for.
    EXPECT_FALSE(GoogleDriveFilesResponse::fromJson(driveRecordObject(R"({"nextPageToken":""})"), {}).nextPageToken);
    EXPECT_TRUE(GoogleDriveFilesResponse::fromJson(driveRecordObject(R"({"ok":null})"), {}).ok);

    // Wrongly shaped answers fail with the key path of the bad value.
    EXPECT_EQ(driveDecodeFailurePath<GoogleDriveFilesResponse>(R"({"files":"none"})"), "files");
    // The first file is good and the second lacks its id, so the path must carry the index 1,
    // counted from zero.
    EXPECT_EQ(driveDecodeFailurePath<GoogleDriveFilesResponse>(R"({"files":[{"id":"a"},{"name":"b"}]})"), "files[1].id");
    EXPECT_EQ(driveDecodeFailurePath<GoogleDriveFilesResponse>(R"({"files":[{"id":"a","name":3}]})"), "files[0].name");
    EXPECT_EQ(driveDecodeFailurePath<GoogleDriveFilesResponse>(R"({"ok":"true"})"), "ok");
    EXPECT_EQ(driveDecodeFailurePath<GoogleDriveAttachResponse>(R"({"ok":"true"})"), "ok");
    // "attachment" has ten letters, so this checks only that the failure lies in or under that
    // key, not which member caused it.
    EXPECT_EQ(driveDecodeFailurePath<GoogleDriveAttachResponse>(R"({"attachment":{"name":1}})").left(10), "attachment");

    // With "ok" left out, the presence of the "attachment" key decides: even a null there reads as
    // success, while the empty object below reads as failure.
    const GoogleDriveAttachResponse nullAttachment =
        GoogleDriveAttachResponse::fromJson(driveRecordObject(R"({"attachment":null})"), {});
    EXPECT_TRUE(nullAttachment.ok);
    EXPECT_FALSE(nullAttachment.attachment);
    EXPECT_FALSE(GoogleDriveAttachResponse::fromJson(QJsonObject(), {}).ok);

    const GoogleDriveAttachRequest body{"server", "claude", "s-1", "f/1"};
    // Compares exact bytes. The keys stand in this fixed order, which a QJsonObject would not keep
    // because it sorts them, and the slash stays unescaped.
    EXPECT_EQ(body.toBytes(), QByteArray(R"({"machine":"server","cli":"claude","id":"s-1","fileId":"f/1"})"));
    EXPECT_EQ(GoogleDriveAttachRequest::fromJson(json::parse(body.toBytes()), {}), body);
    EXPECT_EQ(driveDecodeFailurePath<GoogleDriveAttachRequest>(R"({"machine":"a","cli":"b","id":"c"})"), "fileId");
}

TEST(GoogleDriveRecords, FilesQueryEscapesAllButUnreserved)
{
    struct Row {
        QString value;
        const char* escaped;
    };
    // Characters outside ASCII are escaped byte by byte in UTF-8, so one accented letter becomes
    // two groups and each Japanese character three. The plus sign must be escaped because many
    // servers read it as a space in a query.
    const Row rows[] = {
        {QStringLiteral("Az09-._~"), "Az09-._~"},
        {QStringLiteral("a b"), "a%20b"},
        {QStringLiteral("a&b=c"), "a%26b%3Dc"},
        {QStringLiteral("+/?#%"), "%2B%2F%3F%23%25"},
        {QStringLiteral("!*'();:@$,"), "%21%2A%27%28%29%3B%3A%40%24%2C"},
        {QStringLiteral("caf\u00E9"), "caf%C3%A9"},
        {QStringLiteral("\u65E5\u672C"), "%E6%97%A5%E6%9C%AC"},
    };
    for (const Row& row : rows) {
        // The arguments are the search text, the folder and the page token. Those not given leave
        // no key behind, and the first one present follows the question mark.
        EXPECT_EQ(Endpoint::googleDriveFiles(row.value, std::nullopt, std::nullopt).path(),
                  QStringLiteral("/api/google/drive/files?q=") + QString::fromLatin1(row.escaped))
            << row.value.toStdString();
        EXPECT_EQ(Endpoint::googleDriveFiles(std::nullopt, row.value, row.value).path(),
                  QStringLiteral("/api/google/drive/files?folderId=") + QString::fromLatin1(row.escaped) +
                      QStringLiteral("&pageToken=") + QString::fromLatin1(row.escaped));
    }
}

TEST(GoogleCloudRecords, StatusPendingAndReply)
{
    const GoogleCloudStatus empty = GoogleCloudStatus::fromJson(QJsonObject(), {});
    EXPECT_FALSE(empty.installed);
    EXPECT_FALSE(empty.signedIn);
    EXPECT_FALSE(empty.pending);
    EXPECT_FALSE(GoogleCloudStatus::fromJson(driveRecordObject(R"({"pending":null})"), {}).pending);
    // An empty object is not the same as null: null means nothing is pending, but an object must
    // have its url.
    EXPECT_EQ(driveDecodeFailurePath<GoogleCloudStatus>(R"({"pending":{}})"), "pending.url");
    EXPECT_EQ(driveDecodeFailurePath<GoogleCloudStatus>(R"({"installed":"yes"})"), "installed");
    EXPECT_EQ(driveDecodeFailurePath<GoogleCloudStatus>(R"({"pending":{"url":"https://a","expiresAt":5}})"), "pending.expiresAt");

    const GoogleCloudReply bare = GoogleCloudReply::fromJson(QJsonObject(), {});
    EXPECT_FALSE(bare.ok);
    EXPECT_FALSE(bare.error);
    EXPECT_FALSE(bare.startAgain);
    EXPECT_EQ(GoogleCloudReply::fromJson(driveRecordObject(R"({"error":"nope"})"), {}).error, "nope");
    // The error may be a text or an object with a "message". Other shapes read as none and do not
    // throw, so the rest of the reply stays usable.
    EXPECT_EQ(GoogleCloudReply::fromJson(driveRecordObject(R"({"error":{"message":"inner"}})"), {}).error, "inner");
    EXPECT_FALSE(GoogleCloudReply::fromJson(driveRecordObject(R"({"error":{"code":3}})"), {}).error);
    EXPECT_FALSE(GoogleCloudReply::fromJson(driveRecordObject(R"({"error":7,"ok":true})"), {}).error);
    // A wrong type reads as false here, while "ok" and "url" below fail on one.
    EXPECT_FALSE(GoogleCloudReply::fromJson(driveRecordObject(R"({"startAgain":"yes"})"), {}).startAgain);
    EXPECT_TRUE(GoogleCloudReply::fromJson(driveRecordObject(R"({"startAgain":true})"), {}).startAgain);
    EXPECT_EQ(driveDecodeFailurePath<GoogleCloudReply>(R"({"ok":"true"})"), "ok");
    EXPECT_EQ(driveDecodeFailurePath<GoogleCloudReply>(R"({"url":1})"), "url");
}

TEST(GoogleCloudRecords, MinutesLeftAndBrowserURL)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-19T12:00:00Z"), Qt::ISODate);
    // Builds a pending sign-in that expires the given number of seconds after now; a negative
    // number puts the expiry in the past.
    const auto ahead = [&](qint64 seconds) {
        return GoogleCloudPending{"https://a", std::nullopt, now.addSecs(seconds).toString(Qt::ISODate)}.minutesLeft(now);
    };
    // 10 is the fallback for an expiry that is missing, unreadable or not later than now.
    // Otherwise the time is rounded to the nearest minute but never below 1: 29 seconds gives 1,
    // 89 gives 1 and 90 gives 2.
    EXPECT_EQ(ahead(0), 10); // not later than now
    EXPECT_EQ(ahead(29), 1);
    EXPECT_EQ(ahead(30), 1);
    EXPECT_EQ(ahead(59), 1);
    EXPECT_EQ(ahead(89), 1);
    EXPECT_EQ(ahead(90), 2);
    EXPECT_EQ(ahead(600), 10);
    EXPECT_EQ(ahead(601), 10);
    EXPECT_EQ(ahead(-1), 10);
    EXPECT_EQ((GoogleCloudPending{"https://a", std::nullopt, QStringLiteral("2026-12-19T12:05:00.250Z")}.minutesLeft(now)), 5);
    // 13:30 at +01:00 is 12:30 UTC, so 30 minutes remain. The fallback of 10 is therefore not an
    // upper limit.
    EXPECT_EQ((GoogleCloudPending{"https://a", std::nullopt, QStringLiteral("2026-12-19T13:30:00+01:00")}.minutesLeft(now)), 30);
    // A space in place of the "T" and no zone make the time unreadable, which gives the fallback
    // and not 5.
    EXPECT_EQ((GoogleCloudPending{"https://a", std::nullopt, QStringLiteral("2026-12-19 12:05:00")}.minutesLeft(now)), 10);
    EXPECT_EQ((GoogleCloudPending{"https://a", std::nullopt, std::nullopt}.minutesLeft(now)), 10);

    EXPECT_EQ(GoogleCloudPending{"https://accounts.google.com/o?x=1"}.browserURL(), QUrl("https://accounts.google.com/o?x=1"));
    EXPECT_FALSE(GoogleCloudPending{"http://accounts.google.com/o"}.browserURL());
    // QUrl turns a scheme into lower case, so this refusal has to come from looking at the text as
    // given.
    EXPECT_FALSE(GoogleCloudPending{"HTTPS://accounts.google.com/o"}.browserURL());
    // The right scheme is not enough; the address must also name a host.
    EXPECT_FALSE(GoogleCloudPending{"https:///nohost"}.browserURL());
    EXPECT_FALSE(GoogleCloudPending{"not a url at all"}.browserURL());
}
