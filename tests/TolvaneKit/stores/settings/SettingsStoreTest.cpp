// The CLI settings store over a recording backend: what a load reads (the
// fleet's arguments as this computer's own where it has none), the three
// PUTs of a save (override on, off after one, none), the automatic update
// sent only when it changed, the dozozaziviz interval clamped, failures kept
// as text, and no save before a load.
#include "TolvaneKit/stores/settings/SettingsStore.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tolvane;

namespace {

// Runs the settings store against a fake backend whose four callbacks stand in for the server: a
// load hands out the prepared document, and each saving callback records what it was given or
// throws the text set for it. A test builds the fake, loads the store, changes it through its
// setters, saves, and then compares the recorded calls with the store's note, error and flags. The
// callbacks capture the fake by pointer, so it is declared before the store and outlives it.
// Failure texts are read at call time, which lets a test switch one on between two steps.
struct SettingsStoreTestBackend {
    SettingsStore::Document document;
    std::optional<QString> failLoad;
    std::optional<QString> failDocument;
    std::optional<QString> failOverride;
    QList<SettingsStore::Save> documents;
    QList<std::pair<SettingsStore::TextMap, SettingsStore::TextMap>> overrides;
    int removals = 0;

    SettingsStore::Backend backend()
    {
        SettingsStore::Backend b;
        // This is a coroutine, so the exception is kept in the task and reaches the store when it
        // awaits the result, not at the plain call.
        b.load = [this]() -> QCoro::Task<SettingsStore::Document> {
            if (failLoad) throw std::runtime_error(failLoad->toStdString());
            co_return document;
        };
        b.saveDocument = [this](SettingsStore::Save save) -> QCoro::Task<void> {
            if (failDocument) throw std::runtime_error(failDocument->toStdString());
            // Recorded after the failure check, so the list's size counts the document saves that
            // succeeded.
            documents.append(save);
            co_return;
        };
        b.saveOverride = [this](SettingsStore::TextMap args, SettingsStore::TextMap resume) -> QCoro::Task<void> {
            if (failOverride) throw std::runtime_error(failOverride->toStdString());
            overrides.append({args, resume});
            co_return;
        };
        b.removeOverride = [this]() -> QCoro::Task<void> {
            // A removal fails by the same switch as an override save, since a save makes at most
            // one of these two calls.
            if (failOverride) throw std::runtime_error(failOverride->toStdString());
            ++removals;
            co_return;
        };
        return b;
    }
};

// The document is uneven on purpose: "unknown" has arguments but is not in keys, codex has no
// resume argument, and the reconnect, reopen window and qb fields stay unset so that a load must
// fall back to defaults.
SettingsStore::Document settingsStoreTestDocument()
{
    SettingsStore::Document d;
    d.keys = {"claude", "codex"};
    d.settings = {{"claude", "--fast"}, {"codex", "--full-auto"}, {"unknown", "-x"}};
    d.resumeArgs = {{"claude", "--resume"}};
    d.importPreexisting = true;
    d.cliAutoUpdate = CliAutoUpdate::make(true, 5);
    return d;
}

} // namespace

TEST(SettingsStore, LoadReadsTheDocumentAndStartsOwnArgumentsFromTheFleets)
{
    SettingsStoreTestBackend fake;
    fake.document = settingsStoreTestDocument();
    // The override names codex alone and has no resume map. Claude's own arguments therefore come
    // from the fleet ("--fast"), codex keeps "--mine", and the own resume arguments are the
    // fleet's throughout.
    fake.document.macOverride = SettingsStore::Override{{{"codex", "--mine"}}, std::nullopt};
    SettingsStore store(fake.backend());
    test::runTask(store.load());
    EXPECT_TRUE(store.loaded());
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.args(), (SettingsStore::TextMap{{"claude", "--fast"}, {"codex", "--full-auto"}})) << "only the known keys";
    // Codex has no resume argument in the document and still gets an entry, an empty one, so both
    // known keys are present in the map.
    EXPECT_EQ(store.resumeArgs(), (SettingsStore::TextMap{{"claude", "--resume"}, {"codex", ""}}));
    EXPECT_TRUE(store.reconnectOnRestart()) << "absent reads as true";
    EXPECT_EQ(store.reopenWindow(), ReopenWindow::days7);
    EXPECT_TRUE(store.hadOverride());
    EXPECT_TRUE(store.overrideEnabled());
    EXPECT_EQ(store.overrideArgs(), (SettingsStore::TextMap{{"claude", "--fast"}, {"codex", "--mine"}}));
    EXPECT_EQ(store.overrideResumeArgs(), (SettingsStore::TextMap{{"claude", "--resume"}, {"codex", ""}}));
    EXPECT_FALSE(store.qbServerHasSettings());
    EXPECT_EQ(store.qbIntervalMin(), 30);
    EXPECT_EQ(store.qbModel(), "deepseek/deepseek-v4.1-flash-1017");
    EXPECT_EQ(store.qbProvider(), "nanogpt");

    // A failed reload keeps what was loaded.
    fake.failLoad = "fleet API 500: down";
    // Changed after the load and not saved: the failed reload must leave this edit alone, so the
    // window stays at all and does not return to days7.
    store.setReopenWindow(ReopenWindow::all);
    test::runTask(store.load());
    EXPECT_EQ(store.error(), "fleet API 500: down");
    EXPECT_TRUE(store.loaded());
    EXPECT_EQ(store.reopenWindow(), ReopenWindow::all);
}

