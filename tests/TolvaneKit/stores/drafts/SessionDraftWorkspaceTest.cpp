/*
 * Exercises the draft workspace of one conversation against real files in a temporary folder, with
 * a manual clock in place of real delays. A test usually changes text or sends, moves the clock or
 * flushes, then reads the file's bytes directly or builds a second workspace to see what a restart
 * would load. Other tests put files, directories or old preference keys in place first, because
 * loading happens during construction. Background saves have to be drained before the disk is
 * inspected, while beginSend and an explicit flush can be checked at once.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "TolvaneKit/stores/attachments/SessionAttachmentWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftWorkspace.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QMetaObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace tolvane;

namespace {

// Its workspace key, server|codex|abc, is spelled out in preference names and a log line further
// down, so a change to a field here has to be repeated in those strings.
const SessionConversationTarget kDraftTarget{"server", "codex", "abc"};

// A path that cannot be opened and an empty file both give an empty array, so callers cannot tell
// the two apart.
QByteArray draftReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Member order matters: settings and store build their paths from dir in their initializers, so
// dir has to be declared first. Destruction runs in reverse, so the store is gone before the
// temporary folder is removed.
class DraftWorkspace : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings = std::make_unique<QSettings>(dir.path() + "/prefs.ini", QSettings::IniFormat);
    Preferences prefs{settings.get()};
    std::unique_ptr<SessionDraftDiskStore> store = std::make_unique<SessionDraftDiskStore>(folder());
    ManualClock clock;

    void SetUp() override { clock.setNow(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)); }
    // Workspace saves are drained before the store's own queue, so a write that a workspace hands
    // to the store late is still covered by the flush.
    void TearDown() override
    {
        SessionDraftWorkspace::waitForBackgroundWrites();
        store->flushWrites();
    }

    QString folder() const { return dir.path() + "/SessionDrafts"; }
    QString draftPath() const { return store->filePath(kDraftTarget.workspaceKey()); }

    // The constructor already loads the draft, so any file or preference a test wants loaded must
    // be in place before this call.
    std::unique_ptr<SessionDraftWorkspace> make()
    {
        return std::make_unique<SessionDraftWorkspace>(kDraftTarget, &prefs, store.get(), &clock);
    }
    /// A fresh store on the same folder, as after a restart.
    std::unique_ptr<SessionDraftWorkspace> restart()
    {
        // Both waits come before the store is replaced, so the new one starts from finished files
        // and not from a save still under way.
        SessionDraftWorkspace::waitForBackgroundWrites();
        store->flushWrites();
        store = std::make_unique<SessionDraftDiskStore>(folder());
        return make();
    }
    // Reads the file directly instead of asking the store, so a test sees what was really written.
    // A missing or empty file and an envelope without a record all give nullopt.
    std::optional<SessionDraftSavedRecord> onDisk() const
    {
        const QByteArray bytes = draftReadAll(draftPath());
        if (bytes.isEmpty()) return std::nullopt;
        const SessionDraftDiskEnvelope e = SessionDraftDiskEnvelope::decode(bytes);
        if (!e.reconciledData) return std::nullopt;
        return SessionDraftSavedRecord::decode(*e.reconciledData);
    }
    // Waits in real time, up to five seconds, since the manual clock does not drive background
    // threads. Events are processed afterwards so that queued completions reach the workspace. A
    // failed ASSERT here leaves this helper but does not stop the calling test.
    void waitForSaves(SessionDraftWorkspace& ws)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ws.pendingBackgroundWrites() == 0; }, 5000));
        QCoreApplication::processEvents();
    }
    // Puts a record on disk as an earlier run would have left it. The store is then replaced so
    // that nothing the writing instance remembers carries over to the next workspace.
    void writeRecord(const SessionDraftSavedRecord& record)
    {
        store->saveInline(SessionDraftDiskEnvelope{record.text, record.encode(), false}, kDraftTarget.workspaceKey(), false,
                          std::nullopt, {});
        store = std::make_unique<SessionDraftDiskStore>(folder());
    }
};

// With outbox set, the attempt gets a sent text and a state, which make it an outbox entry.
// Without them it is a merely recorded attempt, and pruning, marking and retrying treat the two
// kinds differently. Without seconds, createdAt stays unset.
SessionDraftSubmission attempt(const QString& id, const QUuid& revision, bool outbox, std::optional<qint64> seconds,
                               const QString& state = "sending")
{
    SessionDraftSubmission s;
    s.requestID = id;
    s.target = kDraftTarget;
    s.revision = revision;
    s.text = "t";
    if (outbox) {
        s.sentText = "t";
        s.state = state;
    }
    if (seconds) s.createdAt = QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
    return s;
}

QStringList draftIds(const QList<SessionDraftSubmission>& list)
{
    QStringList out;
    for (const auto& a : list) out.append(a.requestID);
    return out;
}

} // namespace

TEST_F(DraftWorkspace, TypingBurstWritesOnceQuarterSecondsAfterTheLastChange)
{
    auto ws = make();
    const QUuid first = ws->revision();
    ws->setText("h");
    EXPECT_NE(ws->revision(), first);
    // Each change restarts the delay of 400. The last one comes at 1200 on the clock, so the save
    // is due at 1600. A delay counted from the first change would already have written at 400,
    // between two keystrokes.
    for (const char* t : {"he", "hel", "hell", "hello"}) {
        clock.advance(300);
        ws->setText(t);
    }
    const QUuid typed = ws->revision();
    ws->setText("hello"); // the same text again changes nothing
    EXPECT_EQ(ws->revision(), typed);
    clock.advance(399);
    // Nothing should be pending at 1599, but waiting gives a save started too early the time to
    // finish, so that it shows up in the write count.
    waitForSaves(*ws);
    EXPECT_EQ(store->fileWriteCount(), 0u);
    EXPECT_TRUE(ws->hasPendingPersist());
    clock.advance(1);
    waitForSaves(*ws);
    EXPECT_FALSE(ws->hasPendingPersist());
    EXPECT_EQ(store->fileWriteCount(), 1u);
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(onDisk()->text, "hello");
    EXPECT_EQ(onDisk()->revision, ws->revision());
    EXPECT_EQ(SessionDraftDiskEnvelope::decode(draftReadAll(draftPath())).plainText, "hello");
}

TEST_F(DraftWorkspace, GoingInactiveOrHiddenWritesAtOnce)
{
    auto ws = make();
    for (const Qt::ApplicationState state : {Qt::ApplicationInactive, Qt::ApplicationHidden}) {
        ws->setText(state == Qt::ApplicationInactive ? "first" : "second");
        EXPECT_TRUE(ws->hasPendingPersist());
        // The slot is looked up by name at run time. Renaming it still compiles, but then the call
        // does nothing and the checks below fail. On the same thread the call is direct, so its
        // write is finished when it returns.
        QMetaObject::invokeMethod(ws.get(), "applicationStateDidChange", Q_ARG(Qt::ApplicationState, state));
        EXPECT_FALSE(ws->hasPendingPersist());
        ASSERT_TRUE(onDisk());
        EXPECT_EQ(onDisk()->text, ws->text());
    }
    // Becoming active writes nothing.
    const quint64 writes = store->fileWriteCount();
    QMetaObject::invokeMethod(ws.get(), "applicationStateDidChange", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    EXPECT_EQ(store->fileWriteCount(), writes);
}

TEST_F(DraftWorkspace, NextFlushRewritesAFailedSave)
{
    auto ws = make();
    // A file where the draft folder should be: every write fails.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Log::Capture logs;
    ws->setText("kept");
    clock.advance(400);
    waitForSaves(*ws);
    EXPECT_TRUE(ws->hasFailedUnsavedWrite());
    ASSERT_TRUE(ws->error());
    EXPECT_TRUE(ws->error()->startsWith("Draft could not be saved: "));
    EXPECT_TRUE(logs.contains("DROVANIX draft save failed: "));
    EXPECT_FALSE(logs.contains("kept")); // no draft text in any log line

    QFile::remove(folder());
    // No text has changed since the failed save, so it is the remembered failure that makes this
    // flush write again. Without that memory the text would stay in the composer and not reach the
    // file until the next edit.
    ws->flushPendingWrites();
    EXPECT_FALSE(ws->hasFailedUnsavedWrite());
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(onDisk()->text, "kept");
    EXPECT_TRUE(ws->error()->startsWith("Draft could not be saved: ")); // the earlier failure still shows
    // Nothing pending, nothing failed: a flush writes nothing.
    const quint64 writes = store->fileWriteCount();
    ws->flushPendingWrites();
    EXPECT_EQ(store->fileWriteCount(), writes);
}

TEST_F(DraftWorkspace, BeginSendIsOnDiskWhenItReturns)
{
    auto ws = make();
    ws->setText("ship it");
    // The submission is a snapshot of the composer at this moment, including its revision.
    // beginSend later compares against it to decide whether the composer may be emptied.
    const SessionDraftSubmission s = ws->submission({"att"});
    EXPECT_EQ(s.requestID, s.requestID.toLower());
    EXPECT_FALSE(QUuid::fromString(s.requestID).isNull());
    SessionAttachment staged;
    staged.attachmentId = "att";
    ws->beginSend(s, {staged}, "ship it", std::nullopt);
    EXPECT_EQ(ws->text(), "");
    EXPECT_EQ(ws->revision(), s.revision); // clearing after a send keeps the revision
    EXPECT_EQ(ws->reviewMessage(), SessionDraftWorkspace::kSendReviewMessage);
    EXPECT_FALSE(ws->hasPendingPersist());

    // Nothing is waited for or flushed between beginSend and this read. The entry has to be on
    // disk before the call returns, so that a crash right after it cannot lose the message.
    const auto record = onDisk();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->attempts.size(), 1);
    const SessionDraftSubmission& entry = record->attempts.first();
    EXPECT_EQ(entry.requestID, s.requestID);
    EXPECT_EQ(entry.sentText, "ship it");
    EXPECT_EQ(entry.state, "sending");
    EXPECT_EQ(entry.createdAt, clock.now());
    ASSERT_TRUE(entry.stagedAttachments);
    EXPECT_EQ(entry.stagedAttachments->first().attachmentId, "att");

    // Typing something else meanwhile: the composer keeps it.
    ws->setText("other");
    EXPECT_FALSE(ws->reviewMessage());
    // The sent text "different" does not match the composer, yet the composer is emptied, because
    // the submission was taken from its current state. In the next send the composer has moved on
    // to "typed on more" after the snapshot, so its text stays.
    ws->beginSend(ws->submission({}), {}, "different", QString("queue"));
    EXPECT_EQ(ws->text(), "");
    ws->setText("typed on");
    auto sub = ws->submission({});
    ws->setText("typed on more");
    ws->beginSend(sub, {}, "typed on", std::nullopt);
    EXPECT_EQ(ws->text(), "typed on more");

    // Twice with one request id: one entry, the later one, at the end.
    ws->beginSend(s, {}, "again", std::nullopt);
    EXPECT_EQ(ws->outbox().size(), 3);
    EXPECT_EQ(ws->outbox().last().requestID, s.requestID);
    EXPECT_EQ(ws->outbox().last().sentText, "again");
    EXPECT_EQ(ws->outbox().last().stagedAttachments, std::nullopt);

    // Another session's submission is refused and changes nothing.
    SessionDraftSubmission foreign = ws->submission({});
    // Changing one field of the target is enough for a refusal. The check has to come before any
    // change to attempts or text, as the comparisons below require.
    foreign.target.cli = "claude";
    const auto before = ws->attempts();
    EXPECT_THROW(ws->beginSend(foreign, {}, "x", std::nullopt), SessionDraftWorkspace::ValidationError);
    EXPECT_EQ(ws->attempts(), before);
    EXPECT_EQ(ws->text(), "typed on more");
}

TEST_F(DraftWorkspace, UnreadableFileRefusesTheSendAndKeepsTheText)
{
    // A directory at the draft's path makes both reading and replacing the file fail, while the
    // folder around it stays usable.
    QDir().mkpath(draftPath() + "/inner"); // cannot be read as a file
    Log::Capture logs;
    auto ws = make();
    ASSERT_TRUE(ws->error());
    EXPECT_TRUE(ws->error()->startsWith("Saved draft could not be read: "));
    EXPECT_TRUE(logs.contains("DROVANIX session draft unreadable for server|codex|abc"));
    EXPECT_TRUE(ws->needsUnreadableRecovery());
    EXPECT_FALSE(ws->needsLegacyReview());

    ws->setText("important");
    const SessionDraftSubmission s = ws->submission({});
    // The send must not go ahead without a durable entry. When the write is refused the call
    // throws, the text stays in the composer and no attempt is left behind.
    EXPECT_THROW(ws->beginSend(s, {}, "important", std::nullopt), SessionDraftDiskError);
    EXPECT_EQ(ws->text(), "important");
    EXPECT_TRUE(ws->attempts().isEmpty());
    EXPECT_TRUE(ws->hasFailedUnsavedWrite());
    EXPECT_TRUE(QFileInfo(draftPath()).isDir()); // untouched

    // Readable again: the next flush merges and the send goes through.
    QDir(draftPath()).removeRecursively();
    // This file appears while the workspace holds unsaved text. The flush must merge and not
    // overwrite: disk text first, then a line break, then the typed text, with review asked for
    // because two texts were joined.
    SessionDraftSavedRecord old{"older text", QUuid::createUuid(), {}, false};
    QFile f(draftPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(SessionDraftDiskEnvelope{"older text", old.encode(), false}.encode());
    f.close();
    ws->flushPendingWrites();
    EXPECT_FALSE(ws->needsUnreadableRecovery());
    EXPECT_EQ(ws->text(), "older text\nimportant");
    EXPECT_TRUE(ws->needsLegacyReview());
    EXPECT_FALSE(ws->error()); // a recovered write without a corrupt record clears the message
    ws->beginSend(ws->submission({}), {}, ws->text(), std::nullopt);
    EXPECT_EQ(onDisk()->attempts.size(), 1);
}

TEST_F(DraftWorkspace, RefusedSendAtTheOutboxCapLeavesEveryEntryAsItWas)
{
    // 500 entries: the send would drop the oldest one; the refused write puts
    // it back, with the entry of the same id the send replaced.
    const QUuid rev = QUuid::createUuid();
    QList<SessionDraftSubmission> full;
    // Creation times rise with the index, from 5000 to 5499 seconds, so o0 is the oldest entry and
    // the first to go at the cap.
    for (int i = 0; i < 500; ++i) full.append(attempt(QString("o%1").arg(i), rev, true, 5000 + i));
    full[3].state = "failed";
    writeRecord(SessionDraftSavedRecord{"", rev, full, false});
    auto ws = make();
    ASSERT_EQ(ws->attempts(), full);

    ws->setText("send me");
    QFile::remove(draftPath());
    QDir().mkpath(draftPath() + "/inner"); // cannot be written from now on
    // This flush spends the pending save on the blocked path, so both sends below start from a
    // write that has already failed.
    ws->flushPendingWrites();
    SessionDraftSubmission fresh = ws->submission({}); // would drop the oldest entry, o0
    SessionDraftSubmission replacing = ws->submission({});
    replacing.requestID = "o250"; // would replace an entry in the middle
    // The two submissions test different ways of undoing. The fresh one pushes the list to 501 and
    // o0 must return to the front, while o250 must get its old entry back at its old position.
    // Comparing against the full list catches a wrong order as well as a lost entry.
    for (const SessionDraftSubmission& s : {fresh, replacing}) {
        SCOPED_TRACE(s.requestID.toStdString());
        QSignalSpy changed(ws.get(), &SessionDraftWorkspace::attemptsChanged);
        EXPECT_THROW(ws->beginSend(s, {}, "send me", std::nullopt), SessionDraftDiskError);
        EXPECT_EQ(ws->attempts(), full);
        EXPECT_EQ(ws->text(), "send me");
        // Listeners must hear of the change, but the number of signals is left open, since adding
        // the entry and undoing it may each send one.
        EXPECT_GE(changed.count(), 1);
    }

    // Writable again: the send goes through and drops o0.
    QDir(draftPath()).removeRecursively();
    ws->flushPendingWrites();
    // The new entry is dated by the 2026 clock, far later than the others, so 500 plus one entry
    // sheds o0 and keeps the one just sent.
    ws->beginSend(fresh, {}, "send me", std::nullopt);
    const QStringList kept = draftIds(ws->attempts());
    EXPECT_EQ(kept.size(), 500);
    EXPECT_FALSE(kept.contains("o0"));
    EXPECT_EQ(kept.last(), fresh.requestID);
    EXPECT_EQ(ws->text(), "");
    EXPECT_EQ(draftIds(onDisk()->attempts), kept);
}

TEST_F(DraftWorkspace, TextChangedReachesListenersConnectedAtAnyTime)
{
    auto ws = make();
    ws->setText("before anyone listens");
    QSignalSpy spy(ws.get(), &SessionDraftWorkspace::textChanged);
    ws->setText("a");
    ws->setText("a");
    ws->setText("ab");
    // Three calls give two signals, because the repeated "a" is no change. The two later edits
    // bring the spy to 4, while the lambda hears just the one made while it was connected.
    EXPECT_EQ(spy.count(), 2);
    int lambdaCalls = 0;
    const auto connection = QObject::connect(ws.get(), &SessionDraftWorkspace::textChanged, [&] { ++lambdaCalls; });
    ws->setText("abc");
    QObject::disconnect(connection);
    ws->setText("abcd");
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_EQ(spy.count(), 4);
}

// A listener of the text reads the revision of the text it hears about, and
// a text restored without saving keeps the revision it had.
TEST_F(DraftWorkspace, TextChangedListenersReadTheNewTextsRevision)
{
    auto ws = make();
    ws->setText("first");
    const QUuid before = ws->revision();
    QList<QUuid> heard;
    // The lambda runs inside setText, while the signal is being sent. If the revision were
    // replaced after the signal, the first value heard would equal the one from before.
    QObject::connect(ws.get(), &SessionDraftWorkspace::textChanged, [&] { heard.append(ws->revision()); });
    ws->setText("second");
    ASSERT_EQ(heard.size(), 1);
    EXPECT_NE(heard.first(), before);
    EXPECT_EQ(heard.first(), ws->revision());
    ws->setText("third");
    ASSERT_EQ(heard.size(), 2);
    EXPECT_NE(heard.at(1), heard.at(0));
    EXPECT_EQ(heard.at(1), ws->revision());
}

TEST_F(DraftWorkspace, CorruptFileShowsItsMessageAndIsKept)
{
    QDir().mkpath(folder());
    QFile f(draftPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON that lacks the envelope's fields counts as corrupt, just like broken syntax.
    f.write("{}");
    f.close();
    auto ws = make();
    EXPECT_EQ(ws->error(), SessionDraftWorkspace::kMetadataUnreadable);
    EXPECT_EQ(ws->text(), "");
    // The recovery copy may still be on the store's queue, so it is flushed before the folder is
    // listed.
    store->flushWrites();
    const QStringList copies = QDir(folder()).entryList({"*.recovery.*.json"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(draftReadAll(folder() + "/" + copies.first()), "{}");
    EXPECT_EQ(draftReadAll(draftPath()), "{}"); // nothing replaced it yet

    // A record that does not decode keeps the plain text.
    SessionDraftDiskEnvelope broken{"plain survives", QByteArray("{\"text\":1}"), false};
    store->saveInline(broken, kDraftTarget.workspaceKey(), false, std::nullopt, {});
    auto again = restart();
    EXPECT_EQ(again->text(), "plain survives");
    EXPECT_TRUE(again->attempts().isEmpty());
    EXPECT_EQ(again->error(), SessionDraftWorkspace::kMetadataUnreadable);
}

TEST_F(DraftWorkspace, RestartBringsBackAFailedEntryAndOverridingPlainText)
{
    {
        auto ws = make();
        ws->setText("message");
        const auto s = ws->submission({});
        ws->beginSend(s, {}, "message", std::nullopt);
        ws->markOutbox(s.requestID, QString("Server error (HTTP 500)."), true);
        ws->setText("half typed");
        ws->flushPendingWrites();
    }
    auto ws = restart();
    EXPECT_EQ(ws->text(), "half typed");
    ASSERT_EQ(ws->outbox().size(), 1);
    EXPECT_TRUE(ws->outbox().first().isFailed());
    EXPECT_EQ(ws->outbox().first().failure, "Server error (HTTP 500).");
    EXPECT_EQ(ws->outbox().first().serverClaimed, true);
    EXPECT_FALSE(ws->error());

    // A plain-text save on top: the text comes from it, attempts from the record,
    // and the revision matches no attempt.
    SessionConversationDrafts::save("plain wins", kDraftTarget, store.get());
    auto third = restart();
    EXPECT_EQ(third->text(), "plain wins");
    EXPECT_EQ(third->outbox().size(), 1);
    EXPECT_NE(third->revision(), third->outbox().first().revision);
    EXPECT_TRUE(third->needsLegacyReview());
    EXPECT_EQ(third->reviewMessage(), SessionDraftWorkspace::kLegacyReviewMessage);
}

TEST_F(DraftWorkspace, LegacyDraftMigratesOnce)
{
    prefs.setValue("session.conversation.draft.server|codex|abc", "legacy words");
    {
        auto ws = make();
        EXPECT_EQ(ws->text(), "legacy words");
        EXPECT_TRUE(ws->needsLegacyReview());
        EXPECT_FALSE(ws->error());
        // The record is on disk as soon as the constructor returns, and both old keys are gone.
        // Removing the keys without a finished file would leave the draft with no copy.
        const auto record = onDisk();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->text, "legacy words");
        EXPECT_EQ(record->revision, ws->revision());
        EXPECT_TRUE(record->needsLegacyReview);
        EXPECT_FALSE(prefs.contains("session.conversation.draft.server|codex|abc"));
        EXPECT_FALSE(prefs.contains("session.conversation.reconciled-draft.server|codex|abc"));
    }
    // The next launch reads the file; legacy keys set again are not consulted.
    prefs.setValue("session.conversation.draft.server|codex|abc", "stale");
    auto ws = restart();
    EXPECT_EQ(ws->text(), "legacy words");
    EXPECT_TRUE(prefs.contains("session.conversation.draft.server|codex|abc"));
}

TEST_F(DraftWorkspace, UndecodableLegacyRecordIsKeptAndCopiedAside)
{
    prefs.setValue("session.conversation.reconciled-draft.server|codex|abc", QByteArray("garbage"));
    prefs.setValue("session.conversation.draft.server|codex|abc", "text");
    // Unlike a clean migration, this one writes no draft file and keeps the old key, because the
    // record in it could not be carried over. The text still comes from the plain key, and the
    // undecodable bytes are copied aside.
    auto ws = make();
    EXPECT_EQ(ws->error(), SessionDraftWorkspace::kMetadataUnreadable);
    EXPECT_EQ(ws->text(), "text");
    store->flushWrites();
    EXPECT_FALSE(QFile::exists(draftPath()));
    EXPECT_EQ(QDir(folder()).entryList({"*.recovery.*.json"}, QDir::Files).size(), 1);
    EXPECT_TRUE(prefs.contains("session.conversation.reconciled-draft.server|codex|abc"));

    // Without a disk store the copy goes to a recovery preference key instead.
    QDir(folder()).removeRecursively();
    SessionDraftWorkspace keysOnly(kDraftTarget, &prefs, nullptr, &clock);
    EXPECT_EQ(keysOnly.error(), SessionDraftWorkspace::kMetadataUnreadable);
    EXPECT_EQ(keysOnly.text(), "text");
    EXPECT_FALSE(QDir(folder()).exists());
    QStringList copies;
    for (const QString& key : settings->allKeys())
        if (key.startsWith("session.conversation.draft-recovery.server|codex|abc.")) copies.append(key);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(prefs.value(copies.first()).toByteArray(), QByteArray("garbage"));
    // The part after the last dot is the UUID, which contains no dots itself, so comparing it with
    // its own upper-case form checks just that part.
    EXPECT_EQ(copies.first().section('.', -1), copies.first().section('.', -1).toUpper()); // upper-case UUID
}

TEST_F(DraftWorkspace, WithoutADiskStoreTheDraftLivesInTwoKeys)
{
    SessionDraftWorkspace ws(kDraftTarget, &prefs, nullptr, &clock);
    ws.setText("in prefs");
    clock.advance(400);
    waitForSaves(ws);
    EXPECT_EQ(prefs.string("session.conversation.draft.server|codex|abc"), QString("in prefs"));
    // Both keys must be written: one holds the plain text, the other the full record. The record
    // is what lets the second workspace below come back with the same revision.
    const SessionDraftSavedRecord r =
        SessionDraftSavedRecord::decode(prefs.value("session.conversation.reconciled-draft.server|codex|abc").toByteArray());
    EXPECT_EQ(r.text, "in prefs");
    EXPECT_FALSE(QDir(folder()).exists());
    SessionDraftWorkspace back(kDraftTarget, &prefs, nullptr, &clock);
    EXPECT_EQ(back.text(), "in prefs");
    EXPECT_EQ(back.revision(), ws.revision());
}

TEST_F(DraftWorkspace, PruningTable)
{
    const QUuid rev = QUuid::createUuid();
    struct Case {
        const char* name;
        QList<SessionDraftSubmission> attempts;
        int expectedCount;
        int pruned;
        std::function<void(const QList<SessionDraftSubmission>&)> check;
    };
    QList<SessionDraftSubmission> recorded;
    // The first five have no date and count as older than the dated ones. With 130 recorded
    // attempts and a limit of 120, ten go: rec0 to rec4 for lacking a date, then rec5 to rec9 with
    // the lowest times.
    for (int i = 0; i < 130; ++i)
        recorded.append(attempt(QString("rec%1").arg(i), rev, false, i < 5 ? std::nullopt : std::optional<qint64>(1000 + i)));
    QList<SessionDraftSubmission> tenFailed;
    // Times fall as the index rises, so o504 is the oldest at 2000. Nine multiples of 51 from 0 to
    // 408 are failed, and so is o503. Five entries must go, and since failed ones are passed over,
    // these are o504, o502, o501, o500 and o499.
    for (int i = 0; i < 505; ++i)
        tenFailed.append(attempt(QString("o%1").arg(i), rev, true, 2000 + (504 - i),
                                (i % 51 == 0 && i < 459) || i == 503 ? "failed" : "sending"));
    QList<SessionDraftSubmission> mostlyFailed;
    // Here 503 of the 505 are failed. Five would have to go to reach 500, but just f7 and f400 may
    // be dropped, so the list stays above the limit at 503.
    for (int i = 0; i < 505; ++i)
        mostlyFailed.append(attempt(QString("f%1").arg(i), rev, true, 3000 + i, i == 7 || i == 400 ? "sending" : "failed"));
    // A recorded attempt goes when its revision is not the current one, so old is dropped and cur
    // stays. An outbox entry with a foreign revision stays, because it stands for a message that
    // was sent.
    QList<SessionDraftSubmission> stale{attempt("old", QUuid::createUuid(), false, 1), attempt("cur", rev, false, 2),
                                        attempt("sent", QUuid::createUuid(), true, 3)};

    const QList<Case> cases{
        {"130 recorded", recorded, 120, 10,
         [](const QList<SessionDraftSubmission>& out) {
             for (int i = 0; i < 10; ++i) EXPECT_FALSE(draftIds(out).contains(QString("rec%1").arg(i))) << i;
             EXPECT_EQ(out.first().requestID, "rec10"); // order kept
         }},
        {"505 with 10 failed", tenFailed, 500, 5,
         [](const QList<SessionDraftSubmission>& out) {
             // The oldest are last in the list; o503 is failed and stays.
             for (const char* id : {"o499", "o500", "o501", "o502", "o504"})
                 EXPECT_FALSE(draftIds(out).contains(QString::fromLatin1(id))) << id;
             EXPECT_TRUE(draftIds(out).contains("o503"));
             EXPECT_TRUE(draftIds(out).contains("o498"));
         }},
        {"505 with 503 failed", mostlyFailed, 503, 2,
         [](const QList<SessionDraftSubmission>& out) {
             EXPECT_FALSE(draftIds(out).contains("f7"));
             EXPECT_FALSE(draftIds(out).contains("f400"));
         }},
        {"stale recorded attempt", stale, 2, 1,
         [](const QList<SessionDraftSubmission>& out) { EXPECT_EQ(draftIds(out), (QStringList{"cur", "sent"})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty folder and a new store, so that no attempts from the case before
        // are merged into this one.
        QDir(folder()).removeRecursively();
        store = std::make_unique<SessionDraftDiskStore>(folder());
        writeRecord(SessionDraftSavedRecord{"", rev, c.attempts, false});
        // Pruning happens while the workspace loads, so the capture has to begin before make().
        Log::Capture logs;
        auto ws = make();
        EXPECT_EQ(ws->attempts().size(), c.expectedCount);
        EXPECT_TRUE(logs.contains(QString("DROVANIX draft attempts pruned: %1").arg(c.pruned)));
        c.check(ws->attempts());
    }

    // A prune that removes nothing: no notification, no log line.
    auto ws = make();
    QSignalSpy spy(ws.get(), &SessionDraftWorkspace::attemptsChanged);
    // Loading may itself prune and log. The capture begins after it, so just the explicit call
    // below is measured.
    Log::Capture logs;
    ws->pruneObsoleteAttempts({});
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(logs.contains("pruned"));
}

TEST_F(DraftWorkspace, SettlingReceipts)
{
    auto receipt = [](const QString& id, const QString& status, std::optional<QString> stage) {
        SessionConversationReceipt r;
        r.clientEventID = id;
        r.status = status;
        r.stage = stage;
        return r;
    };
    struct Case {
        QString status;
        std::optional<QString> stage;
        bool settles;
    };
    // The status is compared without regard to case, but the stage is not: "Terminal_Written"
    // fails to settle an accepted receipt. An accepted status needs the terminal_written stage,
    // and an outcome_unknown stage holds back even a delivered one.
    const QList<Case> cases{
        {"delivered", std::nullopt, true},          {"DELIVERED", std::nullopt, true},
        {"Held", QString("queued"), true},          {"accepted", QString("terminal_written"), true},
        {"accepted", std::nullopt, false},          {"accepted", QString("Terminal_Written"), false},
        {"delivered", QString("outcome_unknown"), false}, {"failed", std::nullopt, false},
    };
    SessionAttachmentWorkspace attachments(kDraftTarget, &prefs, &clock);
    for (const Case& c : cases) {
        SCOPED_TRACE((c.status + "/" + c.stage.value_or("-")).toStdString());
        auto ws = make();
        ws->setText("msg");
        const auto s = ws->submission({});
        ws->beginSend(s, {}, "msg", std::nullopt);
        EXPECT_EQ(ws->reconcile({receipt(s.requestID, c.status, c.stage)}, attachments), c.settles);
        EXPECT_EQ(ws->outbox().isEmpty(), c.settles);
        if (c.settles) {
            EXPECT_TRUE(onDisk()->attempts.isEmpty());
        } else {
            // Removes the unsettled entry by hand. The next case loads the same draft file, and
            // its check for an empty outbox would otherwise see this leftover.
            ws->finishOutbox(s.requestID);
        }
    }
    // A receipt without a client event id settles nothing.
    auto ws = make();
    SessionConversationReceipt anonymous;
    anonymous.status = "delivered";
    EXPECT_FALSE(ws->reconcile({anonymous}, attachments));
    // Another session's attachment workspace: nothing.
    SessionAttachmentWorkspace elsewhere(SessionConversationTarget{"server", "codex", "other"}, &prefs, &clock);
    EXPECT_FALSE(ws->reconcile({receipt("x", "delivered", std::nullopt)}, elsewhere));
}

TEST_F(DraftWorkspace, ReconcileEmptiesTheComposerOnlyForTheCurrentDraftAndRemovesSentAttachments)
{
    SessionAttachmentWorkspace attachments(kDraftTarget, &prefs, &clock);
    SessionAttachment a1, a2;
    a1.attachmentId = "a1";
    a2.attachmentId = "a2";
    attachments.setAttachments({a1, a2});
    auto ws = make();
    ws->setText("same text");
    SessionDraftSubmission s = ws->submission({"a1"});
    // Unlike beginSend, record leaves the composer's text in place. The receipt therefore finds
    // the delivered text still being shown, under the same revision, and may empty the composer.
    ws->record(s); // a recorded attempt of the current revision and text
    const QUuid before = ws->revision();
    SessionConversationReceipt r;
    r.clientEventID = s.requestID;
    r.status = "delivered";
    EXPECT_TRUE(ws->reconcile({r}, attachments));
    EXPECT_EQ(ws->text(), "");
    // Emptying after a receipt gives a new revision, whereas beginSend keeps the old one when it
    // clears the text. Of the attachments, just a1 goes, because the submission named it and not
    // a2.
    EXPECT_NE(ws->revision(), before);
    EXPECT_EQ(attachments.attachments().size(), 1);
    EXPECT_EQ(attachments.attachments().first().attachmentId, "a2");
    EXPECT_TRUE(ws->attempts().isEmpty());
}

TEST_F(DraftWorkspace, OutboxOperations)
{
    auto ws = make();
    ws->setText("one");
    const auto s = ws->submission({});
    ws->beginSend(s, {}, "one sent", std::nullopt);

    // Not claimed: retried in place.
    ws->markOutbox(s.requestID, QString("offline"), false);
    EXPECT_TRUE(ws->outbox().first().isFailed());
    auto retried = ws->retryEntry(s.requestID);
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->requestID, s.requestID);
    EXPECT_EQ(retried->state, "sending");
    EXPECT_FALSE(retried->failure);

    // Claimed: a new id, lower case, pointing back; one entry remains.
    ws->markOutbox(s.requestID, QString("lost"), true);
    // The second mark passes false, yet the claim must hold. If it were reset, the retry would
    // reuse an id already marked as claimed.
    ws->markOutbox(s.requestID, QString("lost again"), false);
    EXPECT_EQ(ws->outbox().first().serverClaimed, true);
    retried = ws->retryEntry(s.requestID);
    ASSERT_TRUE(retried);
    EXPECT_NE(retried->requestID, s.requestID);
    EXPECT_EQ(retried->requestID, retried->requestID.toLower());
    EXPECT_EQ(retried->retryOf, s.requestID);
    EXPECT_FALSE(retried->serverClaimed);
    EXPECT_EQ(ws->outbox().size(), 1);
    EXPECT_EQ(onDisk()->attempts.first().requestID, retried->requestID);

    // Edit gives back the sent text and an empty attachment list.
    EXPECT_FALSE(ws->editOutbox("unknown"));
    // The text comes from what was sent, "one sent", and not from the composer's "one". Taking the
    // entry for editing also removes it from the outbox, so it cannot be retried as well.
    const auto edited = ws->editOutbox(retried->requestID);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->text, "one sent");
    EXPECT_TRUE(edited->attachments.isEmpty());
    EXPECT_TRUE(ws->outbox().isEmpty());

    ws->setText("draft");
    // The restored text goes below what is already typed and is saved at once. The entry has
    // already left the outbox, so waiting for the usual delay would leave the text in memory
    // alone.
    ws->restoreToComposer("one sent");
    EXPECT_EQ(ws->text(), "draft\none sent");
    EXPECT_EQ(onDisk()->text, "draft\none sent");
    EXPECT_FALSE(ws->hasPendingPersist());

    // markOutbox on a recorded attempt only changes nothing and writes nothing.
    SessionDraftSubmission recorded = ws->submission({});
    ws->record(recorded);
    const quint64 writes = store->fileWriteCount();
    ws->markOutbox(recorded.requestID, QString("x"), true);
    EXPECT_EQ(store->fileWriteCount(), writes);
    EXPECT_FALSE(ws->attempts().last().state);
    EXPECT_FALSE(ws->retryEntry(recorded.requestID));

    // finishOutbox writes on the queue.
    ws->beginSend(ws->submission({}), {}, "two", std::nullopt);
    // The earlier edit emptied the outbox and a recorded attempt is not part of it, so the first
    // entry is the one just sent.
    const QString id = ws->outbox().first().requestID;
    ws->finishOutbox(id);
    store->flushWrites();
    EXPECT_FALSE(draftIds(onDisk()->attempts).contains(id));
}

TEST_F(DraftWorkspace, ReviewMessageAndRetainedIdentity)
{
    auto ws = make();
    EXPECT_FALSE(ws->reviewMessage());
    // Asking twice for one target must give the same workspace, so that two users of a
    // conversation share one draft. A different cli alone makes it another conversation.
    EXPECT_EQ(SessionDraftWorkspace::retained(kDraftTarget), SessionDraftWorkspace::retained(kDraftTarget));
    EXPECT_NE(SessionDraftWorkspace::retained(kDraftTarget),
              SessionDraftWorkspace::retained(SessionConversationTarget{"server", "claude", "abc"}));
}

TEST_F(DraftWorkspace, ErrorIsReportedOncePerDistinctText)
{
    QList<NativeErrorEntry> posted;
    // The callback stands in for the real delivery and collects entries by reference. The list is
    // declared before the outbox, so it outlives the callback.
    NativeErrorOutbox outbox(dir.path() + "/reports", std::make_shared<NativeErrorThrottle>(60, 10),
                             [&posted](NativeErrorEntry e) -> QCoro::Task<void> {
                                 posted.append(e);
                                 co_return;
                             });
    auto ws = make();
    // No error is set yet, so this call posts nothing. Of the three that follow, the second
    // repeats a text already reported, which leaves two posts in total.
    ws->reportError(outbox);
    ws->setError(QString("Draft could not be saved: disk full"));
    ws->reportError(outbox);
    ws->reportError(outbox);
    ws->setError(QString("Draft could not be saved: other"));
    ws->reportError(outbox);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted.size() == 2; }, 5000));
    EXPECT_EQ(posted.first().kind, "draft_error");
    EXPECT_EQ(posted.first().detail, "Draft could not be saved: disk full");
    EXPECT_TRUE(posted.first().build.startsWith("mac-"));
    // Reaching two posts does not prove there is no third. The extra wait lets a late duplicate
    // arrive before the final count.
    QTest::qWait(50);
    EXPECT_EQ(posted.size(), 2);
}
