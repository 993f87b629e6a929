// The RUDEZ link cache and the per-session surface store: what a reader gets
// back, and that both announce every write.
#include "TolvaneKit/models/sessionactions/SessionRudezRowInfo.h"
#include "TolvaneKit/stores/rudez/SessionRudezCache.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionWorkspaceSurfaceStore.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// Checks two small in-memory stores by writing a value, reading it back and counting the change
// signals with a spy. A cache entry, even an empty one, takes precedence over the summary a caller
// passes in, and a surface that was not chosen reads as the conversation. Both stores signal on
// each write made here, including writes that change nothing.
TEST(SessionRudezCache, CachedEntryWinsOverTheListsSummary)
{
    SessionRudezCache cache;
    QSignalSpy changed(&cache, &SessionRudezCache::changed);
    const SessionTagIdentity main{"server", "claude", "s"};
    const SessionRudezSummary listed{QString("w"), QString("codex"), QString("rz"), QString("Fixer"), {}, {}, {}};
    // With nothing cached the caller's own summary comes back, and so does its absence.
    EXPECT_EQ(cache.rudez(main, listed), listed);
    EXPECT_EQ(cache.rudez(main, std::nullopt), std::nullopt);

    // Storing nullopt does not remove the entry. It records that there is no link, so the reader
    // gets an empty summary and not the listed one.
    cache.set(std::nullopt, main);
    EXPECT_EQ(cache.rudez(main, listed), SessionRudezSummary{});
    EXPECT_EQ(SessionRudezRowInfo::make(SessionType::main, cache.rudez(main, listed))->title, "RUDEZ: None");

    const SessionRudezSummary other{QString("w"), QString("codex"), QString("rz-2"), {}, {}, {}, {}};
    cache.set(other, main);
    // The repeated value signals as well: one write above and two here make the count of 3.
    cache.set(other, main);
    EXPECT_EQ(cache.rudez(main, listed), other);
    EXPECT_EQ(changed.count(), 3);
    // Identities that differ only in the CLI key are separate entries.
    EXPECT_EQ(cache.rudez(SessionTagIdentity{"server", "codex", "s"}, listed), listed);
}

// Covers the default, an explicit choice, removal, and the names of the surfaces.
TEST(SessionWorkspaceSurfaceStore, ChoicesPerKey)
{
    SessionWorkspaceSurfaceStore store;
    QSignalSpy changed(&store, &SessionWorkspaceSurfaceStore::changed);
    EXPECT_EQ(store.surface("a"), SessionWorkspaceSurface::conversation);
    store.select(SessionWorkspaceSurface::bubbles, "a");
    // The bubbles choice reads back as the conversation, in line with userVisibleCases() below,
    // which leaves it out.
    EXPECT_EQ(store.surface("a"), SessionWorkspaceSurface::conversation);
    store.select(SessionWorkspaceSurface::terminal, "a");
    EXPECT_EQ(store.surface("a"), SessionWorkspaceSurface::terminal);
    store.remove("a");
    EXPECT_EQ(store.surface("a"), SessionWorkspaceSurface::conversation);
    store.remove("never");
    // Two selects and two removes, the last for a key that had no entry.
    EXPECT_EQ(changed.count(), 4);

    SessionWorkspaceSurfaceStore other;
    store.select(SessionWorkspaceSurface::terminal, "b");
    // The choices belong to one store object; a second one sees none of them.
    EXPECT_EQ(other.surface("b"), SessionWorkspaceSurface::conversation);

    // Raw names are matched with regard to case.
    EXPECT_EQ(SessionWorkspaceSurfaces::fromRaw("Terminal"), std::nullopt);
    EXPECT_EQ(SessionWorkspaceSurfaces::fromRaw("terminal"), SessionWorkspaceSurface::terminal);
    EXPECT_EQ(SessionWorkspaceSurfaces::userVisibleCases(),
              (QList<SessionWorkspaceSurface>{SessionWorkspaceSurface::conversation, SessionWorkspaceSurface::terminal}));
    EXPECT_EQ(SessionWorkspaceSurfaces::title(SessionWorkspaceSurface::bubbles), "Chat");
    EXPECT_EQ(SessionWorkspaceSurfaces::symbol(SessionWorkspaceSurface::terminal), "terminal");
}

} // namespace
