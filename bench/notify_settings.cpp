// The notification settings page receiving answers equal to what it shows:
// a settings answer (every event kind, 200 muted sessions) and a status
// answer (100 decisions) read from their bytes into the typed documents and
// applied to the page's store under a built page, against a bare JSON parse
// of the same bytes. Counters: rows rebuilt and documents replaced per
// iteration (both must stay 0), and `byte_road` 1 when both answers read on
// the byte reader alone (no second read through the value form).
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"
#include "TolvaneKit/stores/notify/NotificationSettingsStore.h"
#include "TolvaneKit/views/notify/NotificationListsSections.h"
#include "TolvaneKit/views/notify/NotificationSettingsView.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

using namespace tolvane;

// The loops below index these arrays with the literal bounds 6, 4 and 3; a change in an array's
// length must be matched there.
const char* const ntfBenchKinds[] = {"finished", "needs_input", "idle", "stuck", "error", "signed_out"};
const char* const ntfBenchMachines[] = {"server", "workstation", "studio-mac", "nas"};
const char* const ntfBenchClis[] = {"claude", "codex", "opencode"};

// Builds the settings answer from fixed values, with no clock or random source, so the bytes are
// the same on every run.
QByteArray makeSettingsAnswer()
{
    QJsonObject events;
    // Every kind is on except index 2, `idle`.
    for (int i = 0; i < 6; ++i) events.insert(QString::fromLatin1(ntfBenchKinds[i]), i != 2);
    QJsonArray mutes;
    for (int i = 0; i < 200; ++i) {
        // The number in `id` keeps all 200 mutes distinct, although machine and CLI pairs repeat
        // every 12 entries.
        QJsonObject mute{{"machine", QString::fromLatin1(ntfBenchMachines[i % 4])},
                         {"cli", QString::fromLatin1(ntfBenchClis[i % 3])},
                         {"id", QStringLiteral("session-%1").arg(i)},
                         {"title", QStringLiteral("Helper %1 of the nightly release train").arg(i)}};
        // Every third mute gets an end time, 67 of the 200; the others leave the key out, so both
        // shapes are read. The minute is padded to two digits: `i` = 63 gives 3, written `19:03`.
        if (i % 3 == 0) mute.insert("until", QStringLiteral("2026-10-31T19:%1:00.000Z").arg(i % 60, 2, 10, QLatin1Char('0')));
        mutes.append(mute);
    }
    const QJsonObject settings{{"version", 1},
                               {"events", events},
                               {"mainOnly", true},
                               {"pushMainOnly", false},
                               {"settle", QJsonObject{{"finishedSec", 120}}},
                               {"quietHours", QJsonObject{{"enabled", true}, {"start", "22:00"}, {"end", "07:00"}, {"tz", "America/New_York"}, {"allowNeedsInput", true}}},
                               {"channels", QJsonObject{{"telegram", true}, {"push", true}, {"email", false}}},
                               {"mutes", mutes},
                               {"arrivals", QJsonObject{{"enabled", true}, {"includeAgents", false}}},
                               {"restoreNotice", QJsonObject{{"enabled", false}}},
                               {"auditCheck", QJsonObject{{"enabled", true}, {"cli", "codex"}, {"model", "gpt-5-mini"}, {"effort", "low"}, {"dailyCap", 200}}}};
    // Compact form leaves out indentation and line breaks, so neither reader spends time on
    // whitespace.
    return QJsonDocument(QJsonObject{{"ok", true}, {"settings", settings}}).toJson(QJsonDocument::Compact);
}

// Builds the status answer with 100 decisions, of which 66 were sent and 34 held back for quiet
// hours.
QByteArray makeStatusAnswer()
{
    QJsonArray recent;
    for (int i = 0; i < 100; ++i) {
        // Minutes wrap after 60, so `i` = 65 gives `16:05` again, as `i` = 5 did; the session id
        // still tells the two apart.
        QJsonObject d{{"at", QStringLiteral("2026-10-30T16:%1:00.000Z").arg(i % 60, 2, 10, QLatin1Char('0'))},
                      {"session", QJsonObject{{"machine", QString::fromLatin1(ntfBenchMachines[i % 4])},
                                              {"cli", QString::fromLatin1(ntfBenchClis[i % 3])},
                                              {"id", QStringLiteral("session-%1").arg(i)}}},
                      {"title", QStringLiteral("Session %1 of the nightly release train").arg(i)},
                      {"kind", QString::fromLatin1(ntfBenchKinds[i % 6])},
                      {"send", i % 3 != 0},
                      {"reason", i % 3 != 0 ? "send" : "quiet-hours"}};
        // Both keys are optional and follow different cycles, so all four combinations occur: 1
        // has only `delivered`, 7 has both, 21 has only `failures`, and 3 has neither.
        if (i % 3 != 0) d.insert("delivered", QJsonArray{"telegram", "push"});
        if (i % 7 == 0) d.insert("failures", QJsonObject{{"push", "gone"}});
        recent.append(d);
    }
    const QJsonObject channels{{"telegram", QJsonObject{{"enabled", true}, {"ready", true}}},
                               {"push", QJsonObject{{"enabled", true}, {"ready", true}, {"devices", 3}, {"nativeDevices", 2}}}};
    return QJsonDocument(QJsonObject{{"ok", true}, {"channels", channels}, {"sentToday", 60}, {"heldToday", 40}, {"recent", recent}})
        .toJson(QJsonDocument::Compact);
}

