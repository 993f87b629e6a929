// The web-backed settings pane with a real web view over homesim's TLS
// listener (under Xvfb). The process gets a temporary HOME whose NSS
// database trusts a test authority; the certificates are made with openssl
// here. A second listener has a certificate nobody trusts.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/web/settings/SettingsWebProfile.h"
#include "TolvaneKit/web/settings/SharedMCPSettingsView.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"
#include "homesim/TlsFront.h"
#include "homesim/demo/SettingsWebDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkCookie>
#include <QtTest/QTest>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

/// Runs a tool; false (with its output in the test log) when it fails.
bool settingsWebRun(const QString& program, const QStringList& arguments)
{
    // With merged channels, readAll() below also returns what the tool wrote to stderr, which is
    // where openssl and certutil put their errors. A tool that is not installed makes
    // waitForFinished() return false just as a timeout does, so both end in the same failure.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << " " << qPrintable(arguments.join(' ')) << ": " << process.readAll().constData();
        return false;
    }
    return true;
}

/// The certificates and the NSS database, made once for the process.
struct SettingsWebCertificates {
    // QTemporaryDir deletes the folder, keys and database included, when this object is destroyed.
    // The flag stays false until the whole chain of tools has succeeded.
    QTemporaryDir folder;
    bool ready = false;
    QString path(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)); }
};

// The function-local static is built on the first call and lives until the process exits, so the
// folder outlasts each test and the HOME set from it stays valid for the web engine.
SettingsWebCertificates& settingsWebCertificates()
{
    static SettingsWebCertificates made;
    return made;
}

/// A request signed with no cookie at all.
class SettingsWebNoAuth final : public AuthProvider {
public:
    // Hands the request back untouched, so a client built on this provider has no Cookie header
    // from which a session could be taken.
    QCoro::Task<URLRequest> authorize(URLRequest request) const override { co_return request; }
    QCoro::Task<void> signOut() const override { co_return; }
};

// The session value has an equals sign in the middle and two at the end, so code that splits the
// cookie at each one, or at the last, gives a wrong value and fails the first test.
constexpr const char* kSettingsWebDevice = "0123456789abcdef0123456789abcdef";
constexpr const char* kSettingsWebSession = "s3ss=ion==";

// Fixture for the tests that need a real page. Requests go from the web view to a TlsFront, which
// passes them to the plain homesim server of the base class, so tests can inspect through server()
// what the browser sent.
class SharedSettingsWebTest : public test::HomesimTest {
public:
    // Runs before the suite's first test, ahead of any web view. A repeated run in the same
    // process returns early once the files exist; after a failed attempt the flag is still false
    // and the tools are tried again.
    static void SetUpTestSuite()
    {
        SettingsWebCertificates& c = settingsWebCertificates();
        if (c.ready) return;
        const QString home = c.path("home");
        // certutil -N creates the database files but not their folder, so the folder has to exist
        // first.
        QDir().mkpath(home + "/.pki/nssdb");
        // Chromium reads the NSS database under HOME when it first checks a certificate.
        qputenv("HOME", home.toUtf8());
        // An inherited XDG_DATA_HOME would take precedence over the new HOME for data paths, so it
        // is pointed into the temporary folder as well.
        qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
        // These extensions are given at signing because openssl x509 -req does not copy any from
        // the request by default. The address must be listed as an IP alternative name: Chromium
        // ignores the common name when it matches a certificate to a host.
        QFile ext(c.path("server.ext"));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n");
        ext.close();
        // The order matters, since later steps read files of earlier ones: the authority, the
        // server's key and request, the signing, the stranger, the empty database, the import. The
        // && chain stops at the first failure. -nodes leaves the keys without a passphrase, and
        // the trust flags "C,," accept the authority for TLS servers alone. The stranger
        // certificate signs itself and is not imported.
        c.ready = settingsWebRun("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", c.path("ca.key"), "-out",
                                             c.path("ca.pem"), "-days", "2", "-subj", "/CN=homesim test authority", "-addext",
                                             "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
                  && settingsWebRun("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", c.path("server.key"), "-out",
                                                c.path("server.csr"), "-subj", "/CN=127.0.0.1"})
                  && settingsWebRun("openssl", {"x509", "-req", "-in", c.path("server.csr"), "-CA", c.path("ca.pem"), "-CAkey",
                                                c.path("ca.key"), "-CAcreateserial", "-out", c.path("server.pem"), "-days", "2",
                                                "-extfile", c.path("server.ext")})
                  && settingsWebRun("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", c.path("stranger.key"),
                                                "-out", c.path("stranger.pem"), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                                "subjectAltName=IP:127.0.0.1"})
                  && settingsWebRun("certutil", {"-N", "-d", "sql:" + home + "/.pki/nssdb", "--empty-password"})
                  && settingsWebRun("certutil", {"-A", "-d", "sql:" + home + "/.pki/nssdb", "-n", "homesim test authority", "-t",
                                                 "C,,", "-i", c.path("ca.pem")});
    }

