// The page viewer's navigation rules, the ticket address check and the one
// fresh ticket after a refusal.
#include "TolvaneKit/models/pages/PageViewerPolicy.h"
#include "TolvaneKit/networking/EndpointContract.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// 22 characters, all upper case, so the tests below can vary the length and the case of the id.
const QString kPolicyPage = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV");

// The tail is appended as it stands, so callers supply the slash, query and fragment themselves.
QUrl policyUrl(const QString& tail)
{
    return QUrl(QStringLiteral("https://pages.tolvane.app/p/") + tail);
}

// A sub-domain must bring its own trailing dot, as in "team.", because the host follows directly.
QUrl appUrl(const QString& sub)
{
    return QUrl(QStringLiteral("https://") + sub + EndpointContract::newAppHost() + QStringLiteral("/x"));
}

} // namespace

TEST(PageViewerPolicy, DecidesNavigations)
{
    const PageViewerPolicy policy(kPolicyPage, TolvanePagesHost::builtInOrigin());
    using K = PageNavigationKind;
    using D = PageNavigationDecision;
    // Carries a query and a fragment to show that neither stops an address from counting as the
    // page itself.
    const QUrl self = policyUrl(kPolicyPage + "/?q=1#top");
    const QUrl other(QStringLiteral("https://example.com/a"));
    struct Case {
        const char* name;
        QUrl url;
        K kind;
        bool mainFrame;
        D expected;
    };
    // The address, the kind and the frame decide together. The page's own address passes as a
    // viewer load or reload but not as other in the main frame, while an iframe may post to it.
    // Adding "W" to the id makes a 23-character id, which a prefix match would wrongly accept.
    // Another site is offered externally only after a tap in the main frame, and the app's own
    // host not even then.
    const QList<Case> cases{
        {"app origin tap", appUrl(QStringLiteral("team.")), K::linkTap, true, D::cancel()},
        {"about in main frame", QUrl(QStringLiteral("about:blank")), K::other, true, D::cancel()},
        {"blob in sub-frame", QUrl(QStringLiteral("blob:https://x/1")), K::other, false, D::allow()},
        {"viewer load of the page", self, K::viewerLoad, true, D::allow()},
        {"reload of the page", self, K::reload, true, D::allow()},
        {"form post in main frame", self, K::other, true, D::cancel()},
        {"form post in an iframe", self, K::other, false, D::allow()},
        {"longer id is another page", policyUrl(kPolicyPage + "W/"), K::other, false, D::cancel()},
        {"tap to another site", other, K::linkTap, true, D::confirmExternal(other)},
        {"tap to mail", QUrl(QStringLiteral("mailto:a@b.c")), K::linkTap, true, D::cancel()},
        {"sub-frame to another site after a tap", other, K::linkTap, false, D::cancel()},
        {"script navigation elsewhere", other, K::other, true, D::cancel()},
    };
    for (const Case& c : cases) EXPECT_EQ(policy.decide(c.url, c.kind, c.mainFrame), c.expected) << c.name;

    // A new window for the page itself loads in the existing viewer. With the flag false, or with
    // no address at all, the request is cancelled.
    EXPECT_EQ(policy.decideNewWindow(self, true), D::loadHere(self));
    EXPECT_EQ(policy.decideNewWindow(self, false), D::cancel());
    EXPECT_EQ(policy.decideNewWindow(std::nullopt, true), D::cancel());
    EXPECT_EQ(policy.decideNewWindow(other, true), D::confirmExternal(other));
    EXPECT_EQ(policy.decideNewWindow(appUrl(QStringLiteral("a.b.")), true), D::cancel());

    // The first flag wins over all the others. Viewer load and reload differ only in the last
    // flag, which on its own gives just other.
    EXPECT_EQ(PageViewerPolicy::navigationKind(true, true, true, true, true), K::linkTap);
    EXPECT_EQ(PageViewerPolicy::navigationKind(false, true, false, true, true), K::viewerLoad);
    EXPECT_EQ(PageViewerPolicy::navigationKind(false, true, false, true, false), K::reload);
    EXPECT_EQ(PageViewerPolicy::navigationKind(false, false, true, false, true), K::backForward);
    EXPECT_EQ(PageViewerPolicy::navigationKind(false, false, false, false, true), K::other);

    // The question shows the host alone, dropping port, path and query. An address without a host
    // gets the general wording.
    EXPECT_EQ(PageViewerPolicy::confirmText(QUrl(QStringLiteral("https://example.com:8443/a?b"))),
              "Open example.com in browser?");
    EXPECT_EQ(PageViewerPolicy::confirmText(QUrl(QStringLiteral("mailto:a@b.c"))), "Open this link in browser?");
}

