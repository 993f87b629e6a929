// The page viewer's pure rules: the paint watchdog, the open timing line,
// the "tnPage" and "tnSecretRequest" formats, the scripts the app runs in a
// page and the vault error throttle.
#include "TolvaneKit/models/pages/PageLoadWatchdog.h"
#include "TolvaneKit/models/pages/PageOpenTiming.h"
#include "TolvaneKit/models/pages/PageScriptText.h"
#include "TolvaneKit/models/pages/PageSecretRequest.h"
#include "TolvaneKit/models/pages/PageSubmitMessage.h"
#include "TolvaneKit/models/pages/PageVaultErrorThrottle.h"
#include "TolvaneKit/models/pages/PageViewerPolicy.h"

#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// Twenty-two characters, the length a page id must have, so a refusal in these tests comes from
// the value under test and not from a malformed page id.
const QString kRulesPage = QStringLiteral("RlsPlanDemoPage0000001");

TEST(PageLoadWatchdogRules, SixSecondsThenEightThenTheErrorView)
{
    PageLoadWatchdog watchdog;
    EXPECT_FALSE(watchdog.isWatching());
    EXPECT_EQ(watchdog.begin(), 6000);
    EXPECT_TRUE(watchdog.isWatching());
    // The first timeout asks for another load and the second gives up, so the caller has to call
    // begin again after a retry to get the longer wait.
    EXPECT_EQ(watchdog.timeout(), PageLoadWatchdog::Decision::retry);
    EXPECT_EQ(watchdog.begin(), 8000);
    EXPECT_EQ(watchdog.timeout(), PageLoadWatchdog::Decision::fail);
    // A failure does not give the first attempt back: until reset or finish is called, a further
    // begin still waits 8000 ms.
    EXPECT_EQ(watchdog.begin(), 8000);

    watchdog.reset();
    watchdog.begin();
    // Commit ends the watch. A timeout that arrives after it answers fail and not retry, so a late
    // timer cannot start a second load of a page that has already committed.
    watchdog.commit();
    EXPECT_FALSE(watchdog.isWatching());
    EXPECT_EQ(watchdog.timeout(), PageLoadWatchdog::Decision::fail);
    watchdog.finish();
    EXPECT_FALSE(watchdog.isWatching());
    EXPECT_EQ(watchdog.begin(), 6000) << "a load after the finish is a new first attempt";
}

TEST(PageOpenTimingRules, MarksKeepTheirFirstValueAndTheLineShowsMissingOnes)
{
    PageOpenTiming timing;
    timing.createdMs = 1000;
    timing.mark(QStringLiteral("start"), 1000);
    timing.mark(QStringLiteral("ticket"), 2999);
    // This second "start" must be ignored. Had it replaced the first, the line below would show
    // start_ms=4000 (5000 - 1000).
    timing.mark(QStringLiteral("start"), 5000);
    // Marks are printed relative to createdMs: 1000 - 1000 gives 0 and 2999 - 1000 gives 1999. A
    // mark that was never set prints "-", which keeps it apart from a real 0.
    EXPECT_EQ(timing.line(),
              "page-open timing path=direct warm=no start_ms=0 ticket_ms=1999 nav_ms=- commit_ms=- finish_ms=-");
    // The path is a plain field and has nothing to do with the mark that is also called "ticket".
    // Changing it after the marks leaves their times as they were.
    timing.path = QStringLiteral("ticket");
    timing.warm = true;
    EXPECT_TRUE(timing.line().startsWith("page-open timing path=ticket warm=yes start_ms=0"));
}

