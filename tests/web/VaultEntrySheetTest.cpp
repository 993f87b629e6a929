// The vault entry form with the real web engine (under Xvfb) against the
// stand-in server's "/vault-entry": the form's "saved" reports the name once
// and the app reads nothing else; messages from another address or with
// another request id change nothing; a form that never says "ready" shows
// the time-out text 15 s later on the clock and reports one navigation
// error; "Close" answers not saved once; the sheet shows the error with its
// buttons.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/pages/PagesAPI.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/web/pages/PageWebPage.h"
#include "TolvaneKit/web/pages/VaultEntrySheet.h"
#include "TolvaneKit/web/pages/VaultEntrySheetModel.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/PagesDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace tolvane;

namespace {

// One call of the model's outcome callback, its arguments in order. The optional name keeps "no
// name given" apart from an empty one.
struct VaultOutcome {
    QString requestId;
    bool saved = false;
    std::optional<QString> name;
};

// The model hands its results to two callbacks, which the fixture only appends to outcomes and
// errors. Tests can so check how often something was reported as well as what. Entries carry an
// address issued by the server, and the time-out runs on the manual clock.
class VaultEntrySheetTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the demo pages are installed on its server. The
        // wrapper passed there returns each handler unchanged.
        HomesimTest::SetUp();
        homesim::installPagesDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    /// A real entry: the server's ticket for a request of the first demo page.
    PageVaultEntry entry(const QString& requestId = QStringLiteral("vault-request-000001"))
    {
        PagesAPI api(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false), &session);
        const PageSecretRequest request{requestId, QString::fromLatin1(homesim::kDemoPageIds[0]), QStringLiteral("DEPLOY_KEY"),
                                        QStringLiteral("The deploy key")};
        // Run to its end here, so the local api outlives the request it makes. The same request
        // values go into the entry, and the request id is what later messages are matched against.
        const QUrl url = test::runTask(api.vaultEntryURL(request.pageId, request.name, request.label, request.requestId));
        return PageVaultEntry{request, url};
    }
    std::unique_ptr<VaultEntrySheetModel> makeModel(const PageVaultEntry& e)
    {
        // The callbacks capture the fixture and the clock is passed by address, so a model must
        // not outlive the test that made it.
        return std::make_unique<VaultEntrySheetModel>(
            e, &clock, [this](const QString& id, bool saved, const std::optional<QString>& name) { outcomes.append({id, saved, name}); },
            [this](const QString& kind) { errors.append(kind); });
    }
    // Turns the engine's asynchronous script call into a blocking one by running events until the
    // callback has come. Without an answer in time the result is an invalid QVariant, which
    // toBool() reads as false, so a polling caller simply asks again.
    QVariant runScript(QWebEnginePage* page, const QString& script)
    {
        QVariant out;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant& v) {
            out = v;
            done = true;
        });
        test::waitUntil([&] { return done; });
        return out;
    }

    ManualClock clock;
    URLSession session;
    QList<VaultOutcome> outcomes;
    QStringList errors;
};

} // namespace

