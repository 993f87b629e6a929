// Attachments typed into terminals: receipts proven against the session, the
// server's prepared text accepted only as one printable line of this session,
// and the store's send, which types one bracketed paste only while the
// terminal is still this session's and nobody typed meanwhile. Failures are
// reported through the throttled error outbox.
#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/attachments/TerminalAttachmentDelivery.h"
#include "TolvaneKit/networking/attachments/TerminalAttachmentReference.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

namespace tolvane {
namespace {

// The session of the fixture's stores and, by default, of receipt(). Its parts, joined as
// studio|codex|s1, form the key under which its staged records are kept in the preferences.
const SessionConversationTarget kTarget{"studio", "codex", "s1"};

// Builds a receipt that passes the checks for its target: a fresh UUID, the true size and SHA-256
// of the bytes, and a path made of the session folder, the attachment id and the file name. Pass
// at least one byte, since a size of 0 is refused.
SessionAttachment receipt(const QByteArray& bytes, const QString& name = "notes.txt",
                          const SessionConversationTarget& target = kTarget)
{
    SessionAttachment a;
    a.attachmentId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.machine = target.machine;
    a.cli = target.cli;
    a.id = target.id;
    a.name = name;
    a.size = bytes.size();
    a.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    a.path = "/var/www/vhosts/.cli-attachments/" + TerminalAttachmentReference::sessionFolder(target) + "/" + a.attachmentId +
             "/" + name;
    return a;
}

// Starts from one good receipt and changes one thing at a time. The text is compared exactly, down
// to its trailing space. The receipt names codex, so asking for claude with the same machine and
// id must throw.
TEST(TerminalAttachmentReference, ProvesTheReceiptBeforeQuotingIt)
{
    const SessionAttachment good = receipt("hello", "a b.txt");
    EXPECT_EQ(TerminalAttachmentReference::text(good, kTarget),
              "Attachment staged on Server: '" + good.path + "' (name: 'a b.txt'). Use Server SSH if this terminal is on another machine. ");
    EXPECT_THROW(TerminalAttachmentReference::text(good, {"studio", "claude", "s1"}), TerminalAttachmentError);

    // A valid reference shows up in the text. It is accepted with the first 8 characters of the
    // session folder and refused with 10, so the length of that prefix is checked and not just how
    // it begins.
    SessionAttachment withReference = good;
    withReference.reference = ".cli-attachments/s/" + TerminalAttachmentReference::sessionFolder(kTarget).left(8) + "/a b.txt";
    EXPECT_TRUE(TerminalAttachmentReference::text(withReference, kTarget).contains(*withReference.reference));
    withReference.reference = ".cli-attachments/s/" + TerminalAttachmentReference::sessionFolder(kTarget).left(10) + "/a b.txt";
    EXPECT_THROW(TerminalAttachmentReference::text(withReference, kTarget), TerminalAttachmentError);

    // Applies one change to a copy of the good receipt and tells whether it is refused as
    // invalidReceipt. An accepted receipt gives false.
    const auto refused = [&](auto change) {
        SessionAttachment a = good;
        change(a);
        try {
            TerminalAttachmentReference::text(a, kTarget);
        } catch (const TerminalAttachmentError& e) {
            return e.kind() == TerminalAttachmentError::Case::invalidReceipt;
        }
        return false;
    };
    EXPECT_TRUE(refused([](SessionAttachment& a) { a.name = ".hidden"; }));
    EXPECT_TRUE(refused([](SessionAttachment& a) { a.name = "it's"; }));
    EXPECT_TRUE(refused([](SessionAttachment& a) { a.attachmentId = "not-a-uuid"; }));
    // Leaves 63 hex digits where a SHA-256 has 64.
    EXPECT_TRUE(refused([](SessionAttachment& a) { a.sha256.chop(1); }));
    EXPECT_TRUE(refused([](SessionAttachment& a) { a.size = 0; }));
    // One byte more than 25 * 1,048,576 = 26,214,400, the largest size, which is accepted below.
    EXPECT_TRUE(refused([](SessionAttachment& a) { a.size = 26214401; }));
    EXPECT_TRUE(refused([](SessionAttachment& a) { a.path = "/tmp/elsewhere/" + a.name; }));
    EXPECT_FALSE(refused([](SessionAttachment& a) { a.sha256 = a.sha256.toUpper(); }));
    EXPECT_FALSE(refused([](SessionAttachment& a) { a.size = 26214400; }));
}

// The answer has to echo the machine, cli and id that were asked for before its text counts. An
// accepted text keeps its outer spaces; it is not trimmed here.
TEST(TerminalAttachmentDelivery, AcceptsOnlyAnEchoOfThisSessionWithOnePrintableLine)
{
    const auto answer = [](QJsonObject o) { return QJsonDocument(o).toJson(); };
    const QJsonObject good{{"ok", true}, {"machine", "studio"}, {"cli", "codex"}, {"id", "s1"}, {"text", " ref "}};
    EXPECT_EQ(TerminalAttachmentDelivery::acceptAnswer(answer(good), kTarget), " ref ");
    // Turns the outcome into one string: decoding for an answer that cannot be decoded, the
    // error's own text for other failures, or accepted.
    const auto failure = [&](QJsonObject o) -> QString {
        try {
            TerminalAttachmentDelivery::acceptAnswer(answer(o), kTarget);
        } catch (const APIError& e) {
            return e.kind() == APIError::Case::decoding ? QString("decoding") : e.text();
        }
        return "accepted";
    };
    QJsonObject otherCli = good;
    // This answer has no error field, so the fallback text is what the caller sees.
    otherCli["cli"] = "claude";
    EXPECT_EQ(failure(otherCli), TerminalAttachmentDelivery::fallbackFailure);
    QJsonObject noId = good;
    // A missing echo is treated like a wrong one and not as a decoding error.
    noId.remove("id");
    EXPECT_EQ(failure(noId), TerminalAttachmentDelivery::fallbackFailure);
    QJsonObject lineBreak = good;
    // The text breaks the one-line rule. As the answer carries an error message of its own, that
    // message is used instead of the fallback.
    lineBreak["text"] = "ref\n";
    lineBreak["error"] = "server says no";
    EXPECT_EQ(failure(lineBreak), "server says no");
    QJsonObject noOk = good;
    // Unlike the echoed fields, ok is required: without it the answer does not decode at all.
    noOk.remove("ok");
    EXPECT_EQ(failure(noOk), "decoding");
    // Compared character for character, field order included. With no attachments the list is sent
    // empty, not left out.
    EXPECT_EQ(TerminalAttachmentDelivery::requestBody(kTarget, {}, "cap", "E"),
              R"({"machine":"studio","cli":"codex","id":"s1","attachmentIds":[],"text":"cap","clientEventId":"E"})");
}

// Stores made in one test share the preferences, so a second store reads back what the first one
// saved. The fields current, writable and generation describe the terminal, and a test changes
// them to play one that has moved on.
class TerminalAttachmentStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.path() + "/prefs.ini", QSettings::IniFormat);
        // Holds a bare pointer to settings, which is declared earlier and therefore destroyed
        // after it.
        prefs = std::make_unique<Preferences>(settings.get());
    }
    // The upload answers with a receipt computed from the bytes it is given, so a queued file
    // becomes a valid record without a server. The empty default for prepare suits tests that send
    // no records.
    std::unique_ptr<TerminalAttachmentStore> makeStore(TerminalAttachmentStore::Prepare prepare = {})
    {
        TerminalAttachmentStore::Operations operations;
        operations.reportFailure = [this](const QString& text) { reports.append(text); };
        operations.prepare = std::move(prepare);
        operations.upload = [](SessionAttachmentInput input, AttachmentUpload::Progress, CancellationToken) -> QCoro::Task<SessionAttachment> {
            co_return receipt(input.data, input.name.value_or("file"));
        };
        return std::make_unique<TerminalAttachmentStore>(kTarget, prefs.get(), std::move(operations), &clock);
    }
    // The store gets functions, not values, so it can ask again after the server has prepared the
    // text and notice a change made meanwhile. The last argument plays the terminal and only
    // records what would be typed.
    QCoro::Task<void> sendFrom(TerminalAttachmentStore& store)
    {
        return store.sendDraft([this] { return current; }, [this] { return writable; }, [this] { return generation; },
                               [this](QString text) -> QCoro::Task<void> {
                                   typed.append(text);
                                   co_return;
                               });
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Preferences> prefs;
    ManualClock clock;
    QStringList reports;
    QStringList typed;
    std::optional<SessionConversationTarget> current = kTarget;
    bool writable = true;
    QString generation = "g1";
};

