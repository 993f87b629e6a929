// The share link records: strict decoding, the state lines of the two link
// records (which differ only in whether an expiry needs fractional seconds),
// the public address and the expiry choices.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sharing/ShareLink.h"
#include "TolvaneKit/models/sharing/WorkspaceShareLink.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

QString shareRecordsLocalDate(const char* iso)
{
    return QLocale().toString(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toLocalTime().date(),
                              QLocale::ShortFormat);
}

TEST(ShareLinkRecords, StateLinesOfBothRecords)
{
    const struct {
        const char* status;
        std::optional<QString> expiresAt;
        QString session;   // the per-session record: fractional seconds required
        QString workspace; // the account-wide record: fractional seconds refused
    } cases[] = {
        {"revoked", QString("2026-03-14T15:04:05.123Z"), "Revoked", "Revoked"},
        {"expired", std::nullopt, "Expired", "Expired"},
        {"active", std::nullopt, "Active · never expires", "Active · never expires"},
        {"paused", std::nullopt, "Active · never expires", "Active · never expires"},
        {"Revoked", std::nullopt, "Active · never expires", "Active · never expires"},
        {"active", QString("2026-03-14T15:04:05.123Z"), "Active · expires " + shareRecordsLocalDate("2026-03-14T15:04:05.123Z"),
         "Active · expires 2026-03-14T15:04:05.123Z"},
        {"active", QString("2026-03-14T15:04:05Z"), "Active · expires 2026-03-14T15:04:05Z",
         "Active · expires " + shareRecordsLocalDate("2026-03-14T15:04:05Z")},
        {"active", QString("2026-03-14T23:30:00+05:00"), "Active · expires 2026-03-14T23:30:00+05:00",
         "Active · expires " + shareRecordsLocalDate("2026-03-14T23:30:00+05:00")},
        {"active", QString("next Tuesday"), "Active · expires next Tuesday", "Active · expires next Tuesday"},
        {"active", QString("2026-02-30T10:00:00Z"), "Active · expires 2026-02-30T10:00:00Z",
         "Active · expires 2026-02-30T10:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + c.expiresAt.value_or("-").toStdString());
        EXPECT_EQ((ShareLink{"t", c.status, std::nullopt, c.expiresAt}.statusLabel()), c.session);
        WorkspaceShareLink link;
        link.token = "t";
        link.status = c.status;
        link.expiresAt = c.expiresAt;
        EXPECT_EQ(link.statusLabel(), c.workspace);
    }
}

TEST(ShareLinkRecords, DecodeStrictlyAndKeepUnknownStatuses)
{
    const ShareLink link = ShareLink::fromJson(json::parse(R"({"token":"a","status":"paused","createdAt":"x","other":1})"), {});
    EXPECT_EQ(link, (ShareLink{"a", "paused", QString("x"), std::nullopt}));
    EXPECT_FALSE(link.isActive());
    for (const char* bad : {R"({"status":"active"})", R"({"token":"a"})", R"({"token":null,"status":"active"})",
                            R"({"token":"a","status":"active","expiresAt":3})", R"([])"})
        EXPECT_THROW(ShareLink::fromJson(json::parse(bad), {}), JsonError) << bad;

    const WorkspaceShareLinksResponse none = WorkspaceShareLinksResponse::fromJson(json::parse(R"({"shares":null})"), {});
    EXPECT_TRUE(none.shares.isEmpty());
    try {
        WorkspaceShareLinksResponse::fromJson(json::parse(R"({"shares":[{"token":"a","status":"active"},{"token":"b"}]})"), {});
        FAIL() << "one bad link fails the list";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path(), "shares[1].status");
    }
    EXPECT_FALSE(WorkspaceShareMutationReply::fromJson(json::parse("{}"), {}).ok);
    EXPECT_THROW(WorkspaceShareMutationReply::fromJson(json::parse("[]"), {}), JsonError);
}

TEST(ShareLinkRecords, HeadingsBodiesAddressesAndExpiries)
{
    const struct {
        std::optional<QString> title;
        std::optional<QString> cli;
        QString heading;
    } headings[] = {
        {QString("Fix the backup"), QString("claude"), "Fix the backup · claude"},
        {std::nullopt, std::nullopt, "Shared session · CLI"},
        {QString(""), QString(""), "Shared session · "},
    };
    for (const auto& h : headings) {
        WorkspaceShareLink link;
        link.title = h.title;
        link.cli = h.cli;
        EXPECT_EQ(link.heading(), h.heading);
    }

    EXPECT_EQ(WorkspaceShareMutationRequest::revokeAll().toJsonBytes(), R"({"action":"revokeAll"})");
    EXPECT_EQ(WorkspaceShareMutationRequest::revoke("tok").toJsonBytes(), R"({"action":"revoke","token":"tok"})");

    const QUrl origin("https://app.example.org");
    EXPECT_EQ((ShareLink{"abc-123_x.y~z", "active", {}, {}}.url(origin)), "https://app.example.org/s/abc-123_x.y~z");
    EXPECT_EQ((ShareLink{"a/../b?c#d", "active", {}, {}}.url(origin)), "https://app.example.org/s/a%2F..%2Fb%3Fc%23d")
        << "a token stays one path segment";
    EXPECT_EQ((ShareLink{"t", "active", {}, {}}.url(QUrl("https://app.example.org:8443/ignored?q=1"))), "https://app.example.org:8443/s/t");

    QStringList raw, labels;
    for (const ShareLinkExpiry e : ShareLinkExpiries::allCases()) {
        raw << ShareLinkExpiries::rawValue(e);
        labels << ShareLinkExpiries::label(e);
        EXPECT_EQ(ShareLinkExpiries::fromRawValue(ShareLinkExpiries::rawValue(e)), e);
    }
    EXPECT_EQ(raw, (QStringList{"24h", "7d", "30d", "never"}));
    EXPECT_EQ(labels, (QStringList{"24 hours", "7 days", "30 days", "Never"}));
    EXPECT_FALSE(ShareLinkExpiries::fromRawValue("7 days"));
}

} // namespace
