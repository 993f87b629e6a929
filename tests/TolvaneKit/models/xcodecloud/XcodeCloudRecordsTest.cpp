// The Xcode Cloud answers (strict where the server must say something) and
// the pane's texts worked out from them: reasons, latest line, copy rows.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/xcodecloud/XcodeCloudPaneText.h"
#include "TolvaneKit/models/xcodecloud/XcodeCloudStatus.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// Parses and decodes in one step. The starting path is empty, so the paths in errors begin at the
// answer's own keys, such as apps[0].bundleId.
XcodeCloudStatus xcodeStatus(const char* text)
{
    return json::decode<XcodeCloudStatus>(json::parse(QByteArray(text)), QString());
}

// Decodes one app by itself, so the text tests need no status around it.
XcodeCloudApp xcodeApp(const char* text)
{
    return json::decode<XcodeCloudApp>(json::parse(QByteArray(text)), QString());
}

// The list of apps must be there and not be null, though it may be empty. Other members may be
// missing, but if sent they must have the right type.
TEST(XcodeCloudRecords, StatusDecodesStrictlyWhereItMust)
{
    const XcodeCloudStatus empty = xcodeStatus(R"({"apps":[]})");
    EXPECT_TRUE(empty.apps.isEmpty());
    // Without canWrite the answer reads as no write access, so a silent server never enables
    // filling.
    EXPECT_FALSE(empty.canWrite || empty.checkedAt || empty.refresh);
    // A null refresh equals a missing one, while an empty refresh object is refused below because
    // running is required inside it.
    EXPECT_FALSE(xcodeStatus(R"({"apps":[],"refresh":null})").refresh);
    EXPECT_TRUE(xcodeStatus(R"({"apps":[],"refresh":{"running":true}})").refresh->running);

    const std::pair<const char*, const char*> refused[] = {
        {R"({})", "apps"},
        {R"({"apps":null})", "apps"},
        {R"({"apps":[],"refresh":{}})", "refresh.running"},
        {R"({"apps":[{"name":"No id"}]})", "apps[0].bundleId"},
        {R"({"apps":[],"canWrite":"yes"})", "canWrite"},
        {R"({"apps":[{"bundleId":"a","latestRun":{"number":"3"}}]})", "apps[0].latestRun.number"},
    };
    for (const auto& [text, path] : refused) {
        try {
            xcodeStatus(text);
            // Reached when decoding accepts the text. The failure is recorded and the other
            // refusals are still tried.
            ADD_FAILURE() << text;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(path)) << text;
        }
    }
}

TEST(XcodeCloudRecords, CompletedCountsOnlyExactlyDone)
{
    EXPECT_EQ(xcodeApp(R"({"bundleId":"a"})").completed(), 0);
    // Only the product counts here: "Done" differs in case and firstRun has no state, so one step
    // out of three is completed.
    const XcodeCloudApp app =
        xcodeApp(R"({"bundleId":"a","steps":{"product":{"state":"done"},"workflow":{"state":"Done"},"firstRun":{}}})");
    EXPECT_EQ(app.completed(), 1);
    EXPECT_EQ(app.id(), "a");
    // An empty run is a run, unlike a missing one.
    EXPECT_TRUE(xcodeApp(R"({"bundleId":"a","latestRun":{}})").latestRun.has_value());
    // The difference shows in the latest line, where an empty run reads "Run #0 · unknown" and a
    // missing one gives no text.
    EXPECT_FALSE(xcodeApp(R"({"bundleId":"a"})").latestRun.has_value());
}