// Outer white space is trimmed and the inner line break kept. ESC[200~ and ESC[201~ mark a
// bracketed paste, so a program that supports it takes that line break as pasted text, while the
// carriage return after the end mark submits the whole.
TEST_F(TerminalAttachmentStoreTest, AMessageAloneIsTypedAsOnePasteWithoutAnyServerRequest)
{
    bool prepared = false;
    auto store = makeStore([&](QList<SessionAttachment>, QString, QString) -> QCoro::Task<QString> {
        prepared = true;
        co_return QString();
    });
    store->setDraft("\n  fix the build\nplease  \n");
    test::runTask(sendFrom(*store));
    EXPECT_FALSE(prepared);
    EXPECT_EQ(typed, QStringList{"\x1b[200~ fix the build\nplease\x1b[201~\r"});
    EXPECT_EQ(store->draft(), "");
    EXPECT_FALSE(store->notice());
    // The caption persists per session: a new store of the same session reads it back.
    store->setDraft("kept");
    EXPECT_EQ(makeStore()->draft(), "kept");
}

TEST_F(TerminalAttachmentStoreTest, RecordsArePreparedAndAChangeMeanwhileTypesNothing)
{
    // The preparation captures this by reference, so the test can swap in another event for a
    // later send.
    std::function<void()> whilePreparing = [] {};
    QList<SessionAttachment> seen;
    auto store = makeStore([&](QList<SessionAttachment> records, QString caption, QString eventID) -> QCoro::Task<QString> {
        seen = records;
        EXPECT_EQ(caption, "see");
        // A UUID with hyphens and without braces has 36 characters.
        EXPECT_EQ(eventID.size(), 36);
        whilePreparing();
        co_return QString("Attachment staged on Server: 'x'.");
    });
    store->enqueue(SessionAttachmentInput::make("first", QString("a.txt"), "text/plain", std::nullopt));
    // The upload runs as a task of its own, so the test waits for the record before it sends.
    ASSERT_TRUE(test::waitUntil([&] { return store->attachments().size() == 1; }));
    store->setDraft("see");
    test::runTask(sendFrom(*store));
    EXPECT_EQ(seen.size(), 1);
    // The store itself puts the caption in front of the prepared text, joined by one space,
    // although the preparation was given the caption too.
    EXPECT_EQ(typed, QStringList{"\x1b[200~ see Attachment staged on Server: 'x'.\x1b[201~\r"});
    EXPECT_TRUE(store->attachments().isEmpty());

    // A key typed into the terminal while the server prepares: nothing is typed, all is kept.
    typed.clear();
    store->enqueue(SessionAttachmentInput::make("second", QString("b.txt"), "text/plain", std::nullopt));
    ASSERT_TRUE(test::waitUntil([&] { return store->attachments().size() == 1; }));
    store->setDraft("see");
    // The send starts with g1 and finds g2 when the preparation returns. That difference stands
    // for a key typed meanwhile, and a paste now would run into that input.
    whilePreparing = [&] { generation = "g2"; };
    test::runTask(sendFrom(*store));
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_EQ(store->notice(), TerminalAttachmentStore::noticeNotConfirmed);
    EXPECT_EQ(store->error(), TerminalAttachmentError::unavailable().errorDescription());
    EXPECT_EQ(store->attachments().size(), 1);
    EXPECT_EQ(store->draft(), "see");
    EXPECT_EQ(reports.last(), TerminalAttachmentError::unavailable().errorDescription());

    // Another session shown, or a control character from the server: nothing typed.
    whilePreparing = [] {};
    // The generation stays at g2 and no longer changes during a send, so it is the other session
    // alone that stops this one.
    current = SessionConversationTarget{"studio", "codex", "s2"};
    test::runTask(sendFrom(*store));
    EXPECT_TRUE(typed.isEmpty());
    current = kTarget;
    // This new store takes over the record and draft still saved for the session, so there is
    // something to prepare. ESC[201~ would end the paste early, and the rest would reach the
    // terminal as ordinary keys.
    auto escaping = makeStore([](QList<SessionAttachment>, QString, QString) -> QCoro::Task<QString> { co_return QString("\x1b[201~rm -rf"); });
    test::runTask(sendFrom(*escaping));
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_EQ(escaping->error(), TerminalAttachmentError::invalidReceipt().errorDescription());
}

