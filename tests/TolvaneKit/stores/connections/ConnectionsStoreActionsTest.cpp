/*
 * Runs the connection store's actions against the simulated server and checks the requests sent,
 * the state left in the store, and the texts that reach its log and reports. Actions return tasks:
 * runTask drives one to its end, while a test that needs an action still under way keeps the task
 * and waits for the server to count its request. Tests that work on listed rows or accounts load
 * the lists first, through refresh() or applyResponse(), because the store looks up ids and
 * e-mails there. A scripted answer stands in for the demo's own on a named route.
 */
#include "ConnectionsStoreFixture.h"

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ConnectionsStoreActions : public test::ConnectionsStoreFixture {};

const QString kClientPath = QStringLiteral("/api/connections/google/client");
// The older route, used when the newer one answers 404.
const QString kLegacyClientPath = QStringLiteral("/api/home/connections/clients/google");
const QString kDisconnectPath = QStringLiteral("/api/connections/google/disconnect");
const QString kOwnerRow = QStringLiteral("/api/home/connections/conn-owner");

} // namespace

// Blanks around a pasted id are dropped, but the secret goes out exactly as given, since the store
// cannot know whether a space belongs to it.
TEST_F(ConnectionsStoreActions, SaveSendsTheIdTrimmedAndTheSecretUnchanged)
{
    EXPECT_TRUE(test::runTask(store->saveGoogleClient(QStringLiteral("  new-id.apps.googleusercontent.com \n"),
                                                      QStringLiteral(" s3cret "))));
    EXPECT_EQ(lastBody(kClientPath),
              (QJsonObject{{"clientId", "new-id.apps.googleusercontent.com"}, {"clientSecret", " s3cret "}}));
    EXPECT_TRUE(store->clientSaved());
    EXPECT_FALSE(store->clientSaving());
    // The store shows the trimmed id, the same one the server was sent.
    EXPECT_EQ(store->google()->clientId, "new-id.apps.googleusercontent.com");
    EXPECT_EQ(hits(QStringLiteral("/api/connections/google")), 1); // reloaded

    // A 404 is not shown as an error: the same save goes to the older route as a PUT and still
    // counts as a success.
    script("client", "404");
    EXPECT_TRUE(test::runTask(store->saveGoogleClient(QStringLiteral("older-id"), QStringLiteral("x"))));
    EXPECT_EQ(hits(kLegacyClientPath, "PUT"), 1);
    EXPECT_EQ(lastBody(kLegacyClientPath).value("clientId").toString(), "older-id");
}

// An empty 400, a locked vault and a timeout each have their own text, while a 500 and a bare
// refusal share the general one.
TEST_F(ConnectionsStoreActions, SaveFailureTexts)
{
    const struct {
        const char* route;
        const char* answer;
        const char* text;
    } failures[] = {
        {"client", "400-empty",
         "Enter a valid Google OAuth Client ID and Client secret from Google Cloud Console, then tap Save client again."},
        {"client", "500",
         "Could not save the Google OAuth client. Check the Client ID and Client secret, then tap Save client again."},
        {"client", "vault_locked", "Unlock the Tolvane vault in Settings, then tap Save client again."},
        {"client", "timeout",
         "Saving the Google OAuth client timed out. Check your connection, then tap Save client again."},
        {"client", "refused-bare",
         "Could not save the Google OAuth client. Check the Client ID and Client secret, then tap Save client again."},
    };
    for (const auto& f : failures) {
        script(f.route, f.answer);
        EXPECT_FALSE(test::runTask(store->saveGoogleClient(QStringLiteral("id"), QStringLiteral("secret"))));
        EXPECT_EQ(store->clientError(), QString::fromUtf8(f.text)) << f.answer;
        EXPECT_FALSE(store->clientSaved());
        // The saving flag has to drop after a failure too, or the store would look busy for good.
        EXPECT_FALSE(store->clientSaving());
    }
    // Both client routes refuse: the older route's 400 gives the same text.
    script("client", "404");
    // The first route's 404 leads to this one, whose 400 must give the text of the table's first
    // entry.
    script("legacy-client", "400-empty");
    EXPECT_FALSE(test::runTask(store->saveGoogleClient(QStringLiteral("id"), QStringLiteral("secret"))));
    EXPECT_EQ(store->clientError(), QString::fromUtf8(failures[0].text));
}

