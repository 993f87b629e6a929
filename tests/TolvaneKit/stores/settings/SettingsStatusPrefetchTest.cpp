// The settings status cache: its private file (written atomically, read back
// by the next process, a malformed one ignored with a log line), the
// background read (at once, then every 15 minutes, paused while inactive),
// the account binding with its generation fence, and how a new record merges
// with the saved copy.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/clisignin/CLISignInAnswers.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/CLISignInDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <stdexcept>

using namespace tolvane;

namespace {

// The directory behind every prefetch in these tests: server, then workstation. A row goes into
// both the map by id and the order list. The merge test uses a third id, kiosk, that is not in
// here.
std::shared_ptr<const MachineDirectory> prefetchDirectory()
{
    auto directory = std::make_shared<MachineDirectory>();
    for (const char* id : {"server", "workstation"}) {
        MachineRow row(MachineID(QString::fromUtf8(id)), QString::fromUtf8(id), std::nullopt, MachineOS::linux, QString(), 0, false, false);
        directory->rows.insert(row.id, row);
        directory->order.append(row.id);
    }
    directory->fetched = true;
    return directory;
}

CLISignInAnswers::Result prefetchOk(const char* json)
{
    return CLISignInAnswers::Result::success(QByteArray(json));
}

// Builds a failed answer without throwing: the result carries an exception pointer, as a refused
// connection would leave it.
CLISignInAnswers::Result prefetchFailed()
{
    return CLISignInAnswers::Result::failure(std::make_exception_ptr(std::runtime_error("connection refused")));
}

/// The file's mode as octal digits (0600, 0700).
int prefetchMode(const QString& path)
{
    // Qt keeps each class of permissions in its own hex digit: owner at bit 12, current user at
    // bit 8, group at bit 4, others at bit 0. The user digit is skipped because it repeats rights
    // of the other classes. For a file with owner read and write, the owner digit is 6, and 6
    // shifted left by 6 is octal 0600.
    const int p = int(QFileInfo(path).permissions());
    return (((p >> 12) & 7) << 6) | (((p >> 4) & 7) << 3) | (p & 7);
}

// No copy and a copy without machines both give an empty list, so tests that care about the
// difference check the optional first.
QStringList prefetchIds(const std::optional<SettingsStatusCopy>& copy)
{
    QStringList ids;
    if (copy)
        for (const SettingsStatusCopy::Machine& m : copy->machines) ids.append(m.id);
    return ids;
}

// Gives each test its own simulated server, temporary folder and manual clock. Prefetches are made
// as locals of the test body, so they are gone before the clock and the folder they use.
class SettingsStatusPrefetchTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base goes first because the demo is installed on the server that it provides.
        test::HomesimTest::SetUp();
        homesim::installCLISignInDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        // Neither cache nor tolvane exists yet in the temporary folder, so the first write has to
        // create both, and their modes can be checked.
        file = QDir(folder.path()).filePath("cache/tolvane/settings-status.json");
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Without a path the prefetch works in memory alone, which the timing and merge tests use.
    // Calling it again with the same path stands in for the next process, since nothing but the
    // file is shared.
    std::unique_ptr<SettingsStatusPrefetch> make(std::optional<QString> path, bool registryLoaded = true)
    {
        SettingsStatusPrefetch::Sources sources;
        sources.machines = [] { return prefetchDirectory(); };
        // Captured by value, because the prefetch keeps this function after make has returned.
        sources.registryLoaded = [registryLoaded] { return registryLoaded; };
        return std::make_unique<SettingsStatusPrefetch>(clock, std::move(path), std::move(sources));
    }
    void writeFile(const QByteArray& bytes)
    {
        // A test may write the file before any prefetch has created the folders, and QFile does
        // not create them. An assertion that fails in this helper ends the helper alone, not the
        // test that called it.
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    // Counts what reached the server, so a read can be noticed even when the prefetch does not
    // report it.
    int matrixReads() { return server().hitCount("/api/home/harnesses"); }

    QTemporaryDir folder;
    QString file;
    ManualClock clock;
};

TEST_F(SettingsStatusPrefetchTest, TheCopyIsAPrivateFileTheNextProcessPaintsFrom)
{
    auto prefetch = make(file);
    EXPECT_FALSE(prefetch->saved()) << "no file yet";
    prefetch->start(client());
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 1; }));
    // The background read queues its write, so without this wait the checks below could run before
    // the file is there.
    prefetch->flush();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(prefetchMode(file), 0600);
    EXPECT_EQ(prefetchMode(QFileInfo(file).path()), 0700);
    EXPECT_EQ(prefetchMode(QDir(folder.path()).filePath("cache")), 0700) << "the missing folders above it are private too";
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would also be
    // counted.
    EXPECT_TRUE(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary file left beside it";
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject onDisk = QJsonDocument::fromJson(written.readAll()).object();
    EXPECT_EQ(onDisk.value("version").toInt(), 1);
    EXPECT_TRUE(onDisk.value("matrix").isObject());
    EXPECT_FALSE(onDisk.value("matrix").toObject().contains("refresh")) << "refresh flags are not cached";

    const std::optional<SettingsStatusCopy> first = prefetch->saved();
    ASSERT_TRUE(first);
    EXPECT_EQ(prefetchIds(first), (QStringList{"server", "workstation"}));
    // The first prefetch is destroyed before the second is made, so what the second returns can
    // come from the disk alone.
    prefetch.reset();
    auto next = make(file);
    const std::optional<SettingsStatusCopy> read = next->saved();
    ASSERT_TRUE(read);
    // Content and time are checked separately because hasSameContent ignores savedAt, and the time
    // has to survive its conversion to seconds and back.
    EXPECT_TRUE(read->hasSameContent(first));
    EXPECT_EQ(read->savedAt, first->savedAt);
    // Takes the read copy through the same rules as live answers, which shows that the reduced
    // fields are enough to build rows for both machines.
    const CLISignInOutcome painted = CLISignInAnswerRules::outcome(CLISignInAnswers::fromCopy(*read), *prefetchDirectory());
    ASSERT_EQ(painted.machines.size(), 2);
    EXPECT_FALSE(painted.machines[0].rows.isEmpty()) << "the read copy paints rows";
}