TEST(SettingsStore, SaveSendsTheDocumentThenOwnArgumentsOrTheirRemoval)
{
    // The two flags are what the server holds and what the user chose; overrides and removals are
    // the number of calls the save should then have made.
    struct Case {
        const char* name;
        bool serverHasOverride;
        bool overrideOn;
        int overrides;
        int removals;
        QString note;
        bool hadOverrideAfter;
    };
    // In the second row the load finds an override, so switching it off needs one removal, after
    // which hadOverride is false. In the third row there is nothing to remove, and the document is
    // the one thing sent.
    const QList<Case> cases{
        {"on, none on the server", false, true, 1, 0, SettingsStore::ownArgumentsNote(), true},
        {"off after one was loaded", true, false, 0, 1, SettingsStore::fleetArgumentsNote(), false},
        {"off, none on the server", false, false, 0, 0, SettingsStore::fleetArgumentsNote(), false},
    };
    for (const Case& c : cases) {
        SettingsStoreTestBackend fake;
        fake.document = settingsStoreTestDocument();
        // An Override without any maps still counts as present, which is enough to make the store
        // ask for a removal.
        if (c.serverHasOverride) fake.document.macOverride = SettingsStore::Override{};
        SettingsStore store(fake.backend());
        test::runTask(store.load());
        store.setOverrideEnabled(c.overrideOn);
        test::runTask(store.save());
        ASSERT_EQ(fake.documents.size(), 1) << c.name;
        EXPECT_EQ(fake.overrides.size(), c.overrides) << c.name;
        EXPECT_EQ(fake.removals, c.removals) << c.name;
        EXPECT_EQ(store.note(), c.note) << c.name;
        EXPECT_EQ(store.hadOverride(), c.hadOverrideAfter) << c.name;
        EXPECT_FALSE(store.saving()) << c.name;
        EXPECT_FALSE(store.error()) << c.name;
    }
}

TEST(SettingsStore, AutomaticUpdateGoesOutOnlyWhenChangedAndTheIntervalIsClamped)
{
    SettingsStoreTestBackend fake;
    fake.document = settingsStoreTestDocument();
    SettingsStore store(fake.backend());
    test::runTask(store.load());
    test::runTask(store.save());
    ASSERT_EQ(fake.documents.size(), 1);
    EXPECT_FALSE(fake.documents[0].cliAutoUpdate) << "unchanged since the load";

    // The document came with 5, so 6 differs and is sent. That successful save makes 6 the value
    // to compare with, and the third save leaves the update out again.
    store.setAutoUpdate(CliAutoUpdate::make(true, 6));
    test::runTask(store.save());
    ASSERT_EQ(fake.documents.size(), 2);
    EXPECT_EQ(fake.documents[1].cliAutoUpdate, CliAutoUpdate::make(true, 6)) << "the hour changed";
    test::runTask(store.save());
    EXPECT_FALSE(fake.documents[2].cliAutoUpdate) << "saved: not sent again";

    // The limits are 15 and 240: 5 and 14 are raised, 241 and 500 are lowered, 15 and 60 pass
    // unchanged. The clamp is applied when the request is built, not in the setter, so the typed
    // number stays in the store.
    for (const auto& [given, sent] : QList<std::pair<int, int>>{{14, 15}, {5, 15}, {241, 240}, {500, 240}, {60, 60}, {15, 15}}) {
        store.setQbIntervalMin(given);
        EXPECT_EQ(store.saveRequest().qbIntervalMin, sent) << given;
        EXPECT_EQ(store.qbIntervalMin(), given) << "the store keeps its value";
    }
    store.setReopenWindow(ReopenWindow::all);
    store.setReconnectOnRestart(false);
    const SettingsStore::Save request = store.saveRequest();
    EXPECT_EQ(request.reopenWindow, ReopenWindow::all);
    EXPECT_FALSE(request.reconnectOnRestart);
    // The test never sets this; true comes from the loaded document and must be carried back in
    // the save.
    EXPECT_TRUE(request.importPreexisting);
    EXPECT_EQ(request.args, store.args());
}

TEST(SettingsStore, NoSaveBeforeALoadAndFailuresKeepTheirText)
{
    SettingsStoreTestBackend fake;
    fake.document = settingsStoreTestDocument();
    SettingsStore store(fake.backend());
    test::runTask(store.save());
    EXPECT_EQ(store.error(), "Nothing was loaded from the server — reload before saving.");
    EXPECT_TRUE(fake.documents.isEmpty());
    EXPECT_FALSE(store.saving());

    test::runTask(store.load());
    fake.failDocument = "fleet API 409: busy";
    test::runTask(store.save());
    EXPECT_EQ(store.error(), "fleet API 409: busy");
    EXPECT_FALSE(store.note());
    EXPECT_FALSE(store.saving());

    // The document saves, this computer's arguments fail: the update counts as saved, the override does not.
    fake.failDocument.reset();
    // The document is sent before the override, so this failure strikes when the first half has
    // already succeeded. That is why savedAutoUpdate moves on to the new value while the save as a
    // whole ends with an error and no note.
    fake.failOverride = "fleet API 500: no";
    store.setOverrideEnabled(true);
    store.setAutoUpdate(CliAutoUpdate::make(false, 4));
    test::runTask(store.save());
    EXPECT_EQ(store.error(), "fleet API 500: no");
    EXPECT_FALSE(store.hadOverride());
    EXPECT_EQ(store.savedAutoUpdate(), CliAutoUpdate::make(false, 4));
    EXPECT_FALSE(store.note());
}