// Every C0, DEL and C1 character is refused in the server's prepared text,
// both where the answer is read and at the store's last guard before typing;
// the owner's own draft may keep its line breaks and tabs, nothing else.
TEST_F(TerminalAttachmentStoreTest, ControlCharactersAreRefusedWhereverTheTextComesFrom)
{
    // Samples lie on both sides of each edge: 0x1F is control and 0x20 is not, 0x7E is not and
    // 0x7F is, 0x9F is and 0xA0 is not. The line separator 0x2028 is outside these ranges and
    // passes.
    const struct {
        char16_t c;
        bool control;
    } cases[] = {
        {0x0000, true}, {0x0007, true}, {0x0009, true}, {0x000A, true}, {0x000D, true}, {0x001B, true},
        {0x001F, true}, {0x007F, true}, {0x0080, true}, {0x0085, true}, {0x009B, true}, {0x009F, true},
        {0x0020, false}, {0x007E, false}, {0x00A0, false}, {0x00E9, false}, {0x2028, false},
    };
    const auto answer = [](const QString& text) {
        return QJsonDocument(QJsonObject{{"ok", true}, {"machine", "studio"}, {"cli", "codex"}, {"id", "s1"}, {"text", text}})
            .toJson();
    };
    for (const auto& c : cases) {
        // With 0x1B this becomes ESC[31m, a terminal colour sequence; with 0x00E9 it is plain text
        // around an accented letter.
        const QString text = QStringLiteral("ref ") + QChar(c.c) + QStringLiteral("[31m");
        SCOPED_TRACE(QString::number(c.c, 16).toStdString());
        EXPECT_EQ(TerminalAttachmentDelivery::isControlCharacter(c.c), c.control);

        // The answer from the server.
        bool accepted = true;
        try {
            // toJson() escapes the characters below 0x20, so they arrive as part of the text and
            // do not make the JSON invalid. The refusal tested here is that of the text.
            EXPECT_EQ(TerminalAttachmentDelivery::acceptAnswer(answer(text), kTarget), text);
        } catch (const APIError&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, !c.control);

        // The store's guard, with a preparation that does not check.
        settings->clear(); // no staged records of an earlier case
        typed.clear();
        auto store = makeStore([text](QList<SessionAttachment>, QString, QString) -> QCoro::Task<QString> { co_return text; });
        // A record is needed to get this far, because a message alone is typed without calling the
        // preparation.
        store->enqueue(SessionAttachmentInput::make("x", QString("a.txt"), "text/plain", std::nullopt));
        ASSERT_TRUE(test::waitUntil([&] { return store->attachments().size() == 1; }));
        test::runTask(sendFrom(*store));
        EXPECT_EQ(typed.isEmpty(), c.control);
        if (c.control) {
            EXPECT_EQ(store->error(), TerminalAttachmentError::invalidReceipt().errorDescription());
            EXPECT_EQ(store->attachments().size(), 1) << "kept for another try";
        }

        // The owner's draft, typed without attachments.
        store.reset();
        // Cleared after the first store is gone, so the next one starts without its staged record
        // and sends the draft alone.
        settings->clear();
        typed.clear();
        auto plain = makeStore();
        // The character sits in the middle, out of reach of the trimming at both ends.
        plain->setDraft("fix " + QString(QChar(c.c)) + " it");
        test::runTask(sendFrom(*plain));
        // Tab and line feed are refused from the server but allowed in a draft; a carriage return
        // is refused in both.
        const bool ownerLine = c.c == u'\n' || c.c == u'\t';
        EXPECT_EQ(typed.isEmpty(), c.control && !ownerLine);
    }
}