TEST_F(SettingsStatusPrefetchTest, TheSameContentIsWrittenOnceUnlessAskedToWriteNow)
{
    auto prefetch = make(file);
    // Already reduced answers, so this overload of record stores them as they are. The same value
    // is recorded three times, which leaves the clock and the last argument as the only
    // differences.
    const SettingsStatusCopy::PreparedAnswers answers{QByteArray(R"({"cells":[]})"), {{"server", R"({"clis":{}})"}}};
    prefetch->record(answers, prefetch->generation(), true);
    clock.advance(60'000);
    prefetch->record(answers, prefetch->generation(), true);
    EXPECT_EQ(prefetch->diskWritesDone(), 1) << "only savedAt changed";
    EXPECT_EQ(prefetch->saved()->savedAt, clock.now()) << "the copy in memory is new";
    // Asking for a synchronous write bypasses the check for equal content, so the count goes from
    // 1 to 2 although nothing but the time has changed.
    prefetch->record(answers, prefetch->generation(), true, /*writeSynchronously=*/true);
    EXPECT_EQ(prefetch->diskWritesDone(), 2);
    EXPECT_EQ(SettingsStatusCopy::read(file)->savedAt, clock.now()) << "written before record returned";
}

TEST_F(SettingsStatusPrefetchTest, AMalformedCopyIsIgnoredWithALogLine)
{
    // Each row pairs the bytes with the reason expected in the log. An empty file counts as text
    // that does not parse, and a savedAt of the wrong type gives the same reason as an absent one.
    const QList<QPair<const char*, const char*>> cases{
        {"{\"savedAt\": 17", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {"{\"machines\": []}", "no numeric savedAt"},
        {"{\"savedAt\": \"yesterday\"}", "no numeric savedAt"},
        {"", "not JSON"},
    };
    for (const auto& [bytes, why] : cases) {
        writeFile(bytes);
        // The capture has to exist before the prefetch is made, or a line logged while the file is
        // read at creation would be missed.
        Log::Capture log;
        auto prefetch = make(file);
        EXPECT_FALSE(prefetch->saved()) << bytes;
        EXPECT_TRUE(log.contains(QStringLiteral("DROVANIX settings status copy ignored: ") + why)) << bytes;
        // The next good record replaces the bad file.
        prefetch->record(SettingsStatusCopy::PreparedAnswers{std::nullopt, {{"server", R"({"clis":{}})"}}}, prefetch->generation(), true, true);
        ASSERT_TRUE(SettingsStatusCopy::read(file)) << bytes;
    }

    // Entries of the wrong shape are skipped, the rest is kept.
    writeFile(R"({"savedAt": 1700000000.5, "account": "owner", "matrix": 3,
                  "machines": [{"machine": "server", "status": {"clis": {}}}, {"machine": 7, "status": {}},
                               {"machine": "workstation", "status": "signed in"}, "server"]})");
    // Of the four entries just the first has both a string id and an object as status; 7, "signed
    // in" and the bare string cost their own entry alone. The matrix 3 is dropped in the same way,
    // and 1700000000.5 seconds becomes 1700000000500 ms.
    auto prefetch = make(file);
    const std::optional<SettingsStatusCopy> copy = prefetch->saved();
    ASSERT_TRUE(copy);
    EXPECT_EQ(prefetchIds(copy), QStringList{"server"});
    EXPECT_FALSE(copy->matrix);
    EXPECT_EQ(copy->account, QString("owner"));
    EXPECT_EQ(copy->savedAt.toMSecsSinceEpoch(), 1700000000500);

    Log::Capture quiet;
    QFile::remove(file);
    EXPECT_FALSE(make(file)->saved());
    EXPECT_FALSE(quiet.contains("settings status copy")) << "a missing file is no copy, not a fault";
}

TEST_F(SettingsStatusPrefetchTest, ItReadsAtOnceThenEveryFifteenMinutesWhileActive)
{
    auto prefetch = make(std::nullopt);
    prefetch->start(client());
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 1; }));
    EXPECT_EQ(server().requestsTo("/api/home/harnesses").first().query.toString(), "progress=1") << "no server refresh";
    // Stops one second short of the interval, and the next step adds that second, so the read is
    // pinned to the exact boundary.
    clock.advance(SettingsStatusPrefetch::intervalMs - 1000);
    // Waits in real time while the manual clock stands still: a read started too early gets 200 ms
    // to show itself. Checking the count at once could pass before such a read had finished.
    EXPECT_FALSE(test::waitUntil([&] { return prefetch->readsDone() == 2; }, std::chrono::milliseconds(200)));
    clock.advance(1000);
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 2; }));

    // Inactive: no read; active again after the interval: a read at once.
    prefetch->pause();
    // A whole interval passes while paused, so the read is overdue and resume has no time left to
    // wait.
    clock.advance(SettingsStatusPrefetch::intervalMs);
    EXPECT_FALSE(test::waitUntil([&] { return prefetch->readsDone() == 3; }, std::chrono::milliseconds(200)));
    prefetch->resume();
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 3; }));

    // A second start waits out the rest of the interval.
    clock.advance(60'000);
    prefetch->start(client());
    EXPECT_FALSE(test::waitUntil([&] { return prefetch->readsDone() == 4; }, std::chrono::milliseconds(200)));
    // The interval runs from the last finished read, not from the second start: 60 seconds have
    // gone by already, so 14 of the 15 minutes remain.
    clock.advance(SettingsStatusPrefetch::intervalMs - 60'000);
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 4; }));

    prefetch->stop();
    EXPECT_FALSE(prefetch->running());
    // After stop the count is taken at the server, and two whole intervals pass, so a timer left
    // running would have had more than one chance to send a request.
    const int reads = matrixReads();
    clock.advance(2 * SettingsStatusPrefetch::intervalMs);
    EXPECT_FALSE(test::waitUntil([&] { return matrixReads() > reads; }, std::chrono::milliseconds(200)));
    EXPECT_FALSE(prefetch->saved());
}

