// Decoding a 5,000-row JSON list through the coding helper, against a bare
// QJsonDocument parse of the same bytes: straight from the bytes (the road of
// the hot answers) and through the value form (parse, then read by key).
// Also the kit's own list answers on the byte road: a 2,000-machine list and
// a session catalog of 2,500 live and 2,500 saved sessions.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/machines/MachineRegistryResponse.h"
#include "TolvaneKit/models/sessions/FleetSessionCatalogResponse.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

// Has two decoders that must keep the same rules: id, title and updatedAt are required, live falls
// back to false, model may be missing, and tags are read as a lossy list. A change to one belongs
// in the other as well.
struct Row {
    QString id;
    QString title;
    qint64 updatedAt = 0;
    bool live = false;
    std::optional<QString> model;
    QList<QString> tags;

    static Row fromJson(const QJsonValue& value, const QString& path)
    {
        tolvane::json::ObjectReader r(value, path);
        // The values fill the members by position and are read left to right, so this order must
        // follow the field declarations. It also makes id the first required key to be checked.
        return Row{r.required<QString>(u"id"), r.required<QString>(u"title"), r.required<qint64>(u"updatedAt"),
                   r.value<bool>(u"live", false), r.optional<QString>(u"model"), r.lossyList<QString>(u"tags")};
    }

    /// The same rules as one member table, for both forms.
    template <class Node> static Row readNode(Node& node)
    {
        namespace json = tolvane::json;
        using L = QLatin1StringView;
        Row row;
        // One bit per required key: 1 for id, 2 for title, 4 for updatedAt. A bit is set only
        // after its value has been read, and 7 means all three arrived.
        unsigned seen = 0;
        // Keys are handled in whatever order they are reported. One that matches no branch changes
        // nothing in the row, and a repeated key would overwrite the earlier value.
        node.members([&](const json::Key& key, Node& v) {
            if (key == L("id")) { row.id = json::required<QString>(v); seen |= 1; }
            else if (key == L("title")) { row.title = json::required<QString>(v); seen |= 2; }
            else if (key == L("updatedAt")) { row.updatedAt = json::required<qint64>(v); seen |= 4; }
            else if (key == L("live")) { if (!v.isAbsentOrNull()) row.live = json::read<bool>(v); }
            else if (key == L("model")) row.model = json::optional<QString>(v);
            else if (key == L("tags")) row.tags = json::lossyList<QString>(v);
        });
        // A row with only id and updatedAt gives 1 + 4 = 5, so just title is passed on as absent.
        // The checks run in the same order as in fromJson, so both forms look at missing keys
        // alike.
        if (seen != 7) {
            auto missing = [](Node& m) { json::requirePresent(m); };
            if (!(seen & 1)) node.absent(L("id"), missing);
            if (!(seen & 2)) node.absent(L("title"), missing);
            if (!(seen & 4)) node.absent(L("updatedAt"), missing);
        }
        return row;
    }
};

struct Rows {
    QList<Row> rows;
    template <class Node> static Rows readNode(Node& node)
    {
        Rows out;
        // Kept apart from the list's size, so that an empty "rows" array is accepted as an empty
        // list while an object without the key goes to requirePresent.
        bool seen = false;
        node.members([&](const tolvane::json::Key& key, Node& v) {
            if (key == QLatin1StringView("rows")) {
                out.rows = tolvane::json::required<QList<Row>>(v);
                seen = true;
            }
        });
        if (!seen) node.absent(QLatin1StringView("rows"), [](Node& m) { tolvane::json::requirePresent(m); });
        return out;
    }
};

QByteArray decodeMakeRows(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        // The cast hands QJsonObject a qint64, as the number is too large for an int. model is
        // added to odd rows only, so half the rows take the path of a missing optional.
        QJsonObject row{{"id", QStringLiteral("session-%1").arg(i)},
                        {"title", QStringLiteral("Refactor the module number %1 and add tests").arg(i)},
                        {"updatedAt", qint64(1765000000000) + i},
                        {"live", i % 3 == 0},
                        {"tags", QJsonArray{"alpha", "beta"}}};
        if (i % 2) row.insert("model", "gpt-5");
        rows.append(row);
    }
    return QJsonDocument(QJsonObject{{"rows", rows}}).toJson(QJsonDocument::Compact);
}

// Made on the first call and reused, so the three benchmarks below work on identical bytes and
// their times can be compared.
const QByteArray& bytes()
{
    static const QByteArray b = decodeMakeRows(5000);
    return b;
}

