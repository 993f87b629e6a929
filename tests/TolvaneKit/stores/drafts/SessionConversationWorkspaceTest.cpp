/*
 * Checks a registry that keeps one store per conversation target and runs it while someone holds
 * it, the saving of staged attachments and plain drafts, and the progress shown for outgoing
 * sends. The registry gets its stores from a factory, which here returns CountingStore, so the
 * counters reveal what activate, deactivate and remove asked of a store. Each test is one sequence
 * on shared state: an expectation depends on the calls above it.
 */
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/stores/drafts/OutgoingSendProgress.h"
#include "TolvaneKit/stores/drafts/SessionConversationWorkspace.h"
#include "TolvaneKit/stores/drafts/SessionDraftDiskStore.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <cmath>

using namespace tolvane;

namespace {

// A conversation store stand-in that counts what the registry asks of it.
class CountingStore : public ConversationWorkspaceStore {
public:
    explicit CountingStore(SessionConversationTarget target)
        : m_target(std::move(target))
    {
    }
    const SessionConversationTarget& target() const override { return m_target; }
    void beginSavedCopyRestore() override { ++restores; }
    // Has no suspension point, so it completes in one go. A start on a running store leaves the
    // starts count as it is.
    QCoro::Task<void> start() override
    {
        if (!running) ++starts;
        running = true;
        co_return;
    }
    // Counts a stop on an already stopped store too, which the check for a deactivate without
    // holders relies on.
    void stop() override
    {
        ++stops;
        running = false;
    }
    int restores = 0, starts = 0, stops = 0;
    bool running = false;

private:
    SessionConversationTarget m_target;
};

// Just fills the parameter: the factory in the registry test ignores the client it is given.
APIClient client()
{
    return APIClient(QUrl("http://127.0.0.1:1"), nullptr, nullptr, nullptr, false);
}

const SessionConversationTarget kA{"server", "codex", "a"};
const SessionConversationTarget kB{"server", "codex", "b"};

} // namespace

TEST(ConversationWorkspaceRegistry, OneStorePerSessionRunningWhileHeld)
{
    int made = 0;
    SessionConversationWorkspaceRegistry registry([&](const APIClient&, const SessionConversationTarget& t) {
        ++made;
        return std::make_shared<CountingStore>(t);
    });
    const auto a = registry.store(client(), kA);
    // A separately built target with equal fields must find the same store, so the lookup goes by
    // value.
    EXPECT_EQ(registry.store(client(), SessionConversationTarget{"server", "codex", "a"}), a);
    EXPECT_NE(registry.store(client(), kB), a);
    EXPECT_EQ(made, 2);
    // The shared pointer a keeps this object alive, so store can still be read after the registry
    // has removed it.
    auto* store = static_cast<CountingStore*>(a.get());
    EXPECT_EQ(store->restores, 1);
    EXPECT_FALSE(store->running); // creating does not start

    const QUuid h1 = QUuid::createUuid(), h2 = QUuid::createUuid();
    test::runTask(registry.activate(a, h1));
    test::runTask(registry.activate(a, h2));
    test::runTask(registry.activate(a, h2));
    EXPECT_EQ(registry.activeHolderCount(kA), 2);
    // One restore from creating the store and one from each of the three activations. Repeating h2
    // restores again but adds no holder.
    EXPECT_EQ(store->restores, 4);
    EXPECT_TRUE(store->running);

    registry.deactivate(a, QUuid::createUuid()); // unknown holder: nothing
    registry.deactivate(a, h1);
    EXPECT_TRUE(store->running);
    EXPECT_EQ(registry.activeHolderCount(kA), 1);
    registry.deactivate(a, h2);
    EXPECT_FALSE(store->running);
    EXPECT_EQ(registry.activeHolderCount(kA), 0);
    EXPECT_EQ(registry.store(client(), kA), a); // kept

    // No holder set at all still stops.
    const int stops = store->stops;
    registry.deactivate(a, h1);
    EXPECT_EQ(store->stops, stops + 1);

    // remove stops a running store; the next request builds a new one.
    test::runTask(registry.activate(a, h1));
    registry.remove(kA);
    EXPECT_FALSE(store->running);
    EXPECT_EQ(registry.activeHolderCount(kA), 0);
    // The comparison is meaningful because a still owns the old store, so a new one cannot end up
    // at the same address.
    EXPECT_NE(registry.store(client(), kA), a);
    registry.reset();
    // Stores were made for a, for b and again for a after its removal. Resetting makes none; it
    // forgets b, so the next request makes the fourth.
    EXPECT_EQ(made, 3);
    EXPECT_NE(registry.store(client(), kB), nullptr);
    EXPECT_EQ(made, 4);

    // Without a factory the registry has nothing to build from, and a request gives null.
    SessionConversationWorkspaceRegistry empty;
    EXPECT_EQ(empty.store(client(), kA), nullptr);
}

