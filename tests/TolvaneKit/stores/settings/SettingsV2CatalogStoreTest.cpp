// The catalog store against the stand-in server: the live catalog replaces
// the built-in one and its values are searched; a 500 and a malformed
// answer keep what is shown and set the notice; a success clears it; when
// answers arrive in reverse order the newer load's answer stays.
#include "TolvaneKit/stores/settings/SettingsV2CatalogStore.h"
#include "TolvaneKit/networking/APIClient.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/DemoFleetTest.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;
using tolvane::homesim::SimResponse;

namespace {

// Loads the settings catalog through a real client from the demo server and checks which catalog
// the store shows afterwards. Each test starts with the built-in catalog, version "fixture", and a
// good answer replaces it with the server's "homesim-1". Scripted answers stand in front of the
// server's own catalog route and are used up by one request, so the load after a failure reaches
// the real route again. The overlap test swaps the network for a hand-released fetch to fix the
// order in which two answers arrive.
class SettingsV2CatalogStoreTest : public test::DemoFleetTest {
protected:
    APIClient client()
    {
        // Takes what follows the first "=" of the cookie. Without one, indexOf gives -1 and mid(0)
        // keeps the whole text.
        const QString value = QString::fromUtf8(cookie.mid(cookie.indexOf('=') + 1));
        return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(value), nullptr, nullptr, false);
    }
    void scriptCatalog(const QString& answer)
    {
        // Any answer name other than "500" gets a 200 with valid JSON that lacks workspace, values
        // and badges, so the failure comes from reading the catalog and not from the transport.
        server().script("GET", QStringLiteral("/api/home/settings/catalog"),
                        answer == "500" ? SimResponse::error(500, "catalog unavailable")
                                        : SimResponse::text(QByteArray(R"({"ok":true,"version":"x","sections":[]})"), 200, "application/json"));
    }
};

} // namespace

TEST_F(SettingsV2CatalogStoreTest, LiveCatalogValuesAreSearchedAndFailuresKeepIt)
{
    SettingsV2CatalogStore store;
    EXPECT_EQ(store.catalog().version, "fixture");
    test::runTask(store.load(SettingsV2CatalogStore::fetchWith(client())));
    EXPECT_EQ(store.catalog().version, "homesim-1");
    EXPECT_FALSE(store.sourceError());
    const QList<SettingsV2SearchResult> hits = store.search("90 seconds");
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().setting.id, "notifications.timing");
    EXPECT_EQ(hits.first().value, "Wait 90 seconds before a notice");
    EXPECT_EQ(store.catalog().badges.value("general"), "2 new");

    // The malformed answer must be the last one, because the check after the loop expects its
    // error text to name "workspace".
    for (const QString& answer : {QStringLiteral("500"), QStringLiteral("malformed")}) {
        scriptCatalog(answer);
        test::runTask(store.load(SettingsV2CatalogStore::fetchWith(client())));
        EXPECT_EQ(store.catalog().version, "homesim-1") << qPrintable(answer);
        ASSERT_TRUE(store.sourceError()) << qPrintable(answer);
        EXPECT_FALSE(store.sourceError()->isEmpty());
    }
    EXPECT_TRUE(store.sourceError()->contains("workspace")) << qPrintable(*store.sourceError()) << " names the missing key";
    test::runTask(store.load(SettingsV2CatalogStore::fetchWith(client())));
    EXPECT_FALSE(store.sourceError()) << "a success clears the notice";
}

TEST_F(SettingsV2CatalogStoreTest, FirstLoadFailingKeepsTheBuiltInCatalog)
{
    SettingsV2CatalogStore store;
    scriptCatalog("500");
    test::runTask(store.load(SettingsV2CatalogStore::fetchWith(client())));
    EXPECT_EQ(store.catalog().version, "fixture");
    EXPECT_EQ(store.catalog().sections.size(), 6);
    ASSERT_TRUE(store.sourceError());
}

TEST_F(SettingsV2CatalogStoreTest, ReversedAnswersKeepTheNewerLoad)
{
    SettingsV2CatalogStore store;
    // The older load's answer comes last: it must not replace the newer one.
    auto older = [](CancellationToken) -> QCoro::Task<QByteArray> {
        // The answer has every key the reader needs and would be accepted on its own; its age is
        // the one reason to drop it.
        QJsonObject live = QJsonDocument::fromJson(R"({"ok":true,"version":"older","sections":[],"workspace":[],"values":{},"badges":{}})").object();
        co_return QJsonDocument(live).toJson();
    };
    auto releaseOlder = std::make_shared<bool>(false);
    // Waits in steps of 5 ms for the flag. The sleep gives control back to the event loop, so the
    // newer load can run to its end meanwhile.
    SettingsV2CatalogStore::Fetch slowOlder = [releaseOlder, older](CancellationToken token) -> QCoro::Task<QByteArray> {
        while (!*releaseOlder) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        auto answer = older(token);
        QByteArray bytes = co_await std::move(answer);
        co_return bytes;
    };
    // The task starts running at the call, so this load is the older one although it is awaited
    // last.
    auto first = store.load(slowOlder);
    test::runTask(store.load(SettingsV2CatalogStore::fetchWith(client())));
    EXPECT_EQ(store.catalog().version, "homesim-1");
    *releaseOlder = true;
    // The older load has to finish before the next check, or the test would pass without its
    // answer having arrived.
    test::runTask(std::move(first));
    EXPECT_EQ(store.catalog().version, "homesim-1") << "the late older answer is dropped";
}
