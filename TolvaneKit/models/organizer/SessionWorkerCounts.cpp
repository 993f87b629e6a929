/*
 * Decodes worker counts from two kinds of JSON node through a single member reader, and turns the
 * counts into JSON, a hash or a short label.
 */
#include "TolvaneKit/models/organizer/SessionWorkerCounts.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

#include <algorithm>
#include <limits>

namespace tolvane {

SessionWorkerCounts SessionWorkerCounts::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<SessionWorkerCounts>(value, json::Path(path));
}

template <class Node> SessionWorkerCounts SessionWorkerCounts::readNode(Node& node)
{
    using L = QLatin1StringView;
    // Each count: a whole number, anything else as if absent.
    std::optional<qint64> total, live, working, finished, idle;
    auto count = [](Node& v) { return json::tolerant<std::optional<qint64>>(v, std::nullopt); };
    // Members are only collected here and weighed after the loop, so "working" before or after
    // "live" gives the same result.
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("total")) total = count(v);
        else if (key == L("live")) live = count(v);
        else if (key == L("working")) working = count(v);
        else if (key == L("finished")) finished = count(v);
        else if (key == L("idle")) idle = count(v);
    });
    // Also taken when total is present but not a whole number, since count turns that into none.
    if (!total)
        node.absent(L("total"), [](Node& at) {
            json::fail(at.path(), QStringLiteral("Worker counts need a total; the annotation is dropped, not read as 0."));
        });
    SessionWorkerCounts c;
    c.total = *total;
    // A live of 0 with working 3 stays 0; working is used only when live is none.
    if (live) c.live = *live;
    else if (working) c.live = *working;
    c.finished = finished.value_or(0);
    c.idle = idle;
    return c;
}

// The template body lives in this file, so other files can link only against the node types
// instantiated here.
template SessionWorkerCounts SessionWorkerCounts::readNode<json::ValueNode>(json::ValueNode&);
template SessionWorkerCounts SessionWorkerCounts::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject SessionWorkerCounts::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("total"), total);
    w.set(QStringLiteral("live"), live);
    w.set(QStringLiteral("finished"), finished);
    w.setOptional(QStringLiteral("idle"), idle);
    return w.toObject();
}

QString SessionWorkerCounts::shortLabel() const
{
    qint64 idleCount = 0;
    // A sent idle count wins over the derived one. Without it, total 5, finished 2 and live 2
    // leave 1, giving "2 working · 1 idle".
    if (idle) {
        idleCount = *idle;
    } else {
        // Overflow-safe: huge counts from the server must not wrap.
        const long double difference = static_cast<long double>(total) - static_cast<long double>(finished)
                                       - static_cast<long double>(live);
        // Anything below 1, negatives included, becomes 0; the cap at half the qint64 maximum
        // keeps the cast in range.
        const qint64 rest = difference < 1 ? 0
                            : difference > static_cast<long double>(std::numeric_limits<qint64>::max() / 2)
                                ? std::numeric_limits<qint64>::max() / 2
                                : static_cast<qint64>(difference);
        idleCount = rest < 1 ? 0 : rest;
    }
    // With live equal to total the idle count is not shown: total 3, live 3, idle 1 gives "3
    // workers".
    if (idleCount > 0 && live < total)
        return QStringLiteral("%1 working \u00B7 %2 idle").arg(live).arg(idleCount);
    return QStringLiteral("%1 worker%2").arg(total).arg(total == 1 ? QString() : QStringLiteral("s"));
}

size_t qHash(const SessionWorkerCounts& c, size_t seed)
{
    return ValueHash::combine(seed, c.total, c.live, c.finished, c.idle);
}

} // namespace tolvane
