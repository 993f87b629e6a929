// The sign-in status of a session and the check every sign-in link passes
// before it may reach the browser, with hosts of the test's own.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/interaction/AuthHubOAuthURLValidator.h"
#include "TolvaneKit/models/interaction/SessionSignInStatus.h"

#include <gtest/gtest.h>

using namespace tolvane;
using Reason = AuthHubOAuthURLValidationError;

namespace {

// Own hosts belong to the hub and are accepted for any CLI; fallback hosts hold one address per
// CLI and apply when the caller gives no list. Passing them in keeps these tests independent of
// the built-in resource.
AuthHubOAuthURLValidator::Hosts signInTestHosts()
{
    AuthHubOAuthURLValidator::Hosts hosts;
    hosts.own = {"hub.example.test", "example.test", "cli.example.test"};
    hosts.fallback = {{"claude", "claude.example"}, {"codex", "auth.codex.example"},
                      {"cursor", "cursor.example"}, {"grok", "grok.example"}};
    return hosts;
}

// Carries the four parameters the strict check asks for. The redirect address is percent-encoded,
// so its own colon and slashes cannot be mistaken for parts of the outer link.
const char* const kClaudeLink =
    "https://claude.example/cai/oauth/authorize?client_id=c1&redirect_uri=http%3A%2F%2Flocalhost%3A5%2Fcb&response_type=code&state=s1";

// Turns the result into text so that one table column can hold both the kind and the reason. The
// reason is read only for an invalid result.
QString signInTestDescribe(const AuthHubBrowserHandoff& h)
{
    switch (h.kind) {
    case AuthHubBrowserHandoff::Case::ready: return "ready";
    case AuthHubBrowserHandoff::Case::unavailable: return "unavailable";
    case AuthHubBrowserHandoff::Case::invalid: return "invalid(" + toString(h.reason) + ")";
    }
    return {};
}

} // namespace