TEST(PageViewerPolicy, ValidTicketURL)
{
    const TolvanePagesHost::Origin origin = TolvanePagesHost::builtInOrigin();
    struct Case {
        QString text;
        bool valid;
    };
    // Host case does not matter but id case does. The slash before the query is required, and a
    // ticket in the fragment does not count. An explicit :443 is refused although it is the https
    // default, as is a user name. The id with "_" and "-" also has 22 characters but names a
    // different page.
    const QList<Case> cases{
        {"https://pages.tolvane.app/p/" + kPolicyPage + "/?ticket=abc", true},
        {"https://PAGES.tolvane.app/p/" + kPolicyPage + "/?ticket=abc", true},
        {"https://pages.tolvane.app/p/" + kPolicyPage + "?ticket=abc", false},
        {"https://pages.tolvane.app/p/" + kPolicyPage + "/#ticket=abc", false},
        {"https://pages.tolvane.app:443/p/" + kPolicyPage + "/?ticket=abc", false},
        {"https://me@pages.tolvane.app/p/" + kPolicyPage + "/?ticket=abc", false},
        {"https://pages.tolvane.app/p/" + kPolicyPage.toLower() + "/?ticket=abc", false},
        {"https://pages.tolvane.app/p/abcdefghij_klmnop-1234/?ticket=abc", false},
        {"https://evil.example/p/" + kPolicyPage + "/?ticket=abc", false},
        {"http://pages.tolvane.app/p/" + kPolicyPage + "/?ticket=abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageViewerPolicy::validTicketURL(QUrl(c.text), kPolicyPage, origin), c.valid) << qPrintable(c.text);

    // An origin with its own port needs that exact port: 18656 and a missing port both fail. The
    // query here is "t", so the parameter need not be called "ticket".
    const TolvanePagesHost::Origin local{QStringLiteral("http"), QStringLiteral("127.0.0.1"), 18655};
    EXPECT_TRUE(PageViewerPolicy::validTicketURL(QUrl("http://127.0.0.1:18655/p/" + kPolicyPage + "/?t=1"), kPolicyPage, local));
    EXPECT_FALSE(PageViewerPolicy::validTicketURL(QUrl("http://127.0.0.1:18656/p/" + kPolicyPage + "/?t=1"), kPolicyPage, local));
    EXPECT_FALSE(PageViewerPolicy::validTicketURL(QUrl("http://127.0.0.1/p/" + kPolicyPage + "/?t=1"), kPolicyPage, local));
}

TEST(PageTicketRetry, OneFreshTicketPerRefusal)
{
    // The calls share state, so their order matters. The second 401 in a row is refused, which
    // keeps a rejected fresh ticket from causing endless fetches. After the 500 and the 200, a 401
    // earns a new ticket again.
    PageTicketRetry retry;
    EXPECT_TRUE(retry.shouldFetchNewTicket(401));
    EXPECT_FALSE(retry.shouldFetchNewTicket(401));
    EXPECT_FALSE(retry.shouldFetchNewTicket(500));
    EXPECT_FALSE(retry.shouldFetchNewTicket(200));
    EXPECT_TRUE(retry.shouldFetchNewTicket(401));
}