// Of three saved records the middle one belongs to another session. The two good ones are
// restored, and the odd one becomes a failed selection with a single report instead of spoiling
// the whole list.
TEST_F(TerminalAttachmentStoreTest, RestoredRecordsOfAnotherSessionBecomeOneFailedSelection)
{
    const SessionAttachment mine = receipt("x");
    const SessionAttachment theirs = receipt("y", "y.txt", {"studio", "codex", "other"});
    // Written straight under the session's key before a store exists, as an earlier run would have
    // left it.
    prefs->setValue("terminal-attachments/studio|codex|s1",
                    QJsonDocument(QJsonArray{mine.toJson(), theirs.toJson(), receipt("z").toJson()}).toJson());
    auto store = makeStore();
    EXPECT_EQ(store->attachments().size(), 2);
    ASSERT_EQ(store->failedSelections().size(), 1);
    EXPECT_EQ(store->failedSelections().first(),
              "Attachment selection: " + TerminalAttachmentError::invalidReceipt().errorDescription());
    EXPECT_EQ(reports.size(), 1);
    // Failed selections block sending until removed.
    store->setDraft("hello");
    test::runTask(sendFrom(*store));
    EXPECT_TRUE(typed.isEmpty());
    store->removeFailedSelections();
    // A new store reads the preferences again, so the foreign record must be gone from there as
    // well or it would fail once more.
    EXPECT_TRUE(makeStore()->failedSelections().isEmpty());
}