TEST_F(VaultEntrySheetTest, TheFormsSavedReportsTheNameOnceAndNothingElseCounts)
{
    const PageVaultEntry e = entry();
    ASSERT_EQ(e.url.path(), "/vault-entry");
    auto model = makeModel(e);
    model->load();
    // "ready" answered: the form got its acknowledgement.
    ASSERT_TRUE(test::waitUntil([&] { return runScript(model->page(), "!!window.__tnVaultAck").toBool(); }, std::chrono::seconds(30)));
    // The whole time allowed for "ready" passes after the acknowledgement, and the wait then lets
    // a time-out that was wrongly left running show itself.
    clock.advance(VaultEntrySheetModel::readyWithinMs);
    QTest::qWait(50);
    EXPECT_FALSE(model->error()) << "a ready form has no time-out";

    // Another address, another request id, a bad name: nothing.
    const QJsonObject saved{{"event", "saved"}, {"name", "DEPLOY_KEY"}, {"requestId", e.request.requestId}};
    // Each message from here on breaks one thing and keeps the rest right, so a report would point
    // at the one check that let it through.
    model->formMessage(saved, QUrl("https://elsewhere.example/vault-entry"));
    QUrl otherPort = e.url;
    // Same scheme, host and path with only the port changed, which by web rules is another origin.
    otherPort.setPort(e.url.port() + 1);
    model->formMessage(saved, otherPort);
    QJsonObject otherId = saved;
    otherId.insert("requestId", "vault-request-000002");
    model->formMessage(otherId, e.url);
    QJsonObject badName = saved;
    // 161 letters, sent with the right address and request id, so only the name can be the ground
    // for refusing it.
    badName.insert("name", QString(161, QLatin1Char('n')));
    model->formMessage(badName, e.url);
    // A bare string instead of an object: it has no event, name or request id to read.
    model->formMessage(QJsonValue("saved"), e.url);
    EXPECT_TRUE(outcomes.isEmpty());

    // The closing 1 is just the script's result. runScript waits for that result and not for the
    // form's message, so the outcome needs its own wait.
    runScript(model->page(), "document.getElementById('save').click(); 1");
    ASSERT_TRUE(test::waitUntil([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(outcomes.first().requestId, e.request.requestId);
    EXPECT_TRUE(outcomes.first().saved);
    EXPECT_EQ(outcomes.first().name, "DEPLOY_KEY");
    runScript(model->page(), "document.getElementById('save').click(); 1");
    // A missing second report cannot be waited for, so this gives one time to arrive before the
    // count is checked.
    QTest::qWait(200);
    EXPECT_EQ(outcomes.size(), 1) << "saved twice reports once";
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(VaultEntrySheetTest, AFormThatNeverSaysReadyTimesOutOnTheClock)
{
    const PageVaultEntry e = entry();
    // Set after entry() has its address, and for this path only: the ticket request is answered as
    // usual and just the form itself hangs.
    server().script("GET", "/vault-entry", homesim::SimResponse::faulty(homesim::SimResponse::Fault::Stall));
    VaultEntrySheet sheet(e, &clock, [this](const QString& id, bool saved, const std::optional<QString>& name) {
        outcomes.append({id, saved, name});
    }, [this](const QString& kind) { errors.append(kind); });
    sheet.resize(sheet.sizeHint());
    // isVisible() is true only when the parents are shown too, so the label and button checks
    // below need the sheet on screen.
    sheet.show();
    // The clock moves only once the request has reached the server, so the time-out hits a load
    // that is really under way.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/vault-entry") == 1; }, std::chrono::seconds(10)));
    // One millisecond short of the limit there is no error; the single millisecond added next
    // reaches it.
    clock.advance(VaultEntrySheetModel::readyWithinMs - 1);
    QTest::qWait(50);
    EXPECT_FALSE(sheet.model()->error());
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return sheet.model()->error().has_value(); }));
    EXPECT_EQ(*sheet.model()->error(), VaultEntrySheetModel::notLoadedText());
    // The comparison is with the whole list, so a second report of the same failure would fail
    // here too.
    EXPECT_EQ(errors, QStringList{"entry_navigation_failed"});
    auto* text = sheet.findChild<QLabel*>(QStringLiteral("page-vault-entry-error-text"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(test::waitUntil([&] { return text->isVisible() && text->text() == VaultEntrySheetModel::notLoadedText(); }));

    // "Close" answers not saved, once.
    auto* close = sheet.findChild<QPushButton*>(QStringLiteral("page-vault-entry-close"));
    ASSERT_TRUE(close);
    EXPECT_TRUE(test::waitUntil([&] { return close->isVisible() && close->isEnabled(); }));
    // Calls what the test needs from the model directly; the button itself is only checked for
    // being visible and enabled. The second call must add no outcome.
    sheet.model()->closeWithoutSaving();
    sheet.model()->closeWithoutSaving();
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_FALSE(outcomes.first().saved);
    EXPECT_EQ(outcomes.first().requestId, e.request.requestId);
}