TEST_F(SettingsStatusPrefetchTest, AccountsBindTheCopyAndOlderGenerationsAreRefused)
{
    const SettingsStatusCopy::PreparedAnswers answers{std::nullopt, {{"server", R"({"clis":{}})"}}};
    {
        // Leaves a file bound to owner-b behind. The account must be adopted before the record,
        // since a record takes the account known at that moment, and the synchronous write puts
        // the file on disk before the prefetch goes.
        auto first = make(file);
        first->adopt("owner-b");
        first->record(answers, first->generation(), true, true);
    }
    auto prefetch = make(file);
    ASSERT_TRUE(prefetch->saved()) << "before any account, a copy of any account";
    EXPECT_EQ(prefetch->saved()->account, QString("owner-b"));

    // Plays the part of a load that noted the generation when it began and comes back after the
    // account has changed.
    const int before = prefetch->generation();
    prefetch->adopt("owner-a");
    EXPECT_FALSE(prefetch->saved());
    EXPECT_FALSE(QFile::exists(file)) << "another account's copy is removed from disk";
    EXPECT_GT(prefetch->generation(), before);
    // Even a synchronous write does not get past the fence: the older generation is refused before
    // memory or disk is touched, so answers fetched for one account cannot be stored under
    // another.
    prefetch->record(answers, before, true, true);
    EXPECT_FALSE(prefetch->saved()) << "a load begun before the change records nothing";
    EXPECT_FALSE(QFile::exists(file));

    prefetch->record(answers, prefetch->generation(), true);
    ASSERT_TRUE(prefetch->saved());
    EXPECT_EQ(prefetch->saved()->account, QString("owner-a"));
    const int now = prefetch->generation();
    prefetch->adopt("owner-a");
    EXPECT_EQ(prefetch->generation(), now) << "the same account again changes nothing";
    EXPECT_TRUE(prefetch->saved());

    // A write still queued at sign-out never brings the file back.
    prefetch->record(SettingsStatusCopy::PreparedAnswers{std::nullopt, {{"workstation", R"({"clis":{}})"}}}, prefetch->generation(), true);
    prefetch->stop();
    prefetch->flush();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(prefetch->saved());
    EXPECT_FALSE(prefetch->account());
}