protected:
    // A fatal assertion here makes GoogleTest skip the test body but still run TearDown(), so
    // views may be empty and tls null at that point.
    void SetUp() override
    {
        HomesimTest::SetUp();
        ASSERT_TRUE(settingsWebCertificates().ready) << "openssl and certutil (libnss3-tools) are needed";
        // This predicate decides whether a request counts as signed in. It accepts the session the
        // client brings and the one the login route below hands out, so both ways of signing in
        // reach the settings page.
        homesim::installSettingsWebDemo(server(), [this](const SimRequest& request) {
            const QByteArray cookie = request.header("cookie");
            return cookie.contains(QByteArray("cli_session=") + kSettingsWebSession) || cookie.contains("cli_session=fresh");
        });
        // The login gives a value different from kSettingsWebSession, which lets a test tell a
        // cookie set by the sign-in page from one copied out of the client.
        server().route("POST", "/api/auth/login", [](const SimRequest&) {
            return SimResponse::json(QJsonObject{{"ok", true}}).withHeader("Set-Cookie", "cli_session=fresh; Path=/; HttpOnly");
        });
        tls = startTls("server");
        ASSERT_TRUE(tls);
    }
    void TearDown() override
    {
        // The views go first, while the server, the TLS listener and the opener they use still
        // exist.
        views.clear();
        HomesimTest::TearDown();
    }

    // The name selects a pair of files, so "stranger" means stranger.pem and stranger.key. Port 0
    // lets the system pick a free port. A null result means bad files, which also records a
    // failure, or a port that could not be bound, which does not, so callers assert the result
    // themselves.
    std::unique_ptr<homesim::TlsFront> startTls(const char* name, quint16 port = 0)
    {
        const SettingsWebCertificates& c = settingsWebCertificates();
        QString problem;
        const auto configuration = homesim::TlsFront::configuration(c.path((std::string(name) + ".pem").c_str()),
                                                                    c.path((std::string(name) + ".key").c_str()), &problem);
        EXPECT_TRUE(configuration) << qPrintable(problem);
        if (!configuration) return nullptr;
        auto front = std::make_unique<homesim::TlsFront>(*configuration, server().port());
        if (!front->listen(QHostAddress::LocalHost, port)) return nullptr;
        return front;
    }
    static QUrl page(quint16 port, const QString& path = QStringLiteral("/settings/clis/instructions"))
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2?embedded=1&nativeChrome=1").arg(port).arg(path));
    }
    // The scheme is a parameter so that a test can build the plain http client that the pane has
    // to refuse.
    APIClient client(quint16 port, bool withSession = true, const QString& scheme = QStringLiteral("https")) const
    {
        std::shared_ptr<const AuthProvider> auth;
        if (withSession) auth = std::make_shared<test::CookieAuth>(QString::fromLatin1(kSettingsWebSession));
        else auth = std::make_shared<SettingsWebNoAuth>();
        return APIClient(QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port)), auth, nullptr, nullptr, false);
    }
    // The fixture owns the view. The returned pointer stays good when more views are opened,
    // because the vector moves only the unique_ptrs, and it dangles after views.clear(). Without a
    // clock argument the probes run on real time.
    SharedMCPSettingsView* open(APIClient api, QUrl target, Clock* useClock = nullptr)
    {
        SharedMCPSettingsView::Services services{&opener, useClock ? useClock : Clock::system(),
                                                 [] { return QString::fromLatin1(kSettingsWebDevice); }};
        views.push_back(std::make_unique<SharedMCPSettingsView>(std::move(api), std::move(target), "Instructions", services));
        SharedMCPSettingsView* view = views.back().get();
        view->resize(760, 680);
        view->show();
        return view;
    }
    static QVariant evaluate(SharedMCPSettingsView* view, const QString& script)
    {
        // runJavaScript() answers later through the event loop, so the result is awaited. The
        // optional separates "no answer yet" from an answer that is itself an invalid QVariant, as
        // a script ending in undefined gives.
        std::optional<QVariant> answer;
        view->surface()->webView()->page()->runJavaScript(script, [&answer](const QVariant& v) { answer = v; });
        EXPECT_TRUE(test::waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(10))) << qPrintable(script);
        return answer.value_or(QVariant());
    }
    static bool waitReady(SharedMCPSettingsView* view)
    {
        return test::waitUntil([view] { return view->isReady(); }, std::chrono::seconds(30));
    }

    std::unique_ptr<homesim::TlsFront> tls;
    test::FakeURLOpener opener;
    // Declared after the opener and the listener, so it is also destroyed before them.
    std::vector<std::unique_ptr<SharedMCPSettingsView>> views;
};

