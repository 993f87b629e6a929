// The pure rules behind the connected apps page: which Google Cloud card
// shows, which reading wins, the minutes a link still works, the saved
// client's id and the texts of the connected-app rows.
#include "TolvaneKit/models/connections/ConnectedApp.h"
#include "TolvaneKit/views/connections/ConnectionRowParts.h"
#include "TolvaneKit/views/connections/GoogleClientSection.h"
#include "TolvaneKit/views/connections/GoogleCloudCard.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::GoogleCloudCard;

namespace {

// A fixed UTC instant that the time cases are offset from, so no expected value depends on the
// machine's clock or time zone.
const QDateTime kCardT0 = QDateTime::fromString(QStringLiteral("2026-12-19T10:00:00Z"), Qt::ISODate);

// Takes optionals so that a case can tell a missing value from an empty one. The two differ below:
// a missing account gets a substitute text on the Ready card, an empty one is kept.
GoogleCloudAccountSummary cardSummary(std::optional<QString> account, std::optional<bool> signedIn, std::optional<QString> project = std::nullopt)
{
    GoogleCloudAccountSummary s;
    s.account = std::move(account);
    s.signedIn = signedIn;
    s.project = std::move(project);
    return s;
}

// The defaults describe a finished, successful load without a failure reason or read time, so a
// case spells out only what departs from that. The read time matters only to the tests that
// compare it with the CLI status time.
ConnectionFacts cardFacts(std::optional<GoogleCloudAccountSummary> cloud, bool connected, bool loaded = true, bool failed = false,
                          std::optional<QString> reason = std::nullopt, std::optional<QDateTime> readAt = std::nullopt)
{
    ConnectionFacts f;
    f.cloud = std::move(cloud);
    f.googleAccountConnected = connected;
    f.loaded = loaded;
    f.statusLoadFailed = failed;
    f.cloudFailureReason = std::move(reason);
    f.factsReadAt = readAt;
    return f;
}

} // namespace