TEST(PageSubmitMessageRules, AcceptsOnlyTheSubmittedEventOfThisPage)
{
    // An undefined title leaves the key out altogether, so one helper builds messages both with
    // and without sessionTitle.
    const auto message = [](QJsonValue title) {
        QJsonObject body{{"event", "submitted"}, {"pageId", kRulesPage}};
        if (!title.isUndefined()) body.insert("sessionTitle", title);
        return QJsonValue(body);
    };
    EXPECT_EQ(PageSubmitMessage::sessionTitle(message(" \n Rewrite the flow \t\n"), kRulesPage), "Rewrite the flow");
    // A missing, blank or non-text title does not reject the message. It is still accepted, with a
    // general name in place of the title.
    for (const QJsonValue& blank : {QJsonValue(QJsonValue::Undefined), QJsonValue(""), QJsonValue("   "), QJsonValue(42)})
        EXPECT_EQ(PageSubmitMessage::sessionTitle(message(blank), kRulesPage), "your session");
    // A long title is cut to 120 characters and not refused, unlike the label of a secret request,
    // which is refused above 120.
    EXPECT_EQ(PageSubmitMessage::sessionTitle(message(QString(200, QLatin1Char('t'))), kRulesPage)->size(), 120);

    EXPECT_FALSE(PageSubmitMessage::sessionTitle(QJsonValue("submitted"), kRulesPage)) << "not an object";
    // The event name is compared with its case, so "Submitted" is another event.
    EXPECT_FALSE(PageSubmitMessage::sessionTitle(QJsonObject{{"event", "Submitted"}, {"pageId", kRulesPage}}, kRulesPage));
    EXPECT_FALSE(PageSubmitMessage::sessionTitle(QJsonObject{{"event", "submitted"}, {"pageId", "ChecklistDemoPage00002"}},
                                                 kRulesPage));
    // A message that leaves out pageId is refused as well; a missing id does not count as a match.
    EXPECT_FALSE(PageSubmitMessage::sessionTitle(QJsonObject{{"event", "submitted"}}, kRulesPage));
    EXPECT_EQ(PageSubmitMessage::toastText("Release"), "Answers saved for Release");
}

TEST(PageSecretRequestRules, EveryKeyIsCheckedWhole)
{
    // The event and page id are right in every request built here, so a refused case can only be
    // due to the id, the name or the label.
    const auto request = [](const QString& id, const QString& name, const QString& label) {
        return QJsonValue(QJsonObject{{"event", "secretRequest"}, {"pageId", kRulesPage}, {"requestId", id},
                                      {"name", name}, {"label", label}});
    };
    const QString id16(16, QLatin1Char('a'));
    struct Case {
        QString id, name, label;
        bool accepted;
    };
    // The pairs around a limit fix the ranges: ids pass at 16 and 100 characters and fail at 15
    // and 101, labels pass at 120 and fail at 121 or when empty. Names may hold blanks, dots,
    // dashes and underscores but no slash, colon or line end. Labels may not hold control
    // characters or the invisible U+200D. The label of 120 U+65E5 characters takes 360 bytes in
    // UTF-8 and still passes, so the limit counts characters and not bytes.
    const QList<Case> cases{
        {id16, "DEPLOY_KEY", "The key", true},
        {QString(15, QLatin1Char('a')), "DEPLOY_KEY", "The key", false},
        {QString(100, QLatin1Char('b')), "DEPLOY_KEY", "The key", true},
        {QString(101, QLatin1Char('b')), "DEPLOY_KEY", "The key", false},
        {id16 + ".", "DEPLOY_KEY", "The key", false},
        {id16 + " x", "DEPLOY_KEY", "The key", false},
        {id16, "deploy key.v2 - prod", "The key", true},
        {id16, "deploy/key", "The key", false},
        {id16, "deploy:key", "The key", false},
        {id16, "deploy\nkey", "The key", false},
        {id16, QString(161, QLatin1Char('n')), "The key", false},
        {id16, "KEY", QString(120, QLatin1Char('l')), true},
        {id16, "KEY", QString(121, QLatin1Char('l')), false},
        {id16, "KEY", "", false},
        {id16, "KEY", "tab\there", false},
        {id16, "KEY", "line\nend", false},
        {id16, "KEY", QString::fromUtf8("zero\u200Dwidth"), false},
        {id16, "KEY", QString(120, QChar(0x65E5)), true},
        {id16, "KEY", "  blanks around  ", true},
    };
    for (const Case& c : cases) {
        const std::optional<PageSecretRequest> parsed = PageSecretRequest::parse(request(c.id, c.name, c.label), kRulesPage);
        EXPECT_EQ(parsed.has_value(), c.accepted) << qPrintable(c.id) << " / " << qPrintable(c.name) << " / " << qPrintable(c.label);
        if (parsed) {
            // The label keeps its outer blanks, as in "  blanks around  ". Parsing either accepts
            // the text as it came or refuses the request, and never repairs it.
            EXPECT_EQ(parsed->label, c.label) << "passed on unchanged";
        }
    }
    EXPECT_FALSE(PageSecretRequest::parse(request(id16, "KEY", "x"), "ChecklistDemoPage00002")) << "another page";
    EXPECT_FALSE(PageSecretRequest::parse(QJsonValue("secretRequest"), kRulesPage)) << "not an object";
    EXPECT_FALSE(PageSecretRequest::parse(QJsonObject{{"event", "secretRequest"}, {"pageId", kRulesPage}, {"requestId", 12},
                                                      {"name", "KEY"}, {"label", "x"}},
                                          kRulesPage))
        << "a number for text";

    // Names that come back from saving have their own check: 1 to 160 characters and no line end.
    EXPECT_TRUE(PageSecretRequest::validSavedName(QString(160, QLatin1Char('n'))));
    EXPECT_FALSE(PageSecretRequest::validSavedName(QString(161, QLatin1Char('n'))));
    EXPECT_FALSE(PageSecretRequest::validSavedName("a\nb"));
    EXPECT_FALSE(PageSecretRequest::validSavedName(""));
}