TEST_F(SharedSettingsWebTest, ThePageLoadsSignedInWithBothCookiesAndShowsWhenReady)
{
    // The profile is shared and outlives the test, so the connection is tied to a local context
    // object. That object is declared after the list and destroyed before it, which ends the
    // connection before the list is gone. Connecting must come before open(), or the first cookies
    // would be missed.
    QList<QNetworkCookie> added;
    QObject listening;
    QObject::connect(SettingsWebProfile::get()->cookieStore(), &QWebEngineCookieStore::cookieAdded, &listening,
                     [&added](const QNetworkCookie& cookie) { added.append(cookie); });
    SharedMCPSettingsView* view = open(client(tls->port()), page(tls->port()));
    // These three checks run before the test waits for anything, so they see the state the pane
    // starts in.
    EXPECT_TRUE(view->spinnerShown()) << "a spinner over the hidden page at first";
    EXPECT_FALSE(view->pageShown());
    EXPECT_FALSE(view->retryShown());
    ASSERT_TRUE(waitReady(view)) << view->failure().value_or("no failure").toStdString();
    EXPECT_TRUE(view->pageShown());
    EXPECT_FALSE(view->spinnerShown());
    EXPECT_FALSE(view->failure());

    const QList<SimRequest> loads = server().requestsTo("/settings/clis/instructions");
    ASSERT_FALSE(loads.isEmpty());
    // The first request is the one that matters: it shows both cookies were in the store before
    // the load began. A later request could carry them even if the first had gone out without.
    const QByteArray cookies = loads.first().header("cookie");
    EXPECT_TRUE(cookies.contains(QByteArray("cli_session=") + kSettingsWebSession)) << cookies.constData();
    EXPECT_TRUE(cookies.contains(QByteArray("tn_device=") + kSettingsWebDevice)) << cookies.constData();
    EXPECT_EQ(evaluate(view, "document.getElementById('settings-v2-root').dataset.settingsTab").toString(), "ready");
    EXPECT_TRUE(evaluate(view, "!!document.getElementById('tn-native-embedded-preload')").toBool()) << "the preload hides the chrome";
    // The computed style proves that the preload takes effect; the element checked above could
    // exist and hide nothing.
    EXPECT_EQ(evaluate(view, "getComputedStyle(document.getElementById('rail')).display").toString(), "none");

    // The store may report other cookies too, so the loop picks by name, and the flags keep the
    // test from passing when neither name turns up.
    bool sawSession = false, sawDevice = false;
    for (const QNetworkCookie& cookie : added) {
        if (cookie.name() == "cli_session") {
            sawSession = true;
            EXPECT_TRUE(cookie.isSecure() && cookie.isHttpOnly() && cookie.isSessionCookie());
            EXPECT_EQ(cookie.value(), QByteArray(kSettingsWebSession)) << "the value is everything after the first =";
        }
        if (cookie.name() == "tn_device") {
            sawDevice = true;
            EXPECT_TRUE(cookie.isSecure() && cookie.isHttpOnly());
            // The device cookie lasts 34,560,000 seconds, which is 400 days of 86,400 seconds. The
            // 120 seconds of slack cover the time between setting the cookie and this check.
            EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(cookie.expirationDate())), 34'560'000.0, 120.0);
        }
    }
    EXPECT_TRUE(sawSession && sawDevice);
}