// The run id decides whether a run is said to have started; the number is just printed and falls
// back to 0. The build number part appears when it was sent. A missing workflow id leaves a gap of
// two spaces in the text.
TEST(XcodeCloudRecords, FillNoticeNamesWhatTheServerDid)
{
    struct Case {
        const char* reply;
        const char* notice;
    };
    const Case cases[] = {
        {R"({"workflowId":"W","runId":"r","number":3,"buildNumber":12})", "Workflow W saved · Build number: 12 · run #3 started"},
        {R"({"workflowId":"W"})", "Workflow W saved · no run started yet"},
        {R"({"runId":"r"})", "Workflow  saved · run #0 started"},
        {R"({})", "Workflow  saved · no run started yet"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(json::decode<XcodeCloudFillReply>(json::parse(QByteArray(c.reply)), QString()).notice(), c.notice) << c.reply;
    // The number may be missing, but text in its place is an error and does not fall back to 0.
    EXPECT_THROW(json::decode<XcodeCloudFillReply>(json::parse(R"({"number":"3"})"), QString()), JsonError);
}

TEST(XcodeCloudPaneText, TheFillButtonsReasonsInOrder)
{
    const XcodeCloudStatus writable = xcodeStatus(R"({"apps":[],"canWrite":true})");
    const XcodeCloudStatus viewOnly = xcodeStatus(R"({"apps":[],"canWrite":false,"checkedAt":"x"})");
    struct Case {
        const char* app;
        std::optional<XcodeCloudStatus> status;
        std::optional<QString> reason;
    };
    // Meets all the conditions that lie in the app itself, so the last three cases differ in the
    // status alone.
    const char* ready = R"({"bundleId":"a","steps":{"product":{"state":"done"}},"containerFilePath":"A.xcodeproj","scheme":"A"})";
    const Case cases[] = {
        {R"({"bundleId":"a"})", writable, "Waiting for App Store Connect to report the product."},
        {R"({"bundleId":"a","steps":{}})", writable, "Waiting for App Store Connect to report the product."},
        {R"({"bundleId":"a","steps":{"product":{"state":"todo"},"buildValid":{"state":"done"}}})", writable,
         "Already done — TestFlight has a valid build."},
        {R"({"bundleId":"a","steps":{"product":{}}})", writable, "Waiting for App Store Connect to report the product."},
        {R"({"bundleId":"a","steps":{"product":{"state":"todo"}}})", writable, "Create the product in App Store Connect first."},
        {R"({"bundleId":"a","steps":{"product":{"state":"pending"}}})", writable, "Waiting for App Store Connect to report the product."},
        {R"({"bundleId":"a","steps":{"product":{"state":"done"}},"containerFilePath":"A.xcodeproj"})", writable,
         "Catalog incomplete. See the notes for the project path or scheme."},
        {ready, viewOnly, "Install the App Manager key on the server."},
        {ready, std::nullopt, "Install the App Manager key on the server."},
        {ready, writable, std::nullopt},
    };
    // An empty reason means the button is enabled. A status that hasn't arrived is treated like
    // one without write access.
    for (const Case& c : cases) EXPECT_EQ(XcodeCloudPaneText::disabledReason(xcodeApp(c.app), c.status), c.reason) << c.app;

    // Write access is enough for this line, even with no checkedAt. Without it, checkedAt
    // separates a finished check that found no access from one that hasn't happened yet, so the
    // same canWrite of false gives two different texts.
    EXPECT_EQ(XcodeCloudPaneText::accessLine(writable), "Server can fill workflows");
    EXPECT_EQ(XcodeCloudPaneText::accessLine(viewOnly),
              "View only — Tolvane can't create workflows (its Apple key has the Developer role)");
    EXPECT_EQ(XcodeCloudPaneText::accessLine(xcodeStatus(R"({"apps":[],"canWrite":false})")), "Checking Apple access…");
    EXPECT_EQ(XcodeCloudPaneText::accessLine(std::nullopt), "Checking Apple access…");
}

TEST(XcodeCloudPaneText, LatestLineSummaryCopyRowsAndKitWarning)
{
    EXPECT_EQ(XcodeCloudPaneText::latestText(xcodeApp(R"({"bundleId":"a"})")), "");
    // Missing fields inside a run or build get placeholders: number 0, state "unknown" and a blank
    // version, which leaves two spaces after "Build".
    EXPECT_EQ(XcodeCloudPaneText::latestText(xcodeApp(R"({"bundleId":"a","latestRun":{},"latestBuild":{}})")),
              "Run #0 · unknown · Build  · unknown");
    EXPECT_EQ(XcodeCloudPaneText::latestText(
                  xcodeApp(R"({"bundleId":"a","latestRun":{"number":4,"executionProgress":"RUNNING"},"latestBuild":{"version":"1.2","processingState":"VALID"}})")),
              "Run #4 · RUNNING · Build 1.2 · VALID");

    // A valid build alone makes an app count as fully set up; the first app has no other step and
    // is still counted.
    const XcodeCloudStatus two = xcodeStatus(R"({"apps":[{"bundleId":"a","steps":{"buildValid":{"state":"done"}}},{"bundleId":"b"}]})");
    EXPECT_EQ(XcodeCloudPaneText::summary(two), "2 apps · 1 fully set up");
    // The noun is not adjusted to the number, so one app reads "1 apps".
    EXPECT_EQ(XcodeCloudPaneText::summary(xcodeStatus(R"({"apps":[{"bundleId":"a"}]})")), "1 apps · 0 fully set up");

    using Rows = QList<std::pair<QString, QString>>;
    // Repository, branch and destination are present even for a bare app, where a missing repo
    // name leaves just the prefix. Project, scheme and signing rows appear once they have a value,
    // in the fixed order shown next.
    EXPECT_EQ(XcodeCloudPaneText::copyRows(xcodeApp(R"({"bundleId":"a"})")),
              (Rows{{"Repository", "Drovanix/"}, {"Branch", "main"}, {"Destination", "TestFlight Internal"}}));
    EXPECT_EQ(XcodeCloudPaneText::copyRows(
                  xcodeApp(R"({"bundleId":"a","repo":{"name":"r"},"containerFilePath":"P","scheme":"S","signingNote":"N"})")),
              (Rows{{"Repository", "Drovanix/r"}, {"Branch", "main"}, {"Project", "P"}, {"Scheme", "S"},
                    {"Destination", "TestFlight Internal"}, {"Signing", "N"}}));
    // No warning when the kit is on main. The comparison is case-sensitive, as Git branch names
    // are, so "Main" below is another branch and does warn.
    EXPECT_FALSE(XcodeCloudPaneText::kitBranchWarning(xcodeApp(R"({"bundleId":"a","kitBranch":"main"})")));
    EXPECT_EQ(XcodeCloudPaneText::kitBranchWarning(xcodeApp(R"({"bundleId":"a","kitBranch":"Main"})")),
              "The Xcode Cloud kit is on branch Main. Merge it into main first, or choose that branch.");
}

} // namespace