TEST(PageScriptTextRules, RepliesAreScriptSafe)
{
    const QString id = QStringLiteral("abcdefghijklmnop");
    // The test before the call lets the script do nothing in a page that has not defined the
    // function. Calling it directly would throw there.
    EXPECT_EQ(PageScriptText::secretResolve(id, false, std::nullopt),
              "window.__tnSecretResolve && window.__tnSecretResolve(\"abcdefghijklmnop\",{saved:false})");
    // The name goes into the script as a JSON string, so its quotes arrive escaped and cannot end
    // the literal early.
    EXPECT_EQ(PageScriptText::secretResolve(id, true, QStringLiteral("KEY \"prod\"")),
              "window.__tnSecretResolve && window.__tnSecretResolve(\"abcdefghijklmnop\",{saved:true,name:\"KEY \\\"prod\\\"\"})");
    // Saved without a name is answered as not saved, so a page is never told of a saved secret
    // that it cannot refer to.
    EXPECT_EQ(PageScriptText::secretResolve(id, true, std::nullopt), PageScriptText::secretResolve(id, false, std::nullopt));
    const QString separators = PageScriptText::jsonString(QString::fromUtf8("a\u2028b\u2029c</script>"));
    EXPECT_FALSE(separators.contains(QChar(0x2028)));
    EXPECT_FALSE(separators.contains(QChar(0x2029)));
    EXPECT_TRUE(separators.contains("\\u2028"));
    EXPECT_EQ(PageScriptText::vaultReadyAck(id, true),
              "window.__tnVaultEntryReadyAck && window.__tnVaultEntryReadyAck(\"abcdefghijklmnop\",true)");
}

TEST(PageVaultErrorThrottleRules, OneReportPerKindPerMinute)
{
    PageVaultErrorThrottle throttle;
    EXPECT_TRUE(throttle.admit("entry_ticket_failed", 1000));
    // This is 59,999 ms after the admitted report, one short of the minute.
    EXPECT_FALSE(throttle.admit("entry_ticket_failed", 60'999));
    EXPECT_TRUE(throttle.admit("entry_save_failed", 2000)) << "another kind within the minute";
    // Exactly 60,000 ms after the report at 1000. The refused attempt at 60,999 did not restart
    // the minute, otherwise this one would be refused too.
    EXPECT_TRUE(throttle.admit("entry_ticket_failed", 61'000));
    // An unknown kind is refused even as its first report, so the throttle also works as a filter
    // on kinds.
    EXPECT_FALSE(throttle.admit("something_else", 0));
    EXPECT_EQ(PageVaultErrorThrottle::detail("entry_save_failed"), "Pages vault entry error: entry_save_failed");
}

TEST(PageViewerPolicyPorts, AnotherPortOfThePagesHostIsNotThisPage)
{
    const PageViewerPolicy policy(kRulesPage, TolvanePagesHost::Origin{"http", "127.0.0.1", 47393});
    // The query does not matter for the match; scheme, host, port and page id do the deciding
    // here.
    EXPECT_TRUE(policy.isThisPage(QUrl("http://127.0.0.1:47393/p/" + kRulesPage + "/?tnd=1")));
    EXPECT_FALSE(policy.isThisPage(QUrl("http://127.0.0.1:8787/p/" + kRulesPage + "/")));
    // A port of -1 is how QUrl reports that an address names no port.
    const PageViewerPolicy secure(kRulesPage, TolvanePagesHost::Origin{"https", "pages.tolvane.app", -1});
    EXPECT_TRUE(secure.isThisPage(QUrl("https://pages.tolvane.app/p/" + kRulesPage + "/")));
    // 443 is the default port of https, so naming it means the same origin as leaving it out.
    // Comparing the raw numbers, 443 with -1, would wrongly tell them apart.
    EXPECT_TRUE(secure.isThisPage(QUrl("https://pages.tolvane.app:443/p/" + kRulesPage + "/")));
    EXPECT_FALSE(secure.isThisPage(QUrl("https://pages.tolvane.app:8443/p/" + kRulesPage + "/")));
}

} // namespace
} // namespace tolvane