// The test never advances the clock, so all twelve reports fall into one window and those beyond
// kReportsPerWindow are not posted.
TEST(TerminalAttachmentReports, GoThroughTheThrottledOutbox)
{
    QTemporaryDir dir;
    ManualClock clock;
    QList<NativeErrorEntry> posted;
    ErrorOutbox outbox(dir.path() + "/outbox", [&](NativeErrorEntry entry) -> QCoro::Task<void> {
        posted.append(entry);
        co_return;
    }, &clock);
    APIClient client(QUrl("http://127.0.0.1:9"), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
    // workspace() keeps the store it returns and gives the same one for the same session, so the
    // test must not delete it. The id reports belongs to this test alone, which keeps it clear of
    // the store retained by the next one.
    TerminalAttachmentStore* store = TerminalAttachmentStore::workspace(client, {"studio", "codex", "reports"}, &outbox, &clock);
    EXPECT_EQ(store, TerminalAttachmentStore::workspace(client, {"studio", "codex", "reports"}, &outbox, &clock));
    for (int i = 0; i < 12; ++i) store->report(QString("failure %1").arg(i));
    ASSERT_TRUE(test::waitUntil([&] { return posted.size() >= 10; }));
    // The condition never holds, so this simply waits 100 ms and gives a surplus report time to
    // show up before the count is compared.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(posted.size(), ErrorOutbox::kReportsPerWindow);
    EXPECT_EQ(posted.first().kind, "terminal_attachment_error");
    EXPECT_EQ(posted.first().detail, "studio|codex|reports: failure 0");
}

// The store outlives the window that asked for it first: a later window's
// request hands it that window's outbox, and a failure is reported there,
// never through the outbox of a window that has gone.
TEST(TerminalAttachmentReports, ARetainedStoreReportsThroughTheNewestCallersOutbox)
{
    QTemporaryDir dir;
    QList<NativeErrorEntry> toGone;
    QList<NativeErrorEntry> toCurrent;
    // Each outbox writes into the list passed here by reference. Both lists are declared before
    // the outboxes and so outlive them.
    const auto outboxInto = [&](const QString& name, QList<NativeErrorEntry>& posted) {
        return std::make_unique<ErrorOutbox>(dir.path() + "/" + name, [&posted](NativeErrorEntry entry) -> QCoro::Task<void> {
            posted.append(entry);
            co_return;
        }, nullptr);
    };
    const APIClient client(QUrl("http://127.0.0.1:9"), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false);
    const SessionConversationTarget target{"studio", "codex", "rebound"};
    auto gone = outboxInto("gone", toGone);
    TerminalAttachmentStore* store = TerminalAttachmentStore::workspace(client, target, gone.get());
    gone.reset();

    auto current = outboxInto("current", toCurrent);
    // Besides returning the retained store, this call gives it the current outbox, so it has to
    // come before the report.
    ASSERT_EQ(TerminalAttachmentStore::workspace(client, target, current.get()), store);
    store->report("the file went away");
    ASSERT_TRUE(test::waitUntil([&] { return !toCurrent.isEmpty(); }));
    EXPECT_TRUE(toGone.isEmpty());
    EXPECT_EQ(toCurrent.first().detail, "studio|codex|rebound: the file went away");
}

} // namespace
} // namespace tolvane