TEST_F(SettingsStatusPrefetchTest, ANewRecordKeepsWhatFailedFromTheSavedCopy)
{
    struct Case {
        const char* name;
        bool matrixFails;
        bool registryLoaded;
        QStringList ids;
        bool keepsSavedWorkstation;
    };
    // The ids are in the expected order: machines follow the new answers, and a saved machine that
    // these do not mention can only come after them. It stays while the registry is not loaded,
    // since its absence then proves nothing, so kiosk is third in the last row and gone in the
    // first two.
    const QList<Case> cases{
        {"all read, registry loaded: unlisted saved machines drop", false, true, {"server", "workstation"}, false},
        {"failed matrix and machine keep the saved ones", true, true, {"server", "workstation"}, true},
        {"registry not loaded: unlisted saved machines stay last", false, false, {"server", "workstation", "kiosk"}, false},
    };
    for (const Case& c : cases) {
        auto prefetch = make(std::nullopt);
        // Seeds the saved copy with the word "saved" in its matrix and in the workstation status,
        // so that a search for that word later tells which parts were carried over. A new prefetch
        // for each row keeps the rows apart.
        prefetch->record(SettingsStatusCopy::PreparedAnswers{QByteArray(R"({"cells":[],"refreshedAt":"saved"})"),
                                                            {{"kiosk", R"({"clis":{"a":{}}})"}, {"workstation", R"({"clis":{"saved":{}}})"}}},
                         prefetch->generation(), true);
        // This overload of record takes live results, each a success or a failure, and does the
        // reduction and the merge itself. A failed part falls back to its saved counterpart, while
        // a successful one replaces it whole.
        CLISignInAnswers answers;
        answers.matrix = c.matrixFails ? prefetchFailed() : prefetchOk(R"({"cells":[],"refreshedAt":"new"})");
        answers.machines = {{"server", prefetchOk(R"({"clis":{"codex":{"state":"signed_out","reason":"x"}}})")},
                            {"workstation", c.keepsSavedWorkstation ? prefetchFailed() : prefetchOk(R"({"clis":{"new":{}}})")}};
        prefetch->record(answers, prefetch->generation(), c.registryLoaded);
        const std::optional<SettingsStatusCopy> copy = prefetch->saved();
        ASSERT_TRUE(copy) << c.name;
        EXPECT_EQ(prefetchIds(copy), c.ids) << c.name;
        EXPECT_EQ(copy->matrix->contains("saved"), c.matrixFails) << c.name;
        // Index 1 is workstation in every row, because the new answers list it second whether its
        // read worked or not.
        EXPECT_EQ(copy->machines[1].status.contains("saved"), c.keepsSavedWorkstation) << c.name;
        EXPECT_FALSE(copy->machines[0].status.contains("reason")) << "passive form";
    }
    // A machine with no status, new or saved, is missing.
    auto prefetch = make(std::nullopt);
    CLISignInAnswers answers;
    answers.matrix = prefetchFailed();
    answers.machines = {{"server", prefetchFailed()}};
    // There is no earlier copy to fall back on, so both parts end up empty. The record is still
    // kept: the result is a copy without machines and matrix, not an empty optional.
    prefetch->record(answers, prefetch->generation(), true);
    ASSERT_TRUE(prefetch->saved());
    EXPECT_TRUE(prefetch->saved()->machines.isEmpty());
    EXPECT_FALSE(prefetch->saved()->matrix);
}