// A link passes the general form check first, then its host is compared with the hub's own hosts
// and the list for the CLI. For Claude a pass there is not enough, because the strict check has
// the last word.
TEST(SessionSignInLink, TheCliCheckNamesEachRefusal)
{
    const auto hosts = signInTestHosts();
    struct Case {
        const char* link;
        const char* cli;
        // When this list is not empty it replaces the fallback list completely, and its entries
        // match without regard to case.
        QStringList kindHosts;
        const char* expected;
    };
    // The reason insecureScheme covers more than the scheme: a port, a user name or a fragment is
    // refused under it as well. A subdomain counts only after a dot, so "eu.auth.codex.example"
    // passes and "evilauth.codex.example" does not. On the hub's own hosts the path must be
    // /oauth/authorize, with or without a final slash, and the CLI may even be unknown. On a CLI's
    // host any path will do, except for Claude.
    const QList<Case> cases{
        {"", "codex", {}, "unavailable"},
        {"http://[::1", "codex", {}, "unavailable"},
        {"auth.codex.example/login", "codex", {}, "invalid(insecureScheme)"},
        {"http://auth.codex.example/login", "codex", {}, "invalid(insecureScheme)"},
        {"https://auth.codex.example:8443/login", "codex", {}, "invalid(insecureScheme)"},
        {"https://me@auth.codex.example/login", "codex", {}, "invalid(insecureScheme)"},
        {"https://auth.codex.example/login#frag", "codex", {}, "invalid(insecureScheme)"},
        {"https://auth.codex.example/any/path?x=1", "codex", {}, "ready"},
        {"https://eu.auth.codex.example/login", "codex", {}, "ready"},
        {"https://evilauth.codex.example/login", "codex", {}, "invalid(unexpectedHost)"},
        {"https://hub.example.test/oauth/authorize", "codex", {}, "ready"},
        {"https://example.test/oauth/authorize/", "mystery", {}, "ready"},
        {"https://hub.example.test/oauth/authorize/more", "codex", {}, "invalid(unexpectedPath)"},
        {"https://auth.codex.example/login", "mystery", {}, "invalid(unexpectedHost)"},
        // A kind with its own list never falls back.
        {"https://auth.codex.example/login", "codex", {"login.codex.example"}, "invalid(unexpectedHost)"},
        {"https://login.codex.example/x", "codex", {"Login.Codex.Example"}, "ready"},
        // Claude: the list lets it through, the strict check decides.
        {kClaudeLink, "claude", {}, "ready"},
        {"https://sub.claude.example/cai/oauth/authorize?client_id=c&redirect_uri=r&response_type=code&state=s", "claude", {},
         "invalid(unexpectedHost)"},
        {"https://other.example/cai/oauth/authorize?client_id=c&redirect_uri=r&response_type=code&state=s", "claude",
         {"other.example"}, "invalid(unexpectedHost)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(signInTestDescribe(AuthHubOAuthURLValidator::handoff(QString::fromUtf8(c.link), c.cli, c.kindHosts, hosts)),
                  c.expected)
            << c.link << " for " << c.cli;
    // No link at all gives the same result as an empty one.
    EXPECT_EQ(AuthHubOAuthURLValidator::handoff(std::nullopt, "codex", {}, hosts), AuthHubBrowserHandoff::unavailable());
}

// Calls the overload without a CLI, which applies the Claude rules directly. A link that cannot be
// parsed is reported as malformed here, while the CLI check above calls the same text unavailable.
TEST(SessionSignInLink, TheStrictClaudeCheckNamesEachRefusal)
{
    const auto hosts = signInTestHosts();
    // The query cases share this valid beginning, so only their parameters can cause the refusal.
    const QString base = "https://claude.example/cai/oauth/authorize?";
    // Everything is compared exactly. Port 443 is refused although it is the https default, and so
    // is a final slash on the path, which the hub's own hosts allow. Each parameter must occur
    // once with a value: two client_id entries, an empty one and a bare "state" all count as
    // missing. The response type must be "code" in lower case.
    const QList<std::pair<QString, QString>> cases{
        {"", "unavailable"},
        {"http://[::1", "invalid(malformed)"},
        {"http://claude.example/cai/oauth/authorize?client_id=c&redirect_uri=r&response_type=code&state=s", "invalid(insecureScheme)"},
        {"https://claude.example:443/cai/oauth/authorize?client_id=c&redirect_uri=r&response_type=code&state=s", "invalid(unexpectedHost)"},
        {"https://claude.example/cai/oauth/authorize/?client_id=c&redirect_uri=r&response_type=code&state=s", "invalid(unexpectedPath)"},
        {"https://claude.example/cai/oauth/authorize?client_id=c&redirect_uri=r&response_type=code&state=s#f", "invalid(unexpectedCredentials)"},
        {"https://u:p@claude.example/cai/oauth/authorize?client_id=c&redirect_uri=r&response_type=code&state=s", "invalid(unexpectedCredentials)"},
        {base + "client_id=&redirect_uri=r&response_type=code&state=s", "invalid(missingClientID)"},
        {base + "client_id=c&client_id=d&redirect_uri=r&response_type=code&state=s", "invalid(missingClientID)"},
        {base + "client_id=c&response_type=code&state=s", "invalid(missingRedirectURI)"},
        {base + "client_id=c&redirect_uri=r&response_type=Code&state=s", "invalid(invalidResponseType)"},
        {base + "client_id=c&redirect_uri=r&state=s", "invalid(invalidResponseType)"},
        {base + "client_id=c&redirect_uri=r&response_type=code&state=s&state=t", "invalid(missingState)"},
        {base + "client_id=c&redirect_uri=r&response_type=code&state", "invalid(missingState)"},
        {QString::fromUtf8(kClaudeLink), "ready"},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_EQ(signInTestDescribe(AuthHubOAuthURLValidator::handoff(link, hosts)), expected) << link.toStdString();
    // A ready result also carries the parsed address, which is what gets opened.
    EXPECT_EQ(AuthHubOAuthURLValidator::handoff(QString::fromUtf8(kClaudeLink), hosts).url.host(), "claude.example");
}

TEST(SessionSignInLink, TheBuiltInHostsAreReadFromTheKitsResource)
{
    const auto& hosts = AuthHubOAuthURLValidator::builtInHosts();
    EXPECT_EQ(hosts.own.size(), 3);
    for (const char* cli : {"claude", "codex", "cursor", "grok"}) EXPECT_FALSE(hosts.fallback.value(cli).isEmpty()) << cli;
    // One entry that is not a string spoils the whole host list. The result is nullopt and not a
    // shorter list.
    EXPECT_EQ(AuthHubOAuthURLValidator::Hosts::fromJsonBytes("{\"ownHosts\": [1], \"fallbackHosts\": {}}"), std::nullopt);
    EXPECT_EQ(AuthHubOAuthURLValidator::Hosts::fromJsonBytes("not json"), std::nullopt);
}

TEST(SessionSignInLink, StatusReadingsPickTheFirstUsableAddress)
{
    const auto hosts = signInTestHosts();
    // Returns no hosts for any kind, so the checks below use the fallback list.
    const SessionSignInStatus::KindHosts none = [](const QString&) { return QStringList(); };
    // The base for the cases below: signed in, without a link or a prompt, so it needs no
    // attention until a copy changes one thing.
    SessionSignInStatus status;
    status.machine = "server";
    status.cli = "codex";
    status.id = "s1";
    status.state = "signed_in";
    status.label = "Codex";

    // needsAttention, in its order.
    EXPECT_FALSE(status.needsAttention(none, hosts));
    SessionSignInStatus expired = status;
    // The state is compared with case, so only the lowercase form counts as expired.
    expired.state = "EXPIRED";
    EXPECT_FALSE(expired.needsAttention(none, hosts));
    expired.state = "expired";
    EXPECT_TRUE(expired.needsAttention(none, hosts));
    SessionSignInStatus emptyLink = status;
    // The presence of a sign-in address is enough, even when it is empty.
    emptyLink.signInUrl = "";
    EXPECT_TRUE(emptyLink.needsAttention(none, hosts));
    SessionSignInStatus optionalPrompt = status;
    // A prompt asks for attention only when it is marked as required; an absent mark counts as not
    // required.
    optionalPrompt.callbackPrompt = SessionCallbackPrompt{std::nullopt, "Paste it", std::nullopt, std::nullopt};
    EXPECT_FALSE(optionalPrompt.needsAttention(none, hosts));
    optionalPrompt.callbackPrompt->isRequired = true;
    EXPECT_TRUE(optionalPrompt.needsAttention(none, hosts));

    // callbackURL: the first candidate that is an http(s) address with a host.
    SessionSignInStatus callback = status;
    // This address has no host, so the search moves on to the redirect address.
    callback.callbackUrl = "http:///nohost";
    callback.redirectUri = "http://localhost:1455/auth/callback";
    EXPECT_EQ(callback.callbackURL(), "http://localhost:1455/auth/callback");
    // A fragment rules an address out too. With both candidates unusable there is no callback
    // address.
    callback.redirectUri = "http://localhost:1455/cb#frag";
    EXPECT_EQ(callback.callbackURL(), std::nullopt);
    callback.callbackUrl = "ftp://host/file";
    EXPECT_EQ(callback.callbackURL(), std::nullopt);

    // A checked link out of the detail text: an invalid one, then a valid one.
    SessionSignInStatus detail = status;
    // The first address fails the host check for codex and the mail address is no web link, so the
    // third one is taken. The full stop that ends the sentence must not become part of the link.
    detail.detail = "Try https://evil.example/login or mailto:me@example.test, then https://auth.codex.example/device.";
    EXPECT_EQ(detail.recoveryURLFromDetail(none, hosts), "https://auth.codex.example/device");
    // Without a sign-in address the link from the detail text is used, and finding one also makes
    // the status need attention.
    EXPECT_EQ(detail.recoveryURL(none, hosts), "https://auth.codex.example/device");
    EXPECT_TRUE(detail.needsAttention(none, hosts));
    detail.cli.reset(); // no CLI: checked as "claude", where this link fails
    EXPECT_EQ(detail.recoveryURLFromDetail(none, hosts), std::nullopt);
    SessionSignInStatus first = callback;
    first.signInUrl = "https://anything";
    EXPECT_EQ(first.recoveryURL(none, hosts), "https://anything");

    // Only this exact session matches.
    const SessionConversationTarget target{"server", "codex", "s1"};
    EXPECT_TRUE(status.matches(target));
    SessionSignInStatus other = status;
    // A missing id is not a wildcard: it fails to match just as another session's id does.
    other.id.reset();
    EXPECT_FALSE(other.matches(target));
    other.id = "s2";
    EXPECT_FALSE(other.matches(target));
}

TEST(SessionSignInLink, StatusDecodingIsStrictWhereItMustBe)
{
    // The number as machine and the null link are deliberate: the first is read as an empty name,
    // the second as absent, and neither fails the decode.
    const QJsonObject good{{"machine", 5}, {"cli", "claude"}, {"id", "s1"}, {"state", "expired"}, {"label", "L"},
                           {"detail", "D"}, {"signInUrl", QJsonValue::Null},
                           {"callbackPrompt", QJsonObject{{"prompt", "Paste"}, {"required", true}}}};
    const SessionSignInStatus status = SessionSignInStatus::fromJson(good);
    EXPECT_EQ(status.machine, "");
    EXPECT_FALSE(status.signInUrl);
    EXPECT_EQ(status.callbackPrompt->isRequired, true);
    // Each key is removed from a fresh copy, so all three are shown to be required on their own.
    for (const char* key : {"state", "label", "detail"}) {
        QJsonObject broken = good;
        broken.remove(key);
        EXPECT_THROW((void)SessionSignInStatus::fromJson(broken), JsonError) << key;
    }
    QJsonObject badPrompt = good;
    // The callback prompt may be left out, but when present it must have its text.
    badPrompt["callbackPrompt"] = QJsonObject{{"required", true}};
    EXPECT_THROW((void)SessionSignInStatus::fromJson(badPrompt), JsonError);
    QJsonObject badCli = good;
    // The leniency for the machine does not extend to the CLI, where a number is an error.
    badCli["cli"] = 3;
    EXPECT_THROW((void)SessionSignInStatus::fromJson(badCli), JsonError);
}