// card() takes no times: its second argument outranks the summary when it is false and raises no
// objection when it is nullopt. Ready therefore needs a summary that says true and a second
// argument that is not false.
TEST(GoogleCloudCardRules, EachCombinationOfSummaryAccountAndCliStatusChoosesOneCard)
{
    // The expected value is a whole Card, so the comparison covers the texts carried by Ready and
    // NeedsRepair as well as the kind of card.
    struct Case {
        const char* name;
        std::optional<ConnectionFacts> facts;
        std::optional<bool> cliSignedIn;
        Card expected;
    };
    // The fallback is taken from the constant itself, so rewording that sentence does not break
    // the table. A reason held in the facts replaces it, as the "Tap Repair." case shows.
    const QString repairText = QString::fromLatin1(notSignedInReason);
    // Without a usable sign-in, a connected account leads to NeedsRepair. With no account, the
    // load state decides: NeedsGoogleConnection only after a good load, Checking while the load is
    // unfinished or has failed, so that a missing answer is not shown as a missing connection.
    const QList<Case> cases{
        {"no connections store", std::nullopt, true, NeedsGoogleConnection{}},
        {"signed-in summary, CLI agrees", cardFacts(cardSummary("a@b", true, "p1"), true), true, Ready{"a@b", "p1"}},
        {"signed-in summary, CLI never read", cardFacts(cardSummary("a@b", true), true), std::nullopt, Ready{"a@b", std::nullopt}},
        {"signed-in summary without account", cardFacts(cardSummary(std::nullopt, true), false), true, Ready{"your connected Google account", std::nullopt}},
        {"signed-in summary with empty account", cardFacts(cardSummary(QString(), true), false), true, Ready{QString(), std::nullopt}},
        {"signed-in summary, newer CLI says no, account connected", cardFacts(cardSummary("a@b", true), true), false, NeedsRepair{repairText}},
        {"summary not signed in, account connected with reason", cardFacts(cardSummary("a@b", false), true, true, false, "Tap Repair."), true,
         NeedsRepair{"Tap Repair."}},
        {"account connected, no summary, no reason", cardFacts(std::nullopt, true), std::nullopt, NeedsRepair{repairText}},
        {"loaded, nothing connected", cardFacts(std::nullopt, false), std::nullopt, NeedsGoogleConnection{}},
        {"not loaded yet", cardFacts(std::nullopt, false, false), std::nullopt, Checking{}},
        {"last load failed", cardFacts(std::nullopt, false, true, true), std::nullopt, Checking{}},
        {"signed-in summary, newer CLI says no, nothing connected", cardFacts(cardSummary("a@b", true), false), false, NeedsGoogleConnection{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(card(c.facts, c.cliSignedIn), c.expected);
    }
}

// Runs four functions on the same pair of read times, because the sign-in state, account and
// project on the card have to agree on which source is the newer one.
TEST(GoogleCloudCardRules, TheNewerReadingWinsAndEqualTimesGiveTheCliStatus)
{
    // A nullopt in list builds facts without a summary, and a nullopt in effective means that the
    // sign-in state is unknown rather than false.
    struct Case {
        const char* name;
        std::optional<QDateTime> statusReadAt;
        std::optional<QDateTime> factsReadAt;
        bool cli;
        std::optional<bool> list;
        std::optional<bool> effective;
        bool listNewer;
    };
    // Where both readings exist they disagree, so the result reveals the winner: with facts one
    // second newer, cli true and list false give false. A status that was never read lets the list
    // decide the sign-in, yet listNewer stays false because there is no time to compare with.
    const QList<Case> cases{
        {"facts newer", kCardT0, kCardT0.addSecs(1), true, false, false, true},
        {"status newer", kCardT0.addSecs(1), kCardT0, true, false, true, false},
        {"equal times", kCardT0, kCardT0, false, true, false, false},
        {"status never read", std::nullopt, kCardT0, false, true, true, false},
        {"status never read, no summary", std::nullopt, kCardT0, false, std::nullopt, std::nullopt, false},
        {"facts never read", kCardT0, std::nullopt, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectionFacts facts = cardFacts(c.list ? std::optional(cardSummary("list@b", *c.list, "list-project")) : std::nullopt, true, true,
                                                false, std::nullopt, c.factsReadAt);
        EXPECT_EQ(effectiveSignedIn(c.cli, c.statusReadAt, facts), c.effective);
        EXPECT_EQ(listFactsAreNewer(facts, c.statusReadAt), c.listNewer);
        // The condition on c.list tests presence, not its value. In "facts newer" the list says
        // false, and its account is still the one shown.
        EXPECT_EQ(shownAccount("cli@b", facts, c.statusReadAt), c.listNewer && c.list ? "list@b" : "cli@b");
        // The project follows the same comparison of times, so for "facts newer" it is
        // list-project and for "equal times" cli-project.
        EXPECT_EQ(shownProject("cli-project", facts, c.statusReadAt),
                  c.listNewer ? (c.list ? std::optional<QString>("list-project") : std::nullopt) : std::optional<QString>("cli-project"));
    }
    // Without a connections store the CLI status counts once read, none before.
    EXPECT_EQ(effectiveSignedIn(true, kCardT0, std::nullopt), true);
    // A CLI value without a read time is only a default, so the true passed here must not count as
    // a sign-in.
    EXPECT_EQ(effectiveSignedIn(true, std::nullopt, std::nullopt), std::nullopt);
    EXPECT_FALSE(listFactsAreNewer(std::nullopt, kCardT0));
    // Newer facts whose summary has an empty account name the connected account.
    const ConnectionFacts empty = cardFacts(cardSummary(QString(), true), true, true, false, std::nullopt, kCardT0.addSecs(5));
    // shownAccount() replaces an empty account as well as a missing one, whereas card() above
    // keeps the empty text in Ready.
    EXPECT_EQ(shownAccount("cli@b", empty, kCardT0), "your connected Google account");
}

// A null project and an empty one must both read "none set", so the line never ends in a bare
// label.
TEST(GoogleCloudCardRules, ReadyLinesAndMinutesLeft)
{
    EXPECT_EQ(readyLine("a@b", QString("proj")), "Google Cloud ready: a@b, project proj");
    EXPECT_EQ(readyLine("a@b", QString()), "Google Cloud ready: a@b, project none set");
    EXPECT_EQ(readyLine("a@b", std::nullopt), "Google Cloud ready: a@b, project none set");

    struct Case {
        const char* name;
        std::optional<QString> expiresAt;
        const char* line;
    };
    // Seconds are rounded to the nearest minute and raised to at least 1: 601 / 60 = 10.02 gives
    // 10, 631 / 60 = 10.52 gives 11, and 20 / 60 = 0.33 gives 1. A missing, unreadable or past
    // expiry falls back to 10. The fractional case needs a parser that accepts milliseconds,
    // otherwise it would fall back too.
    const QList<Case> cases{
        {"no expiry", std::nullopt, "Link works for 10 minutes"},
        {"unreadable expiry", QString("soon"), "Link works for 10 minutes"},
        {"in the past", kCardT0.addSecs(-30).toString(Qt::ISODate), "Link works for 10 minutes"},
        {"20 seconds", kCardT0.addSecs(20).toString(Qt::ISODate), "Link works for 1 minutes"},
        {"601 seconds", kCardT0.addSecs(601).toString(Qt::ISODate), "Link works for 10 minutes"},
        {"631 seconds", kCardT0.addSecs(631).toString(Qt::ISODate), "Link works for 11 minutes"},
        {"fractional seconds", kCardT0.addMSecs(90'500).toString(Qt::ISODateWithMs), "Link works for 2 minutes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoogleCloudPending pending;
        pending.url = "https://accounts.google.com/o/oauth2/auth";
        pending.expiresAt = c.expiresAt;
        // The current time is passed in, which lets the test place the expiry exactly 20 or 601
        // seconds ahead.
        EXPECT_EQ(minutesLeftLine(pending, kCardT0), c.line);
    }
}

TEST(ConnectedAppTexts, AppNamesSummariesChecksAndPrompts)
{
    struct NameCase {
        const char* id;
        const char* name;
    };
    // GMAIL becoming Gmail shows that a known id is matched regardless of case. An unknown id only
    // has its first letter raised, so slack changes and SLACK stays. The empty id guards the
    // access to that first letter.
    for (const NameCase& c : QList<NameCase>{{"gmail", "Gmail"}, {"GMAIL", "Gmail"}, {"drive", "Drive"}, {"Calendar", "Calendar"},
                                             {"slack", "Slack"}, {"SLACK", "SLACK"}, {"x", "X"}, {"", ""}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ConnectedApp::appName(c.id), c.name);
    }
    EXPECT_EQ(ConnectedApp::summary({"drive", "gmail", "notion"}), "Drive · Gmail · Notion");
    EXPECT_EQ(ConnectedApp::summary({}), "");

    // With no service connected the summary still needs a word for the row, while labels() stays
    // empty for callers that list the services.
    GoogleConnectedServices none{false, false, false, false};
    EXPECT_EQ(none.summary(), "Connected");
    EXPECT_TRUE(none.labels().isEmpty());
    GoogleConnectedServices all{true, true, true, true};
    // With every flag set, this fixes the order of the labels but not which flag yields which
    // label.
    EXPECT_EQ(all.labels(), QStringList({"Google Drive", "Google Cloud", "Gmail", "Google Calendar"}));

    struct CheckCase {
        ConnectionCheck check;
        const char* line;
    };
    // The separator depends on whether a detail is present, not on whether it has text: nullopt
    // ends the line after the verdict, an empty string still adds " · ".
    for (const CheckCase& c : QList<CheckCase>{{{"gmail", true, QString("inbox read")}, "Gmail: works · inbox read"},
                                               {{"drive", false, std::nullopt}, "Drive: problem"},
                                               {{"calendar", true, QString()}, "Calendar: works · "}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ConnectionRowParts::checkLine(c.check), c.line);
    }
    EXPECT_EQ(ConnectionRowParts::disconnectPrompt("a@b", "Google Drive · Gmail"),
              "Disconnect a@b? Every CLI loses access to Google Drive · Gmail.");
    // The list of services is inserted as given, so an empty one leaves the sentence without a
    // name before its full stop.
    EXPECT_EQ(ConnectionRowParts::disconnectPrompt("a@b", ""), "Disconnect a@b? Every CLI loses access to .");
}

TEST(GoogleClientSectionRules, SavedIdsRedirectAndWhenSavingMayStart)
{
    struct IdCase {
        const char* id;
        const char* shown;
    };
    // At most eight characters are kept and the ellipsis is always added, even when nothing was
    // cut: 12345 becomes 12345… and an empty id becomes the ellipsis alone.
    for (const IdCase& c : QList<IdCase>{{"12345678901234", "12345678…"}, {"12345", "12345…"}, {"", "…"}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ConnectionsGoogleClient::masked(c.id), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(GoogleClientSection::activeRedirectURL("https://home.example/cb"), "https://home.example/cb");
    // Only the path is checked, because the host of the fallback address is not part of this rule.
    EXPECT_TRUE(GoogleClientSection::activeRedirectURL(QString()).endsWith("/api/connections/google/callback"));
    EXPECT_EQ(GoogleClientSection::credentialsConsoleURL().path(), "/apis/credentials");

    struct SaveCase {
        const char* id;
        const char* secret;
        bool saving;
        bool may;
    };
    // Both fields need at least one character that is not white space, tabs and line breaks
    // included, and a save already running blocks the next one even with valid fields.
    for (const SaveCase& c : QList<SaveCase>{{"id", "s", false, true},
                                             {"  id  ", " s ", false, true},
                                             {"   ", "secret", false, false},
                                             {"id", "\n\t ", false, false},
                                             {"", "", false, false},
                                             {"id", "s", true, false}}) {
        SCOPED_TRACE(std::string(c.id) + "|" + c.secret);
        EXPECT_EQ(GoogleClientSection::canSave(c.id, c.secret, c.saving), c.may);
    }
}