TEST_F(SettingsStatusPrefetchTest, TheSkillsCopyLivesBesideTheStatusFileAndGoesWithIt)
{
    const QString skillsFile = QDir(QFileInfo(file).path()).filePath("settings-skills.json");
    const QList<Skill> skills{Skill::fromJson(QJsonObject{{"name", "review"}, {"description", "d"}, {"source", "builtin"}})};
    {
        // The scope ends this prefetch before the next one is made, so the skills checked
        // afterwards must have come from the file.
        auto prefetch = make(file);
        EXPECT_EQ(prefetch->skillsFile(), skillsFile);
        prefetch->adopt("owner-a");
        prefetch->recordSkills(skills, std::nullopt, prefetch->generation(), /*writeSynchronously=*/true);
        ASSERT_TRUE(QFile::exists(skillsFile));
        EXPECT_EQ(prefetchMode(skillsFile), 0600);
    }
    auto prefetch = make(file);
    ASSERT_TRUE(prefetch->savedSkills()) << "read back at creation";
    EXPECT_EQ(prefetch->savedSkills()->skills, skills);
    EXPECT_EQ(prefetch->savedSkills()->account, QString("owner-a"));

    // The same account keeps it; another one forgets it in memory and on disk.
    prefetch->adopt("owner-a");
    EXPECT_TRUE(prefetch->savedSkills());
    // Puts the status file beside the skills file, so that the change of account below has two
    // files to remove and the checks for their absence mean something.
    prefetch->record(SettingsStatusCopy::PreparedAnswers{std::nullopt, {{"server", R"({"clis":{}})"}}}, prefetch->generation(), true, true);
    ASSERT_TRUE(QFile::exists(file));
    prefetch->adopt("owner-b");
    EXPECT_FALSE(prefetch->savedSkills());
    EXPECT_FALSE(prefetch->saved());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(skillsFile));

    // Sign-out removes both files, also when their writes were still queued.
    prefetch->recordSkills(skills, std::nullopt, prefetch->generation());
    prefetch->record(SettingsStatusCopy::PreparedAnswers{std::nullopt, {{"server", R"({"clis":{}})"}}}, prefetch->generation(), true);
    // Taken once both records have been made, so that stop and flush together must not add to the
    // count. A write that was overtaken by the sign-out may not land afterwards.
    const int writes = prefetch->diskWritesDone();
    prefetch->stop();
    prefetch->flush();
    EXPECT_EQ(prefetch->diskWritesDone(), writes) << "the queued write still counted";
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(skillsFile));
    EXPECT_FALSE(make(file)->savedSkills());
}

