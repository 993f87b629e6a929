#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/DeviceIdentity.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneKit/platform/KeychainSecretService.h"
#include "TolvaneKit/platform/KeychainSystemBacking.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>

using namespace tolvane;

namespace {

/// A keychain service that answers as told and counts what it was asked.
class FakeService final : public KeychainService {
public:
    Outcome answer = Outcome::ok;
    QHash<QString, QByteArray> items;
    QStringList calls;

    Result readItem(const QString& service, const QString& account) override
    {
        calls.append("read " + account);
        if (answer != Outcome::ok) return {answer, {}};
        const auto it = items.constFind(service + "/" + account);
        if (it == items.cend()) return {Outcome::notFound, {}};
        return {Outcome::ok, it.value()};
    }
    Result writeItem(const QString& service, const QString& account, const QByteArray& data) override
    {
        calls.append("write " + account);
        if (answer != Outcome::ok) return {answer, {}};
        items.insert(service + "/" + account, data);
        return {Outcome::ok, {}};
    }
    Result removeItem(const QString& service, const QString& account) override
    {
        calls.append("remove " + account);
        if (answer != Outcome::ok) return {answer, {}};
        return {items.remove(service + "/" + account) ? Outcome::ok : Outcome::notFound, {}};
    }
};

/// A backing that must never be used.
class ForbiddenBacking final : public KeychainBacking {
public:
    std::optional<QByteArray> read(const QString&, const QString&) override
    {
        ADD_FAILURE() << "system keychain read";
        return std::nullopt;
    }
    bool write(const QString&, const QString&, const QByteArray&) override
    {
        ADD_FAILURE() << "system keychain write";
        return false;
    }
    bool remove(const QString&, const QString&) override
    {
        ADD_FAILURE() << "system keychain delete";
        return false;
    }
};

/// Installs a system backing for one test and restores the default afterwards.
class SystemBacking {
public:
    explicit SystemBacking(std::shared_ptr<KeychainBacking> backing) { KeychainBacking::setSystem(std::move(backing)); }
    ~SystemBacking() { KeychainBacking::setSystem(nullptr); }
};

const QRegularExpression kDeviceIdShape(QStringLiteral("^[0-9a-f]{32}$"));

} // namespace

TEST(KeychainStore, InMemoryStoreKeepsTextItemsAndNeverTouchesTheSystemKeychain)
{
    SystemBacking forbidden(std::make_shared<ForbiddenBacking>());
    const KeychainStore store = KeychainStore::inMemory({{"cli_session", "seeded"}});
    EXPECT_EQ(store.service(), "in-memory");
    EXPECT_EQ(store.read("cli_session"), QString("seeded"));
    EXPECT_EQ(store.read("never"), std::nullopt);
    EXPECT_TRUE(store.remove("never"));
    EXPECT_TRUE(store.write("empty", ""));
    EXPECT_EQ(store.read("empty"), QString(""));
    EXPECT_TRUE(store.write("cli_session", QString::fromUtf8("caf\u00e9")));
    const KeychainStore copy = store; // copies share the backing
    EXPECT_EQ(copy.read("cli_session"), QString::fromUtf8("caf\u00e9"));
    EXPECT_TRUE(copy.remove("cli_session"));
    EXPECT_EQ(store.read("cli_session"), std::nullopt);
    EXPECT_FALSE(store.isStandIn());
}

TEST(KeychainStore, ItemsThatAreNotUTF8ReadAsAbsent)
{
    auto backing = std::make_shared<KeychainMemoryBacking>();
    SystemBacking installed(backing);
    backing->write("svc", "bad", QByteArray("\xC3\x28"));
    EXPECT_EQ(KeychainStore("svc").read("bad"), std::nullopt);
}

TEST(KeychainSystemBacking, UsesTheServiceWhileItAnswersAndWritesInPlace)
{
    auto service = std::make_shared<FakeService>();
    KeychainSystemBacking backing(service);
    EXPECT_TRUE(backing.write("svc", "cli_session", "one"));
    EXPECT_TRUE(backing.write("svc", "cli_session", "two"));
    EXPECT_EQ(backing.read("svc", "cli_session"), QByteArray("two"));
    EXPECT_TRUE(backing.remove("svc", "cli_session"));
    EXPECT_TRUE(backing.remove("svc", "cli_session")); // already gone counts as success
    EXPECT_EQ(backing.read("svc", "cli_session"), std::nullopt);
    // A write never deletes first.
    EXPECT_EQ(service->calls, QStringList({"write cli_session", "write cli_session", "read cli_session", "remove cli_session",
                                           "remove cli_session", "read cli_session"}));
    EXPECT_FALSE(backing.isStandIn());

    service->answer = KeychainService::Outcome::failed; // answered, but refused
    EXPECT_FALSE(backing.write("svc", "x", "v"));
    EXPECT_FALSE(backing.remove("svc", "x"));
    EXPECT_FALSE(backing.isStandIn());
}