TEST_F(SharedSettingsWebTest, APageThatNeverReportsIsShownAfter120Probes)
{
    // The marker element exists but its state stays at "loading", so no probe can find the page
    // ready.
    server().route("GET", "/settings/slow", [](const SimRequest&) {
        return SimResponse::html("<html><body><div id=\"settings-v2-root\" data-settings-tab=\"loading\">wait</div></body></html>");
    });
    ManualClock clock;
    Log::Capture log;
    SharedMCPSettingsView* view = open(client(tls->port()), page(tls->port(), "/settings/slow"), &clock);
    // Each round waits until the probe is asleep on the manual clock before time moves. Advancing
    // earlier would spend the step before there was a sleeper to wake. The pane must still be
    // unready in the last round, so giving up cannot come a probe too soon.
    for (int probe = 1; probe <= SettingsWebCoordinator::probeLimit; ++probe) {
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }, std::chrono::seconds(30))) << "probe " << probe;
        EXPECT_FALSE(view->isReady()) << "probe " << probe;
        clock.advance(SettingsWebCoordinator::probeIntervalMs);
    }
    ASSERT_TRUE(test::waitUntil([&] { return view->isReady(); }));
    EXPECT_FALSE(view->failure()) << "a page that never reports is not a failure";
    // With the 120 probes of the test's name, 6 seconds means 50 ms between probes. None of it is
    // real waiting, since this clock moves only through advance().
    EXPECT_TRUE(log.contains("DROVANIX shared settings ready-timeout for /settings/slow after 6s"));
    EXPECT_EQ(clock.pendingSleepers(), 0) << "the probe ended";
}

TEST_F(SharedSettingsWebTest, LinksOffTheOriginGoToTheOpenerAndOtherSchemesNowhere)
{
    SharedMCPSettingsView* view = open(client(tls->port()), page(tls->port()));
    ASSERT_TRUE(waitReady(view));
    // Kept to prove later that the refused links did not navigate the view.
    const QUrl shown = view->surface()->webView()->url();
    evaluate(view, "document.getElementById('docs').click(); true");
    ASSERT_TRUE(test::waitUntil([&] { return !opener.opened.isEmpty(); }));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://docs.tolvane.example/settings")});
    // Plain http on the same host and another port are other origins; mail links go nowhere.
    evaluate(view, QStringLiteral("var a = document.createElement('a'); a.href = 'http://127.0.0.1:%1/settings'; a.click();"
                                  "var m = document.createElement('a'); m.href = 'mailto:owner@example.com'; m.click(); true")
                       .arg(tls->port()));
    ASSERT_TRUE(test::waitUntil([&] { return opener.opened.size() == 2; }));
    // Something that must not happen cannot be waited for, so the mail link, clicked after the
    // http one, gets a fixed 300 ms to turn up wrongly.
    QTest::qWait(300);
    EXPECT_EQ(opener.opened.size(), 2) << "the mail link was passed nowhere";
    // Host and port are those of the page, so the scheme alone makes this link foreign.
    EXPECT_EQ(opener.opened.last(), QUrl(QStringLiteral("http://127.0.0.1:%1/settings").arg(tls->port())));
    EXPECT_EQ(view->surface()->webView()->url(), shown) << "the pane stays on its page";
    EXPECT_TRUE(view->isReady());

    // A new window on the origin loads in the same view; one elsewhere goes to the opener.
    evaluate(view, "var w = document.createElement('a'); w.target = '_blank'; w.href = 'https://docs.tolvane.example/new';"
                   "document.body.appendChild(w); w.click(); true");
    ASSERT_TRUE(test::waitUntil([&] { return opener.opened.size() == 3; }));
    EXPECT_EQ(opener.opened.last(), QUrl("https://docs.tolvane.example/new"));
    // The relative address resolves against the current page and so stays on its origin, while the
    // _blank target asks for a new window. Together they reach the case where the request for a
    // window must become a load in this view.
    evaluate(view, "var n = document.createElement('a'); n.target = '_blank'; n.href = '/settings/clis/cli-list?embedded=1';"
                   "document.body.appendChild(n); n.click(); true");
    ASSERT_TRUE(test::waitUntil([&] { return view->surface()->webView()->url().path() == "/settings/clis/cli-list"; }))
        << "loaded in the same view";
    EXPECT_EQ(opener.opened.size(), 3);
    EXPECT_EQ(views.size(), 1u);
}