TEST(ConversationWorkspaceHelpers, StagedAttachmentsAndPlainDrafts)
{
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/prefs.ini", QSettings::IniFormat);
    Preferences prefs(&settings);
    SessionAttachment a;
    a.attachmentId = "a1";
    a.name = "n";
    SessionConversationAttachments::save({a}, kA, &prefs);
    EXPECT_EQ(SessionConversationAttachments::load(kA, &prefs), QList<SessionAttachment>{a});
    SessionConversationAttachments::save({}, kA, &prefs);
    // Saving an empty list removes the key instead of storing an empty value.
    EXPECT_FALSE(prefs.contains("session.conversation.attachments.server|codex|a"));
    prefs.setValue("session.conversation.attachments.server|codex|a", QByteArray("garbage"));
    EXPECT_TRUE(SessionConversationAttachments::load(kA, &prefs).isEmpty());

    SessionDraftDiskStore store(dir.path() + "/SessionDrafts");
    prefs.setValue("session.conversation.draft.server|codex|a", "legacy");
    // The preference value is used while the disk store has no draft for this key; once one is
    // saved there, that text takes precedence.
    EXPECT_EQ(SessionConversationDrafts::load(kA, &prefs, &store), "legacy");
    SessionConversationDrafts::save("typed", kA, &store);
    EXPECT_EQ(SessionConversationDrafts::load(kA, &prefs, &store), "typed");
    store.flushWrites();

    // An unreadable draft file gives empty text, even with a legacy key.
    QDir().mkpath(store.filePath(kB.workspaceKey()) + "/x");
    prefs.setValue("session.conversation.draft.server|codex|b", "legacy");
    SessionDraftDiskStore fresh(dir.path() + "/SessionDrafts");
    EXPECT_EQ(SessionConversationDrafts::load(kB, &prefs, &fresh), "");
}

TEST(OutgoingSendProgress, PercentStagesAndEntries)
{
    // The result is the mean over the listed ids, and an id without progress counts as 0: (0.5 +
    // 0) / 2 = 0.25.
    EXPECT_DOUBLE_EQ(OutgoingSendProgress::percent({"a", "b"}, QHash<QString, double>{{"a", 0.5}}), 0.25);
    // Values are clamped to 0..1 before averaging: (1 + 0) / 2 = 0.5.
    EXPECT_DOUBLE_EQ(OutgoingSendProgress::percent({"a", "b"}, QHash<QString, double>{{"a", 1.7}, {"b", -0.2}}), 0.5);
    // NaN counts as 0, so it cannot spread into the mean: (0 + 1) / 2 = 0.5.
    EXPECT_DOUBLE_EQ(OutgoingSendProgress::percent({"a", "b"}, QHash<QString, double>{{"a", NAN}, {"b", 1}}), 0.5);
    EXPECT_DOUBLE_EQ(OutgoingSendProgress::percent({"a"}, QHash<QString, QVariant>{{"a", QString("x")}}), 0.0);
    // An empty id list gives 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(OutgoingSendProgress::percent({}, QHash<QString, double>{}), 0.0);

    OutgoingSendProgress p;
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(10, Qt::UTC);
    EXPECT_FALSE(p.stage("s1", {}));
    // Marking a send that was not begun must not create an entry for it.
    p.markDelivering("s1");
    EXPECT_TRUE(p.entries().isEmpty());
    p.begin("s1", {}, "server", t0);
    // A send without attachments still starts as uploading at 0, and moves on when it is marked as
    // delivering.
    EXPECT_EQ(p.stage("s1", {}), (OutgoingSendStage{OutgoingSendStage::Kind::uploading, 0}));
    p.begin("s2", {"u1"}, "server", t0);
    p.markDelivering("s1");
    EXPECT_EQ(p.stage("s1", {{"u1", 0.3}})->kind, OutgoingSendStage::Kind::delivering);
    EXPECT_EQ(p.stage("s2", {{"u1", 0.3}}), (OutgoingSendStage{OutgoingSendStage::Kind::uploading, 0.3}));
    p.finish("s1");
    // Finishing a second time is harmless and leaves s2 in place.
    p.finish("s1");
    EXPECT_EQ(p.entries().size(), 1);
    EXPECT_EQ(p.stage("s2", {{"u1", 0.3}})->fraction, 0.3);
    const OutgoingSendProgress::Entry e1{{}, "m", t0, false};
    const OutgoingSendProgress::Entry e2{{}, "m", t0.addSecs(1), false};
    EXPECT_NE(e1, e2);
}