// The secret is "private" in quotes between two other parts. In the JSON body each quote has a
// backslash before it, so a search for the raw secret alone would miss the escaped form.
TEST_F(ConnectionsStoreActions, EchoedSecretNeverReachesTextLogOrReport)
{
    // A quote in the secret: the server's JSON body carries it escaped.
    const QString secret = QStringLiteral("GOCSPX-\"private\"-42");
    script("client", "500-echo");
    // Opened before the action so that it holds every line the save logs.
    Log::Capture log;
    EXPECT_FALSE(test::runTask(store->saveGoogleClient(QStringLiteral("id"), secret)));
    // Stops the test here if there is no error, because the lines below dereference the optional.
    ASSERT_TRUE(store->clientError());
    EXPECT_EQ(*store->clientError(), "Google refused client secret [REDACTED] for this client. Check the Client ID and "
                                     "Client secret, then tap Save client again.");
    EXPECT_TRUE(log.contains("DROVANIX google client save HTTP 500: Google refused client secret [REDACTED]"));
    const QStringList sent = reports(1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], *store->clientError());
    // Looks for the middle word, which reads the same in the raw and the escaped secret, so either
    // form would be found.
    EXPECT_FALSE(sent[0].contains("private"));
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("private")) << line.toStdString();
    // Nor what the outbox keeps on disk.
    for (const QString& name : QDir(outboxDir.path()).entryList(QDir::Files)) {
        // Reads the raw bytes of each file, whatever its name or format.
        QFile file(QDir(outboxDir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("private"));
    }
}

TEST_F(ConnectionsStoreActions, DisconnectCleansUpAndReloads)
{
    refresh();
    // The e-mail is sent in the letter case given, yet the account and its row are gone
    // afterwards.
    test::runTask(store->disconnect(QStringLiteral("OWNER@example.com"), QStringLiteral("conn-owner")));
    EXPECT_EQ(lastBody(kDisconnectPath), (QJsonObject{{"email", "OWNER@example.com"}}));
    EXPECT_TRUE(store->accounts().isEmpty());
    ASSERT_EQ(store->connections().size(), 1);
    EXPECT_EQ(store->connections()[0].id, "conn-studio");
    EXPECT_TRUE(store->busy().isEmpty());
    EXPECT_TRUE(store->rowErrors().isEmpty());
}

TEST_F(ConnectionsStoreActions, DisconnectOnAnOlderServer)
{
    refresh();
    // Both disconnects below get this 404.
    script("disconnect", "404", 2);
    // Without a connection id there is no row to delete instead, so the store shows an error under
    // the e-mail and changes nothing.
    test::runTask(store->disconnect(QStringLiteral("studio@example.com"), std::nullopt));
    EXPECT_EQ(store->rowErrors().value("studio@example.com"),
              "Network error: The server does not support disconnecting by email yet. Try again.");
    EXPECT_EQ(store->connections().size(), 2); // nothing removed locally
    EXPECT_EQ(hits(QStringLiteral("/api/home/connections/conn-studio")), 0);

    // The same 404, but now the id is known, so the store deletes the row through the older route.
    test::runTask(store->disconnect(QStringLiteral("studio@example.com"), QStringLiteral("conn-studio")));
    EXPECT_EQ(hits(QStringLiteral("/api/home/connections/conn-studio"), "DELETE"), 1);
    EXPECT_FALSE(store->rowErrors().contains("conn-studio"));
    EXPECT_EQ(store->connections().size(), 1);
}