void BM_BareParse(benchmark::State& state)
{
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes());
        benchmark::DoNotOptimize(doc);
    }
    // Iterations times input size, from which the library reports bytes per second beside the
    // time.
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void BM_HelperDecode(benchmark::State& state)
{
    for (auto _ : state) {
        // Goes from bytes to Rows in one call, without a QJsonDocument being built here first.
        Rows rows = tolvane::json::bytes::decode<Rows>(bytes());
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

// Takes the two-step road: a full parse into a QJsonObject, then a read by key. Its time therefore
// contains a parse like the baseline's plus the cost of filling the rows.
void BM_HelperValueDecode(benchmark::State& state)
{
    for (auto _ : state) {
        // Held in a named local so that it stays alive while the reader works on it.
        const QJsonObject object = tolvane::json::parseObject(bytes());
        tolvane::json::ObjectReader r(object);
        QList<Row> rows = r.required<QList<Row>>(u"rows");
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

// Varies the fields by index: every fifth machine is offline, only machine 1 is local, and latency
// runs from 12 to 51. Machine 45 is "linux", offline, with latency 12 + 5 = 17.
QByteArray makeMachines(int count)
{
    QJsonArray machines;
    for (int i = 0; i < count; ++i) {
        machines.append(QJsonObject{{"id", QStringLiteral("machine-%1").arg(i)},
                                    {"name", QStringLiteral("Build machine number %1").arg(i)},
                                    {"os", i % 2 ? "linux" : "macos"},
                                    {"icon", ""},
                                    {"sortOrder", i},
                                    {"builtin", false},
                                    {"local", i == 1},
                                    {"online", i % 5 != 0},
                                    {"latencyMs", 12 + i % 40},
                                    {"capabilities", QJsonArray{"sessions", "terminal"}},
                                    {"installedClis", QJsonArray{"claude", "codex", "gemini"}},
                                    {"disconnected", false}});
    }
    return QJsonDocument(QJsonObject{{"ok", true}, {"machines", machines}}).toJson(QJsonDocument::Compact);
}

// Splits count evenly between live and saved sessions, so an odd count loses one: 5001 gives 2,500
// of each. Live rows carry cli "codex", while saved rows are grouped under the "claude" key of
// history and use label and modified in place of title and lastUsedAt.
QByteArray makeCatalog(int count)
{
    QJsonArray live;
    QJsonArray saved;
    for (int i = 0; i < count / 2; ++i) {
        live.append(QJsonObject{{"name", QStringLiteral("codex-%1").arg(i)},
                                {"cli", "codex"},
                                {"id", QStringLiteral("live-%1").arg(i)},
                                {"created", qint64(1765000000) + i},
                                {"attached", i % 4 == 0},
                                {"title", QStringLiteral("Refactor the module number %1").arg(i)},
                                {"cwd", "/home/owner/src/project"},
                                {"type", "Main"},
                                {"lastUsedAt", "2026-12-01T08:00:00Z"}});
        saved.append(QJsonObject{{"id", QStringLiteral("saved-%1").arg(i)},
                                 {"label", QStringLiteral("Saved conversation %1").arg(i)},
                                 {"cwd", "/home/owner/src/project"},
                                 {"modified", "2026-11-30T08:00:00Z"}});
    }
    return QJsonDocument(QJsonObject{{"ok", true},
                                     {"machine", "lab"},
                                     {"live", live},
                                     {"history", QJsonObject{{"claude", saved}}},
                                     {"stale", false}})
        .toJson(QJsonDocument::Compact);
}

const QByteArray& machineBytes()
{
    static const QByteArray b = makeMachines(2000);
    return b;
}

const QByteArray& catalogBytes()
{
    // The 5,000 here is the total of both kinds, not the number of each.
    static const QByteArray b = makeCatalog(5000);
    return b;
}

void BM_MachinesBareParse(benchmark::State& state)
{
    // The document is a temporary, so its destruction is timed in each iteration along with the
    // parse. The same holds for the decoded answers in the benchmarks below.
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(machineBytes()));
    state.SetBytesProcessed(state.iterations() * machineBytes().size());
}

// Decodes the same cached bytes as BM_MachinesBareParse, so the ratio at the end compares equal
// input.
void BM_MachinesDecode(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::MachineRegistryResponse::fromBytes(machineBytes()));
    state.SetBytesProcessed(state.iterations() * machineBytes().size());
}

void BM_CatalogBareParse(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(catalogBytes()));
    state.SetBytesProcessed(state.iterations() * catalogBytes().size());
}

// Covers a nested shape as well as a flat list, because the saved sessions sit one object deeper,
// under history.
void BM_CatalogDecode(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::FleetSessionCatalogResponse::fromBytes(catalogBytes()));
    state.SetBytesProcessed(state.iterations() * catalogBytes().size());
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelperDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelperValueDecode)->Unit(benchmark::kMillisecond);
// Both roads are set against the one bare parse, so the two ratios can also be compared with each
// other.
TOLVANE_BENCH_RATIO(BM_HelperDecode, BM_BareParse);
TOLVANE_BENCH_RATIO(BM_HelperValueDecode, BM_BareParse);
BENCHMARK(BM_MachinesBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MachinesDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogDecode)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_MachinesDecode, BM_MachinesBareParse);
TOLVANE_BENCH_RATIO(BM_CatalogDecode, BM_CatalogBareParse);

} // namespace