TEST_F(SharedSettingsWebTest, ASignOutDeletesTheCookiesThenTheSignInPageShowsAndSigningInReloadsTheTarget)
{
    // This first view is here to fill the shared profile with the cookies that the sign-out has to
    // remove. Its load is also the first of the three requests counted below.
    SharedMCPSettingsView* signedIn = open(client(tls->port()), page(tls->port()));
    ASSERT_TRUE(waitReady(signedIn));
    QStringList removed;
    QObject listening;
    QObject::connect(SettingsWebProfile::get()->cookieStore(), &QWebEngineCookieStore::cookieRemoved, &listening,
                     [&removed](const QNetworkCookie& cookie) { removed.append(QString::fromUtf8(cookie.name())); });
    // What the app does when the account signs out or changes.
    SettingsWebViews::clearDataOfAnyRun();
    // Deletion is asynchronous, and both removals must be seen before the next view opens. That
    // view shares the profile, so a session cookie left behind would load the settings page
    // instead of the sign-in page.
    ASSERT_TRUE(test::waitUntil([&] { return removed.contains("cli_session") && removed.contains("tn_device"); }))
        << "the web settings profile keeps no cookie of the old account";
    views.clear();

    // This client brings no session, so the server does not count the request as signed in and the
    // view ends at /login.
    SharedMCPSettingsView* view = open(client(tls->port(), /*withSession=*/false), page(tls->port()));
    ASSERT_TRUE(waitReady(view)) << "the sign-in page is shown without probing";
    EXPECT_EQ(view->surface()->webView()->url().path(), "/login");
    EXPECT_TRUE(view->surface()->coordinator()->sawLogin());
    // requestSubmit() fires the form's submit event as a click on the button would, which
    // form.submit() does not, so a submit handler in the page still runs.
    evaluate(view, "document.getElementById('user').value = 'owner'; document.getElementById('password').value = 'pw';"
                   "document.getElementById('signin').requestSubmit(); true");
    // The third request is the reload: one came from the signed-in view, one from this view before
    // it reached the sign-in page, and one follows the login.
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/settings/clis/instructions").size() == 3; }, std::chrono::seconds(30)));
    ASSERT_TRUE(waitReady(view));
    ASSERT_TRUE(test::waitUntil([&] { return view->surface()->webView()->url().path() == "/settings/clis/instructions"; }));
    EXPECT_EQ(view->surface()->webView()->url().query(), "embedded=1&nativeChrome=1") << "the target, not the web app's choice";
    // The value "fresh" exists only in the login route's answer, so the cookie came from the
    // sign-in page and not from the client.
    EXPECT_TRUE(server().requestsTo("/settings/clis/instructions").last().header("cookie").contains("cli_session=fresh"));
    EXPECT_FALSE(view->surface()->coordinator()->sawLogin());
}

