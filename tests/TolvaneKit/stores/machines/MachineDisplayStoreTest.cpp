/*
 * Covers the names and icons chosen for machines: reading them, looking them up with their
 * fallbacks, and saving a draft. refresh() and a successful save() both replace the store's
 * choices with the server's answer laid over the defaults, while a failure leaves them alone and
 * sets error(). Lookups and drafts also draw on the published registry rows, which are shared
 * state outside the store, so tests publish the rows they need first. A failed save is reported
 * through the outbox, whose minute of silence for repeats runs on a clock the tests move by hand.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/stores/machines/MachineNotifications.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include "MachineClientTest.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Choices are read with GET and saved with PUT on this one path, so tests have to look at the
// method as well.
const QString kDisplayPath = QStringLiteral("/api/home/machine-display");

// A remote row without a state, which a save treats as ready. The icon is empty unless given, to
// reach the fallback icon.
MachineRow machine(const char* key, const char* name, const char* icon = "")
{
    return MachineRow(MachineID(QString::fromUtf8(key)), QString::fromUtf8(name), std::nullopt, MachineOS::linux,
                      QString::fromUtf8(icon), 0, false, false);
}

// Joins a store to an outbox that writes into a temporary folder. The store uses the outbox by
// reference and the session by pointer, so both must outlive it.
class MachineDisplayStoreTest : public test::MachineClientTest {
protected:
    void SetUp() override
    {
        MachineClientTest::SetUp();
        // The outbox comes first because the store's constructor takes a reference to it.
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        store = std::make_unique<MachineDisplayStore>(client(), session.get(), *errors);
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the store must be gone before the outbox it refers to, and both
        // before the base class drops the session.
        store.reset();
        errors.reset();
        MachineClientTest::TearDown();
    }

    // Gives nothing on success and the error text on failure, the same text that error() then
    // holds.
    std::optional<QString> save(const QMap<QString, MachineDisplay>& draft)
    {
        return test::runTask(store->save(draft));
    }
    // Counts saves alone, since a refresh asks the same path. The comparison adds 1 for a PUT and
    // 0 for the rest.
    int puts()
    {
        int n = 0;
        for (const auto& r : server().requestsTo(kDisplayPath)) n += r.method == "PUT";
        return n;
    }

    // Reports still waiting, counted as the JSON files left in the outbox folder.
    int queuedReports() const { return int(QDir(outboxDir.path()).entryList({"*.json"}, QDir::Files).size()); }

    QTemporaryDir outboxDir;
    // Stands still unless a test advances it, so the repeat limit does not depend on how fast the
    // test runs.
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> errors;
    std::unique_ptr<MachineDisplayStore> store;
};

} // namespace

// Without a choice of its own, a machine takes the name of its registry row, and an unknown key
// such as "k9" is shown as it is. An empty row icon falls back to "server".
TEST_F(MachineDisplayStoreTest, NewStoreNamesMachinesFromTheRegistryAndDefaults)
{
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), machine("k1", "Studio")}, false);
    // Publishing rows does not add entries to the store; the rows are consulted at lookup.
    EXPECT_EQ(store->machines(), MachineDisplayStore::defaults());
    EXPECT_EQ(store->name("server"), "Server");
    EXPECT_EQ(store->name("k1"), "Studio");
    EXPECT_EQ(store->name("k9"), "k9");
    EXPECT_EQ(store->icon("k1"), "server"); // the row's icon is empty
    EXPECT_EQ(store->icon("server"), "server");

    // Replaces the earlier rows as a whole, so the server's row is gone too and its name must now
    // come from the defaults.
    MachineRegistrySnapshot::publish({machine("k1", "Studio", "imac")}, false);
    EXPECT_EQ(store->icon("k1"), "imac");
    EXPECT_EQ(MachineDisplayStore::defaultName("server"), "Server"); // no row: the default name
    EXPECT_EQ(MachineDisplayStore::machineKeys(), QStringList{"k1"});
}

// Each answer is laid over the defaults, not over the previous answer: a default stays unless the
// answer names the same key, and earlier choices that are no longer listed disappear.
TEST_F(MachineDisplayStoreTest, RefreshLaysTheAnswerOverTheDefaults)
{
    server().routeJson("GET", kDisplayPath, QJsonObject{{"ok", true}, {"machines", QJsonObject{{"k1", QJsonObject{{"name", "Desk"}, {"icon", "imac"}}}}}});
    test::runTask(store->refresh());
    // "server" is not in the answer and comes from the defaults. The map keeps its keys sorted.
    EXPECT_EQ(store->machines().keys(), (QStringList{"k1", "server"}));
    EXPECT_EQ(store->name("k1"), "Desk");
    EXPECT_EQ(store->icon("k1"), "imac");
    EXPECT_EQ(store->name("server"), "Server");

    server().routeJson("GET", kDisplayPath,
                       QJsonObject{{"ok", true},
                                   {"machines", QJsonObject{{"server", QJsonObject{{"name", "Home"}, {"icon", ""}}}}}});
    test::runTask(store->refresh());
    EXPECT_EQ(store->machines().keys(), QStringList{"server"}); // k1 is gone with the new answer
    EXPECT_EQ(store->name("server"), "Home");
    EXPECT_EQ(store->icon("server"), ""); // a chosen icon is kept even when empty
    EXPECT_EQ(server().requestsTo(kDisplayPath).first().method, "GET");
    // Reading sends no Origin header, unlike the PUT of a save.
    EXPECT_FALSE(server().requestsTo(kDisplayPath).first().hasHeader("Origin"));
}

// The log is compared by text: a repeat of the last failure adds no line, a different one does.
// Four failed refreshes with three different texts therefore give three lines.
TEST_F(MachineDisplayStoreTest, FailedRefreshKeepsTheChoicesAndLogsEachNewTextOnce)
{
    server().routeJson("GET", kDisplayPath, QJsonObject{{"ok", true}, {"machines", QJsonObject{{"k1", QJsonObject{{"name", "Desk"}, {"icon", "imac"}}}}}});
    test::runTask(store->refresh());
    const auto kept = store->machines();

    // Starts after the good refresh, so the capture covers the failures alone.
    Log::Capture log;
    server().routeJson("GET", kDisplayPath, QJsonObject{{"machines", QJsonObject{}}}); // no "ok"
    test::runTask(store->refresh());
    test::runTask(store->refresh());
    EXPECT_EQ(store->error(), "Unexpected answer from /api/home/machine-display.");
    EXPECT_EQ(store->machines(), kept);
    EXPECT_EQ(log.lines().filter("machine display refresh failed").size(), 1);
    EXPECT_TRUE(log.contains("DROVANIX machine display refresh failed: Unexpected answer from /api/home/machine-display."));

    // An HTML page is not an answer of the API, so its contents are ignored and the general text
    // is shown. The JSON error after it is shown in the server's own words.
    server().script("GET", kDisplayPath, SimResponse::html("<html><body>Restarting</body></html>", 503));
    test::runTask(store->refresh());
    EXPECT_EQ(store->error(), "Tolvane is not answering. Your last view is kept.");
    server().script("GET", kDisplayPath, SimResponse::error(409, "Machine names are locked."));
    test::runTask(store->refresh());
    EXPECT_EQ(store->error(), "Machine names are locked.");
    EXPECT_EQ(store->machines(), kept);
    EXPECT_EQ(log.lines().filter("machine display refresh failed").size(), 3);

    // The next success clears the error.
    server().routeJson("GET", kDisplayPath, QJsonObject{{"ok", true}, {"machines", QJsonObject{}}});
    test::runTask(store->refresh());
    EXPECT_EQ(store->error(), std::nullopt);
}

// A refused connection must end in the same kind of error as a server that answers badly, so that
// callers have one type to catch.
TEST_F(MachineDisplayStoreTest, ServerThatDoesNotAnswerGivesTheUnavailableError)
{
    const MachineDisplayAPI api(client(), session.get()); // addressed while the server still listens
    server().close();
    try {
        test::runTask(api.index());
        FAIL() << "no failure";
    } catch (const SessionTagError& e) {
        EXPECT_EQ(e.message(), "Tolvane is not answering. Your last view is kept.");
        EXPECT_EQ(e.code(), "server_unavailable");
        // No HTTP answer arrived, so there is no status to give.
        EXPECT_EQ(e.status(), 0);
    }
}

// A draft is checked in full before sending. A refusal sets the error but makes no request, no
// report and no log line, because it is the user's input that has to change.
TEST_F(MachineDisplayStoreTest, InvalidDraftsAreRefusedBeforeAnyRequest)
{
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), machine("k1", "Studio", "imac")},
                                     false);
    server().routeJson("PUT", kDisplayPath, QJsonObject{{"ok", true}, {"machines", QJsonObject{}}});
    Log::Capture log;
    const QString refused = "Enter a machine name and choose a supported icon for each machine.";
    // In turn: a name of blanks only, one character more than the 40 allowed, line breaks within
    // and at the end of a name, and two icons outside the supported ids. The trailing breaks show
    // that they are not trimmed away before the check.
    const QList<MachineDisplay> bad{
        {"   ", "imac"},
        {QString(41, QChar('x')), "imac"},
        {"Desk\nTop", "imac"},
        {"Desk\n", "imac"},
        {"Desk\r", "imac"},
        {"Desk", "applelogo"},
        {"Desk", "desktopcomputer"}, // a symbol, not an icon id
    };
    for (const MachineDisplay& d : bad) {
        EXPECT_EQ(save({{"k1", d}}), refused) << d.name.toStdString() << " / " << d.icon.toStdString();
        EXPECT_EQ(store->error(), refused);
    }
    EXPECT_EQ(puts(), 0);
    EXPECT_TRUE(server().requestsTo("/api/app-log").isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());

    // Exactly 40 characters pass, and the success clears the error left by the refusals.
    EXPECT_EQ(save({{"k1", {QString(40, QChar('x')), "imac"}}}), std::nullopt);
    EXPECT_EQ(puts(), 1);
    EXPECT_EQ(store->error(), std::nullopt);
}

// A save sends the full set and not just the draft: each ready machine gets its draft entry, else
// its stored choice, else its registry name and icon. The store then takes over the server's
// answer.
TEST_F(MachineDisplayStoreTest, SaveSendsOneEntryPerReadyMachineAndAnnouncesTheChange)
{
    MachineRow pending = machine("p1", "Pending", "imac");
    // A pending machine is not ready, so its entry must be left out even though the draft names
    // it.
    pending.state = QStringLiteral("pending");
    MachineRegistrySnapshot::publish(
        {MachineRegistrySnapshot::builtinServerRow(), machine("k1", "Studio", "imac"), machine("k2", "Lab", "linux"), pending},
        false);
    // Gives k2 a stored choice with an icon that a save does not accept.
    server().routeJson("GET", kDisplayPath,
                       QJsonObject{{"ok", true}, {"machines", QJsonObject{{"k2", QJsonObject{{"name", "Bench"}, {"icon", "cpu"}}}}}});
    test::runTask(store->refresh());
    server().routeJson("PUT", kDisplayPath,
                       QJsonObject{{"ok", true},
                                   {"machines", QJsonObject{{"k1", QJsonObject{{"name", " Desk "}, {"icon", "imac"}}}}}});
    // The notifier is shared by the whole process, so the spy has to be attached before the saves
    // it is to count.
    QSignalSpy announced(&MachineNotifications::shared(), &MachineNotifications::accountMachineDisplayChanged);

    // k2 is not in the draft, so its stored choice is checked, and "cpu" is a
    // symbol, not an icon id.
    const auto refused = save({{"k1", {" Desk ", "imac"}}, {"p1", {"Pending", "imac"}}});
    EXPECT_EQ(refused, MachineDisplayStore::invalidDraftMessage());
    EXPECT_EQ(puts(), 0);

    // Blanks around a name are kept; the machine that is not ready is not sent.

    EXPECT_EQ(save({{"k1", {" Desk ", "imac"}}, {"p1", {"Pending", "imac"}}, {"k2", {"Bench", "raspberry-pi"}}}),
              std::nullopt);
    ASSERT_EQ(puts(), 1);
    // The refresh was recorded earlier on the same path, so the last request is the PUT.
    const homesim::SimRequest put = server().requestsTo(kDisplayPath).last();
    EXPECT_EQ(put.header("Content-Type"), "application/json");
    EXPECT_EQ(put.header("Origin"), baseUrl().toString().toUtf8());
    EXPECT_EQ(put.header("Cookie"), "cli_session=machines-test");
    // The server entry was not in the draft and is filled in, k1 and k2 come from the draft, and
    // p1 is missing.
    const QJsonObject expected{
        {"machines",
         QJsonObject{{"server", QJsonObject{{"name", "Server"}, {"icon", "server"}}},
                     {"k1", QJsonObject{{"name", " Desk "}, {"icon", "imac"}}},
                     {"k2", QJsonObject{{"name", "Bench"}, {"icon", "raspberry-pi"}}}}}};
    EXPECT_EQ(put.json(), expected);
    // One signal for two calls: the refused save announces nothing.
    EXPECT_EQ(announced.count(), 1);
    // The answer to the PUT lists k1 alone, so k2 is dropped although it was just sent, and
    // "server" returns from the defaults.
    EXPECT_EQ(store->machines().keys(), (QStringList{"k1", "server"}));
    EXPECT_EQ(store->name("k1"), " Desk ");
}

TEST_F(MachineDisplayStoreTest, MachinesWithoutAChoiceAreSentWithTheirRegistryNameAndIcon)
{
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), machine("k1", "Studio", "imac"),
                                      machine("k2", "Lab", "")},
                                     false);
    server().routeJson("PUT", kDisplayPath, QJsonObject{{"ok", true}, {"machines", QJsonObject{}}});
    // An empty draft is still a save of all ready machines.
    EXPECT_EQ(save({}), std::nullopt);
    const QJsonObject sent = server().requestsTo(kDisplayPath).last().json().toObject().value("machines").toObject();
    EXPECT_EQ(sent.value("k1"), QJsonObject({{"name", "Studio"}, {"icon", "imac"}}));
    // The empty registry icon is sent as the fallback "server", so it passes the icon check.
    EXPECT_EQ(sent.value("k2"), QJsonObject({{"name", "Lab"}, {"icon", "server"}}));

    // An unsupported icon is refused even when it comes from the registry and not from the draft.
    // The count of PUTs stays at 1, which shows that nothing was sent.
    MachineRegistrySnapshot::publish({machine("k3", "Odd", "toaster")}, false);
    EXPECT_EQ(save({}), MachineDisplayStore::invalidDraftMessage());
    EXPECT_EQ(puts(), 1);
}

// Follows one outbox through three stages: a report delivered at once, a repeat held back, and a
// report the server rejects, which is kept until a later flush.
TEST_F(MachineDisplayStoreTest, FailedSaveLogsReportsAndKeepsTheChoices)
{
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
    server().routeJson("PUT", kDisplayPath, QJsonObject{{"error", "The disk is full."}}, 500);
    QSignalSpy announced(&MachineNotifications::shared(), &MachineNotifications::accountMachineDisplayChanged);
    Log::Capture log;

    EXPECT_EQ(save({}), "The disk is full.");
    EXPECT_EQ(store->error(), "The disk is full.");
    EXPECT_EQ(store->machines(), MachineDisplayStore::defaults());
    EXPECT_EQ(announced.count(), 0);
    EXPECT_TRUE(log.contains("DROVANIX machine display update failed: The disk is full."));
    const auto reports = server().requestsTo("/api/app-log");
    // No waiting is needed: the report has been sent by the time save() ends.
    ASSERT_EQ(reports.size(), 1);
    const QJsonObject report = reports.first().json().toObject();
    EXPECT_EQ(report.value("kind"), "machine_display_error");
    EXPECT_EQ(report.value("detail"), "The disk is full.");
    EXPECT_TRUE(report.value("build").toString().startsWith("mac-"));
    EXPECT_EQ(reports.first().header("Cookie"), "cli_session=machines-test");

    // The same failure again within a minute is not reported again.
    EXPECT_EQ(save({}), "The disk is full.");
    // The clock has not moved, so the repeat is queued and not posted.
    EXPECT_EQ(server().requestsTo("/api/app-log").size(), 1);

    // A report that cannot be delivered is logged and kept, and the save still
    // fails; the next flush of the one outbox delivers it.
    server().routeJson("PUT", kDisplayPath, QJsonObject{{"error", "The disk is still full."}}, 500);
    // From here reporting fails too; the save must still give its own error and not that of the
    // report.
    server().routeJson("POST", "/api/app-log", QJsonObject{{"error", "no"}}, 500);
    EXPECT_EQ(save({}), "The disk is still full.");
    EXPECT_EQ(server().requestsTo("/api/app-log").size(), 2);
    EXPECT_EQ(log.lines().filter("DROVANIX error report not sent, kept for the next try: ").size(), 1);
    EXPECT_EQ(queuedReports(), 2); // the throttled repeat and the undelivered one
    server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
    // 61 seconds, just past the minute, so the queued repeat may go out as well.
    clock.advance(61'000);
    test::runTask(errors->flush());
    EXPECT_EQ(queuedReports(), 0);
    QStringList delivered;
    for (const auto& r : server().requestsTo("/api/app-log")) delivered.append(r.json().toObject().value("detail").toString());
    EXPECT_EQ(delivered.count("The disk is still full."), 2) << delivered.join(", ").toStdString();

    // A success answer without "ok" is no success.
    server().routeJson("PUT", kDisplayPath, QJsonObject{{"machines", QJsonObject{}}});
    EXPECT_EQ(save({}), "Unexpected answer from /api/home/machine-display.");
}