TEST(KeychainSystemBacking, FallsBackToMemoryWithOneWarningWhenNoServiceAnswers)
{
    auto service = std::make_shared<FakeService>();
    service->answer = KeychainService::Outcome::unavailable;
    KeychainSystemBacking backing(service);
    Log::Capture capture;
    EXPECT_EQ(backing.read("svc", "cli_session"), std::nullopt);
    EXPECT_TRUE(backing.isStandIn());
    EXPECT_TRUE(backing.write("svc", "cli_session", "cookie"));
    EXPECT_EQ(backing.read("svc", "cli_session"), QByteArray("cookie"));
    EXPECT_TRUE(backing.remove("svc", "cli_session"));
    EXPECT_EQ(service->calls, QStringList({"read cli_session"})) << "the service is not asked again";
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().first().startsWith("DROVANIX keychain:"));
    EXPECT_FALSE(capture.contains("cookie"));
}

TEST(KeychainSecretService, AnswersWithoutHangingWhenNoSessionBusRuns)
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus runs here; the real keychain is left alone";
    KeychainSecretService service(std::chrono::seconds(10));
    QElapsedTimer timer;
    timer.start();
    const auto read = service.readItem("com.drovanix.tolvane.tests", "probe");
    EXPECT_EQ(read.outcome, KeychainService::Outcome::unavailable);
    EXPECT_LT(timer.elapsed(), 5000);
    // Through the system backing, the store falls back and keeps working for this run.
    KeychainSystemBacking backing(std::make_shared<KeychainSecretService>(std::chrono::seconds(10)));
    EXPECT_TRUE(backing.write("com.drovanix.tolvane.tests", "probe", "value"));
    EXPECT_EQ(backing.read("com.drovanix.tolvane.tests", "probe"), QByteArray("value"));
    EXPECT_TRUE(backing.isStandIn());
}

TEST(DeviceIdentity, NewIdsAre32LowerCaseHexAndStayStable)
{
    const KeychainStore store = KeychainStore::inMemory();
    const QString first = DeviceIdentity::id(store);
    EXPECT_TRUE(kDeviceIdShape.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(DeviceIdentity::id(store), first);
    EXPECT_EQ(store.read("device_id"), first);
    EXPECT_NE(DeviceIdentity::id(KeychainStore::inMemory()), first) << "an in-memory id lives only as long as its store";
}

TEST(DeviceIdentity, InvalidStoredIdsAreReplaced)
{
    const QStringList invalid{QString(15, 'a'), QString(65, 'a'), "abcdefghij_klmnop", "abcdefgh ijklmnop", ""};
    for (const QString& stored : invalid) {
        const KeychainStore store = KeychainStore::inMemory({{"device_id", stored}});
        const QString id = DeviceIdentity::id(store);
        EXPECT_TRUE(kDeviceIdShape.match(id).hasMatch()) << stored.toStdString();
        EXPECT_EQ(store.read("device_id"), id);
    }
    const QStringList valid{QString(16, 'a'), QString(64, '7'), "ABC-def-123-XYZ-9", QString::fromUtf8("\u00e9l\u00e8ve-\u0441\u043b\u043e\u0432\u043e-12345")};
    for (const QString& stored : valid) {
        EXPECT_TRUE(DeviceIdentity::isValid(stored)) << stored.toStdString();
        EXPECT_EQ(DeviceIdentity::id(KeychainStore::inMemory({{"device_id", stored}})), stored);
    }
}

TEST(DeviceIdentity, WithoutAKeychainTheIdLivesInSettingsAndSurvivesARestart)
{
    Preferences().remove(DeviceIdentity::settingsKey);
    auto unavailable = std::make_shared<FakeService>();
    unavailable->answer = KeychainService::Outcome::unavailable;
    QString first;
    {
        SystemBacking run1(std::make_shared<KeychainSystemBacking>(unavailable));
        first = DeviceIdentity::id(KeychainStore::application());
        EXPECT_TRUE(kDeviceIdShape.match(first).hasMatch());
        EXPECT_EQ(DeviceIdentity::id(KeychainStore::application()), first);
    }
    {
        // A new run: a fresh stand-in keychain knows nothing, the settings do.
        SystemBacking run2(std::make_shared<KeychainSystemBacking>(unavailable));
        EXPECT_EQ(DeviceIdentity::id(KeychainStore::application()), first);
    }
    Preferences().remove(DeviceIdentity::settingsKey);
}