TEST_F(SharedSettingsWebTest, AFailedLoadShowsItsSentenceAndRetryBuildsANewView)
{
    // A port nothing listens on yet.
    quint16 port = 0;
    {
        auto probe = startTls("server");
        ASSERT_TRUE(probe);
        port = probe->port();
    }
    SharedMCPSettingsView* view = open(client(port), page(port));
    ASSERT_TRUE(test::waitUntil([&] { return view->failure().has_value(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(view->failure()->startsWith("Settings could not load: ")) << view->failure()->toStdString();
    EXPECT_TRUE(view->retryShown());
    EXPECT_FALSE(view->spinnerShown());
    EXPECT_FALSE(view->pageShown());

    // The listener returns on the same port before Retry is clicked, because the pane still holds
    // its old address. Another process could have taken the port in between, hence the message on
    // the assertion.
    auto back = startTls("server", port);
    ASSERT_TRUE(back) << "the port was taken meanwhile";
    // Used for comparing addresses only; it must not be dereferenced once Retry has replaced the
    // surface.
    const SettingsWebSurface* first = view->surface();
    // findChild() without a name returns the first push button it finds, so this relies on Retry
    // being that button. click() runs its handlers before returning, which is why the next checks
    // need no wait.
    view->findChild<QPushButton*>()->click();
    EXPECT_FALSE(view->failure());
    EXPECT_FALSE(view->retryShown());
    EXPECT_TRUE(view->spinnerShown());
    EXPECT_NE(view->surface(), first);
    // One surface was built by open() and one by Retry.
    EXPECT_EQ(view->surfacesBuilt(), 2);
    ASSERT_TRUE(waitReady(view));
    EXPECT_FALSE(view->failure());
}

TEST_F(SharedSettingsWebTest, AnHttpServerOrAnUntrustedCertificateFailsWithoutShowingAPage)
{
    // Two http cases follow: here the target is an empty URL, and below it is a complete address
    // on the client's own host and port. Both must end in the same sentence, so a well-formed
    // address does not make up for the scheme.
    SharedMCPSettingsView* plain = open(client(server().port(), true, "http"), QUrl());
    ASSERT_TRUE(test::waitUntil([&] { return plain->failure().has_value(); }));
    EXPECT_EQ(*plain->failure(), "Settings could not load: bad URL");
    SharedMCPSettingsView* insecure = open(client(server().port(), true, "http"),
                                           QUrl(QStringLiteral("http://127.0.0.1:%1/settings/clis/instructions").arg(server().port())));
    ASSERT_TRUE(test::waitUntil([&] { return insecure->failure().has_value(); }));
    EXPECT_EQ(*insecure->failure(), "Settings could not load: bad URL");

    // This certificate names the right address and is in date, so the missing trust is what must
    // make the load fail.
    auto stranger = startTls("stranger");
    ASSERT_TRUE(stranger);
    SharedMCPSettingsView* untrusted = open(client(stranger->port()), page(stranger->port()));
    ASSERT_TRUE(test::waitUntil([&] { return untrusted->failure().has_value(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(untrusted->failure()->startsWith("Settings could not load: ")) << untrusted->failure()->toStdString();
    EXPECT_FALSE(untrusted->isReady());
    // All three views point at the same homesim server, directly or through the TLS listener, so
    // one empty list covers them all.
    EXPECT_TRUE(server().requestsTo("/settings/clis/instructions").isEmpty()) << "no page was requested";

    const QString screens = qEnvironmentVariable("TOLVANE_SCREENS_DIR");
    // The picture of the failed pane is saved only when the variable names a folder; a normal run
    // skips this. The short wait lets pending painting finish before the grab.
    if (!screens.isEmpty()) {
        QTest::qWait(100);
        plain->grab().save(QDir(screens).filePath("settings-shared-sheet.png"));
    }
}

TEST(SharedSettingsWebRules, TheOriginIsHttpsOnTheSameHostAndPort)
{
    // The host is in mixed case and the port is left out, so the table also checks that case does
    // not count and that a missing port equals 443.
    const QUrl origin("https://Home.Example.com/settings/clis/cli-list?embedded=1&nativeChrome=1");
    const struct {
        const char* url;
        bool same;
    } cases[] = {
        {"https://home.example.com:443/settings/other", true},
        {"https://HOME.example.com/x", true},
        {"https://home.example.com:8443/x", false},
        {"http://home.example.com/x", false},
        {"https://owner@home.example.com/x", false},
        {"https://other.example.com/x", false},
        {"mailto:owner@home.example.com", false},
    };
    // The URL under test comes first and the pane's own address second. The row with a user name
    // before the host is refused although scheme, host and port all match.
    for (const auto& c : cases) EXPECT_EQ(SettingsWebCoordinator::sameOrigin(QUrl(c.url), origin), c.same) << c.url;
    EXPECT_TRUE(SettingsWebCoordinator::sameOrigin(QUrl("https://h.example:8443/a"), QUrl("https://h.example:8443/b")));
    // The first address has the default port 443 and the second 8443, so they differ though scheme
    // and host agree.
    EXPECT_FALSE(SettingsWebCoordinator::sameOrigin(QUrl("https://h.example/a"), QUrl("https://h.example:8443/b")));
}

TEST(SharedSettingsWebRules, OnlyTheSessionPieceOfTheCookieHeaderBecomesACookie)
{
    // Split at the semicolons this gives theme=dark, cli_session=a=b==c between blanks and tabs,
    // an empty piece, other=1, cli_session= without a value, and =x without a name. Only the
    // second piece may become a cookie; the empty session must neither add one nor replace it.
    const QList<QNetworkCookie> cookies =
        SettingsWebCoordinator::sessionCookies("theme=dark; \tcli_session=a=b==c\t ;;other=1; cli_session=; =x", "h.example");
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_EQ(cookies[0].name(), "cli_session");
    EXPECT_EQ(cookies[0].value(), "a=b==c") << "everything after the first =";
    EXPECT_EQ(cookies[0].domain(), "h.example");
    EXPECT_EQ(cookies[0].path(), "/");
    EXPECT_TRUE(cookies[0].isSecure() && cookies[0].isHttpOnly() && cookies[0].isSessionCookie());
    // An empty header, as from a client without a session, gives an empty list and not a cookie
    // with an empty value.
    EXPECT_TRUE(SettingsWebCoordinator::sessionCookies("", "h.example").isEmpty());
}

} // namespace