// Built on the first call and kept for the whole run, so the baseline, the page and the timed loop
// all read the very same bytes.
const QByteArray& ntfSettingsBytes()
{
    static const QByteArray bytes = makeSettingsAnswer();
    return bytes;
}

const QByteArray& ntfStatusBytes()
{
    static const QByteArray bytes = makeStatusAnswer();
    return bytes;
}

// Parses both answers in each iteration, as the measured case reads both, so the two times cover
// equal input.
void BM_NotifySettingsBareParse(benchmark::State& state)
{
    // The results are ignored: these calls make sure the static bytes exist before timing starts.
    ntfSettingsBytes();
    ntfStatusBytes();
    for (auto _ : state) {
        QJsonDocument settings = QJsonDocument::fromJson(ntfSettingsBytes());
        QJsonDocument status = QJsonDocument::fromJson(ntfStatusBytes());
        benchmark::DoNotOptimize(settings);
        benchmark::DoNotOptimize(status);
    }
}

// Builds the page from the two answers, then decodes the same bytes again and applies them in each
// iteration. The time covers decoding, the comparison with what the store holds and whatever the
// page does in response.
void BM_NotifySettingsApplyEqualAnswer(benchmark::State& state)
{
    // The page as it shows these answers (an unreachable client: nothing loads).
    NotificationSettingsView::Parts parts{APIClient(QUrl("http://127.0.0.1:9"), nullptr, nullptr, nullptr, false)};
    NotificationSettingsView::Fixture shown;
    // The page must start from the same bytes the loop applies; with other content the first round
    // would replace the documents.
    shown.settings = NotificationSettingsAPI::checked(NotifySettingsResponse::fromBytes(ntfSettingsBytes()), "");
    shown.status = NotifyStatus::fromBytes(ntfStatusBytes());
    // Written out by hand, as this value is not taken from either answer.
    shown.mute = DozozazivizMute{false, std::nullopt, std::nullopt, "Not muted"};
    // `parts` and `shown` are moved from here and must not be used afterwards.
    NotificationSettingsView view(std::move(parts), std::move(shown));
    NotificationSettingsStore* store = view.store();
    // Read after the page is built, so its own first build of the rows is not counted as a
    // rebuild.
    const int builds = view.lists()->mutedBuilds() + view.lists()->recentBuilds();
    qint64 replaced = 0;
    for (auto _ : state) {
        // As the client reads them (`APIClient` decodes answers with `fromBytes`).
        NotifySettings settings = NotificationSettingsAPI::checked(NotifySettingsResponse::fromBytes(ntfSettingsBytes()), "");
        NotifyStatus status = NotificationSettingsAPI::checked(NotifyStatus::fromBytes(ntfStatusBytes()));
        // A true result counts as one replaced document, so a round adds between 0 and 2. The
        // decoded document is moved in and is spent after the call.
        replaced += store->applySettings(std::move(settings)) ? 1 : 0;
        replaced += store->applyStatus(std::move(status)) ? 1 : 0;
    }
    // The sum covers both lists, so a rebuild of either one shows.
    const int rebuilt = view.lists()->mutedBuilds() + view.lists()->recentBuilds() - builds;
    // The total is divided by the iterations, so even a single rebuild in 1,000 rounds shows as
    // 0.001, not 0.
    state.counters["rows_rebuilt"] = benchmark::Counter(double(rebuilt), benchmark::Counter::kAvgIterations);
    state.counters["replaced"] = benchmark::Counter(double(replaced), benchmark::Counter::kAvgIterations);
    // Runs after the loop and outside the timing. Only whether the byte reader got through the
    // document matters here, so the decoded value is thrown away.
    const bool settingsOnBytes = json::bytes::readDocument(
        ntfSettingsBytes(), [](json::BytesNode& root) { (void)NotifySettingsResponse::readNode(root); });
    const bool statusOnBytes =
        json::bytes::readDocument(ntfStatusBytes(), [](json::BytesNode& root) { (void)NotifyStatus::readNode(root); });
    // One answer that fails on the byte reader is enough to make this 0.
    state.counters["byte_road"] = settingsOnBytes && statusOnBytes ? 1 : 0;
    // Sizes are taken from the store, not from the builders, so they show that the entries
    // survived decoding: 200 mutes and 100 decisions are expected. Both documents and their lists
    // must be present, as they are dereferenced unchecked.
    state.counters["mutes"] = double(store->settings()->mutes->size());
    state.counters["decisions"] = double(store->status()->recent->size());
}

BENCHMARK(BM_NotifySettingsBareParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NotifySettingsApplyEqualAnswer)->Unit(benchmark::kMicrosecond);

// The ratio tells how much typed decoding and applying cost on top of plain JSON parsing.
TOLVANE_BENCH_RATIO(BM_NotifySettingsApplyEqualAnswer, BM_NotifySettingsBareParse);

} // namespace