TEST_F(ConnectionsStoreActions, RepairSaysWhatHappenedAndReloadsTheCloudStore)
{
    refresh();
    test::CountingCloudStore cloudStore;
    EXPECT_TRUE(test::runTask(store->repairCloud(&cloudStore)));
    EXPECT_EQ(store->repairMessage(), "Repaired. Google Cloud is ready.");
    EXPECT_FALSE(store->repairMessageIsError());
    // The cloud store is reloaded once, and its call receives false.
    EXPECT_EQ(cloudStore.calls, QList<bool>{false});
    EXPECT_TRUE(store->googleCloudReady()); // the reload read the repaired state
    EXPECT_FALSE(store->repairing());

    // The cloud store is optional. The server has nothing left to repair this time, so the message
    // differs though the result is still true.
    EXPECT_TRUE(test::runTask(store->repairCloud(nullptr)));
    EXPECT_EQ(store->repairMessage(), "Google Cloud was already signed in on the server.");

    // The stalled route keeps the repair running until the token cancels it.
    script("repair", "stall");
    CancellationToken token;
    auto abandoned = store->repairCloud(nullptr, token);
    // Two repairs came before, so the third hit shows that this request has reached the server and
    // the cancel will meet it in flight.
    ASSERT_TRUE(test::waitUntil([&] { return hits(QStringLiteral("/api/connections/google/repair-cloud")) == 3; }));
    EXPECT_FALSE(test::runTask(store->repairCloud(nullptr))); // one repair at a time
    token.cancel();
    EXPECT_FALSE(test::runTask(std::move(abandoned)));
    // The flag must be free again after a cancel, or the next repair would be turned away.
    EXPECT_FALSE(store->repairing());
    EXPECT_FALSE(store->repairMessage()); // cleared when it started, and a cancelled repair shows nothing
    EXPECT_TRUE(reports().isEmpty());

    script("repair", "refused");
    EXPECT_FALSE(test::runTask(store->repairCloud(nullptr)));
    EXPECT_EQ(store->repairMessage(), "Google is busy for this account. Tap Connect Google again.");
    EXPECT_TRUE(store->repairMessageIsError());
}

TEST_F(ConnectionsStoreActions, RowActionPressedTwiceWhileRunningSendsOneRequest)
{
    refresh();
    // The 300 ms delay keeps the first request running while the second press comes in.
    server().script("POST", kOwnerRow + "/test",
                    SimResponse::json(QJsonObject{{"ok", false}, {"checks", QJsonArray()}}).withDelay(300));
    auto first = store->test(QStringLiteral("conn-owner"));
    // The row is busy as soon as the call returns, before the task is run to its end; that is what
    // stops the second press.
    EXPECT_TRUE(store->busy().contains("conn-owner"));
    test::runTask(store->test(QStringLiteral("conn-owner"))); // returns at once
    test::runTask(std::move(first));
    EXPECT_EQ(hits(kOwnerRow + "/test"), 1);
    EXPECT_EQ(store->checks().value("conn-owner"), QList<ConnectionCheck>()); // not passed, but a result
    EXPECT_FALSE(store->rowErrors().contains("conn-owner"));

    // The scripted answer is used up, so this one gets the demo's two checks.
    test::runTask(store->test(QStringLiteral("conn-owner"))); // free again
    EXPECT_EQ(hits(kOwnerRow + "/test"), 2);
    EXPECT_EQ(store->checks().value("conn-owner").size(), 2);
}