TEST_F(SettingsStatusPrefetchTest, AFirstAccountForgetsSkillsOfAnotherAndAReadThatFailsKeepsTheLastCopy)
{
    {
        auto first = make(file);
        first->adopt("owner-b");
        // An empty list is still a copy and still gets a file. No status is recorded here, so the
        // skills file alone must give away that it belongs to another account.
        first->recordSkills({}, std::nullopt, first->generation(), true);
    }
    auto prefetch = make(file);
    ASSERT_TRUE(prefetch->skillsCopy());
    prefetch->adopt("owner-a");
    EXPECT_FALSE(prefetch->skillsCopy()) << "skills of another account are forgotten at the first adopt";

    prefetch->start(client());
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 1; }));
    const std::optional<SettingsStatusCopy> good = prefetch->saved();
    ASSERT_TRUE(good);
    ASSERT_FALSE(good->machines.isEmpty());
    // Both routes now answer with status 500, so the next read gets neither a matrix nor a machine
    // status.
    server().script("GET", "/api/home/harnesses", homesim::SimResponse::json(QJsonObject{{"error", "down"}}, 500), -1);
    server().script("GET", "/api/home/cli-sign-in/status", homesim::SimResponse::json(QJsonObject{{"error", "down"}}, 500), -1);
    clock.advance(SettingsStatusPrefetch::intervalMs);
    // A read that fails throughout still counts as done, which makes it possible to wait for it
    // before looking at the copy.
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 2; }));
    ASSERT_TRUE(prefetch->saved());
    EXPECT_TRUE(prefetch->saved()->hasSameContent(good)) << "every status failed: the last copy stands";
}

TEST_F(SettingsStatusPrefetchTest, TheWaitCountsWallTimeSoASleptMachineReadsWhenItWakes)
{
    auto prefetch = make(std::nullopt);
    prefetch->start(client());
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 1; }));

    // Active again 5 minutes after the read: 10 more minutes to wait.
    prefetch->pause();
    clock.advance(5 * 60'000);
    prefetch->resume();
    // Ten minutes less one wait step brings the total since the read to one step below 15 minutes.
    // The last step then reaches the interval exactly, which shows that the time spent paused was
    // counted.
    clock.advance(10 * 60'000 - SettingsStatusPrefetch::waitStepMs);
    EXPECT_FALSE(test::waitUntil([&] { return prefetch->readsDone() == 2; }, std::chrono::milliseconds(200)));
    clock.advance(SettingsStatusPrefetch::waitStepMs);
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 2; }));

    // The machine sleeps for an hour (uptime stands still): the next step reads.
    clock.advanceWallOnly(60 * 60'000);
    EXPECT_FALSE(test::waitUntil([&] { return prefetch->readsDone() == 3; }, std::chrono::milliseconds(100)));
    clock.advance(SettingsStatusPrefetch::waitStepMs);
    ASSERT_TRUE(test::waitUntil([&] { return prefetch->readsDone() == 3; }));
}

} // namespace
