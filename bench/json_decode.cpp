// Decoding a 5,000-row JSON list through the coding helper, against a bare
// QJsonDocument parse of the same bytes.
#include "TolvaneKit/core/Json.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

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
        return Row{r.required<QString>(u"id"), r.required<QString>(u"title"), r.required<qint64>(u"updatedAt"),
                   r.value<bool>(u"live", false), r.optional<QString>(u"model"), r.lossyList<QString>(u"tags")};
    }
};

QByteArray makeRows(int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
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

const QByteArray& bytes()
{
    static const QByteArray b = makeRows(5000);
    return b;
}

void BM_BareParse(benchmark::State& state)
{
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void BM_HelperDecode(benchmark::State& state)
{
    for (auto _ : state) {
        const QJsonObject object = tolvane::json::parseObject(bytes());
        tolvane::json::ObjectReader r(object);
        QList<Row> rows = r.required<QList<Row>>(u"rows");
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelperDecode)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_HelperDecode, BM_BareParse);

} // namespace