TEST_F(ConnectionsStoreActions, CancelledRowActionShowsLogsAndReportsNothing)
{
    refresh();
    script("test", "stall");
    CancellationToken token;
    // Opened after refresh(), so only the cancelled action can add lines.
    Log::Capture log;
    auto running = store->test(QStringLiteral("conn-owner"), token);
    // Cancelling only after the hit tests a request in flight, not one that never started.
    ASSERT_TRUE(test::waitUntil([&] { return hits(kOwnerRow + "/test") == 1; }));
    token.cancel();
    test::runTask(std::move(running));
    EXPECT_TRUE(store->busy().isEmpty());
    EXPECT_TRUE(store->rowErrors().isEmpty());
    EXPECT_TRUE(log.lines().filter("connections").isEmpty());
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(ConnectionsStoreActions, EnableFindsTheRowAndPatchesRowAndAccount)
{
    refresh();
    // The e-mail finds its row in any letter case, and the request goes to that row's id.
    test::runTask(store->setEnabled(QStringLiteral("OWNER@EXAMPLE.COM"), false));
    EXPECT_EQ(lastBody(kOwnerRow + "/enabled"), (QJsonObject{{"enabled", false}}));
    EXPECT_FALSE(store->connections()[0].enabled);
    // The account changes along with its row, so the two lists do not disagree about the switch.
    EXPECT_FALSE(store->accounts()[0].enabled);
    EXPECT_TRUE(store->accounts()[0].hasExplicitEnabled);
    EXPECT_FALSE(store->accounts()[0].cloudActivation);

    // A refusal is logged as a failed action, while the locked vault below is logged with its HTTP
    // status, 503. The row shows the same text in both cases.
    script("enabled", "refused-bare");
    Log::Capture log;
    test::runTask(store->setEnabled(QStringLiteral("conn-owner"), true));
    const QString refused = QStringLiteral("Network error: The server refused the change. Try again.");
    EXPECT_EQ(store->rowErrors().value("conn-owner"), refused);
    EXPECT_TRUE(log.contains("DROVANIX connections action failed: " + refused));
    EXPECT_FALSE(store->connections()[0].enabled); // nothing half applied

    script("enabled", "vault_locked");
    test::runTask(store->setEnabled(QStringLiteral("conn-owner"), true));
    EXPECT_EQ(store->rowErrors().value("conn-owner"), "Unlock the Tolvane vault in Settings and try again.");
    EXPECT_TRUE(log.contains("DROVANIX connections action HTTP 503: Unlock the Tolvane vault in Settings and try again."));
    // Both failures are reported, in the order they happened.
    EXPECT_EQ(reports(2), (QStringList{refused, "Unlock the Tolvane vault in Settings and try again."}));
}

TEST_F(ConnectionsStoreActions, AccountWithoutLegacyRecordCannotBeSwitched)
{
    GoogleConnectionsResponse answer;
    answer.connections = {ConnectedApp{QStringLiteral("row-1"), QStringLiteral("google"), QStringLiteral("kim@x")}};
    answer.accounts = {GoogleConnectedAccount::make(QStringLiteral("acct-kim"), QString(), QStringLiteral("kim@x"), true, true,
                                                    std::nullopt, {}, std::nullopt)};
    answer.accounts[0].legacyConnectionID = QString(); // present but empty: missing
    // Puts the lists into the store directly, as no server answer has this shape here.
    store->applyResponse(answer, true);
    EXPECT_EQ(store->legacyConnectionID(store->accounts()[0]), "row-1"); // found by its e-mail

    // That the row can be found by e-mail is not enough: switching by the account's id ends with
    // the legacy record message, and no request goes to row-1.
    test::runTask(store->setEnabled(QStringLiteral("acct-kim"), false));
    EXPECT_EQ(store->rowErrors().value("acct-kim"), QString::fromLatin1(ConnectionsStore::legacyRecordMessage));
    EXPECT_EQ(reports(1), QStringList{QString::fromLatin1(ConnectionsStore::legacyRecordMessage)});
    EXPECT_EQ(hits(QStringLiteral("/api/home/connections/row-1/enabled")), 0);
}

TEST_F(ConnectionsStoreActions, RemoveDeletesARowOrDisconnectsAnAccount)
{
    refresh();
    // An id that matches no account's e-mail is taken as a row id and deleted.
    test::runTask(store->remove(QStringLiteral("conn-studio")));
    EXPECT_EQ(hits(QStringLiteral("/api/home/connections/conn-studio"), "DELETE"), 1);
    EXPECT_EQ(store->connections().size(), 1);

    // Letter case counts here: not the account, so the removal of a row of that id.
    server().script("DELETE", QStringLiteral("/api/home/connections/Owner@Example.com"), SimResponse::json(QJsonObject{{"ok", false}}));
    // The answer carries ok false, which counts as a refusal and is shown under the id that was
    // passed in.
    test::runTask(store->remove(QStringLiteral("Owner@Example.com")));
    EXPECT_EQ(hits(QStringLiteral("/api/home/connections/Owner@Example.com"), "DELETE"), 1);
    EXPECT_EQ(store->rowErrors().value("Owner@Example.com"), "Network error: The server refused to disconnect. Try again.");

    test::runTask(store->remove(QStringLiteral("owner@example.com"))); // the account: its disconnect
    EXPECT_EQ(lastBody(kDisconnectPath), (QJsonObject{{"email", "owner@example.com"}}));
    EXPECT_TRUE(store->accounts().isEmpty());
    // The studio row went first and the owner's row goes with its account, so both lists end up
    // empty.
    EXPECT_TRUE(store->connections().isEmpty());
}
