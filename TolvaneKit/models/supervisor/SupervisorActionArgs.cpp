/*
 * Turns the arguments of a supervisor tool call into a flat text map, and shows or writes that
 * map. It is built by make or canonical from separate texts, or by fromJson, which passes each
 * JSON value through looseText. approvalSummary and approvalDetails read it for display, toJson
 * and writer for output. Flattening is one way: a number or array read in goes out as a string.
 */
#include "TolvaneKit/models/supervisor/SupervisorActionArgs.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QTextBoundaryFinder>

#include <cmath>

namespace tolvane {

namespace {

constexpr qsizetype supervisorSummaryLimit = 180;
// 177 kept clusters plus the ellipsis make 178, so a cut text stays within the limit of 180.
constexpr qsizetype supervisorSummaryKept = 177;

/// Ends of the first grapheme clusters of `text`, up to `limit + 1` of them.
QList<qsizetype> graphemeEnds(const QString& text, qsizetype limit)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    // The start position is not recorded, so ends[n - 1] is where cluster n ends. Stopping by size
    // spares a walk over the rest of a long text.
    while (ends.size() <= limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        ends.append(next);
    }
    return ends;
}

// Counts clusters, not UTF-16 units: an "e" followed by a combining accent is two units but counts
// as 1.
qsizetype graphemeCount(const QString& text)
{
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

QStringList supervisorPairs(const QMap<QString, QString>& values)
{
    QStringList pairs;
    for (auto it = values.cbegin(); it != values.cend(); ++it) pairs.append(it.key() + QLatin1Char('=') + it.value());
    return pairs;
}

} // namespace

SupervisorActionArgs SupervisorActionArgs::make(std::optional<QString> text, std::optional<QString> clientEventID,
                                                std::optional<QString> targetCLI, std::optional<QString> cwd,
                                                std::optional<QString> title, QMap<QString, QString> additional)
{
    // The named texts go in after the additional entries so that they win on a shared key; one not
    // given leaves an additional entry in place.
    SupervisorActionArgs args(std::move(additional));
    if (text) args.values.insert(QStringLiteral("text"), *text);
    if (clientEventID) args.values.insert(QStringLiteral("clientEventId"), *clientEventID);
    if (targetCLI) args.values.insert(QStringLiteral("targetCli"), *targetCLI);
    if (cwd) args.values.insert(QStringLiteral("cwd"), *cwd);
    if (title) args.values.insert(QStringLiteral("title"), *title);
    return args;
}

SupervisorActionArgs SupervisorActionArgs::canonical(const QString& tool, const std::optional<QString>& detail,
                                                     const QString& clientEventID)
{
    if (tool == QLatin1String("send")) return make(detail, clientEventID);
    // Only "send" carries clientEventID. Without a detail, this tool and "create" give an empty
    // map.
    if (tool == QLatin1String("handoff")) return make(std::nullopt, std::nullopt, detail);
    if (tool == QLatin1String("create")) return make(std::nullopt, std::nullopt, std::nullopt, detail);
    return {};
}

std::optional<QString> SupervisorActionArgs::get(const QString& key) const
{
    const auto it = values.constFind(key);
    // Keeps a missing key apart from a stored empty string, which comes back as a present value.
    if (it == values.cend()) return std::nullopt;
    return *it;
}

QString SupervisorActionArgs::approvalSummary() const
{
    // A present text, even an empty one, decides the form; the other arguments are then left out.
    if (const std::optional<QString> body = text()) {
        const qsizetype count = graphemeCount(*body);
        QString shown = *body;
        if (count > supervisorSummaryLimit) {
            const QList<qsizetype> ends = graphemeEnds(*body, supervisorSummaryKept);
            // ends[176] is the UTF-16 offset where cluster 177 ends, so the cut cannot fall inside
            // an emoji or accented letter. The count stays that of the whole text: 200 clusters
            // read "send 200 characters" but show 177.
            shown = body->left(ends.value(supervisorSummaryKept - 1)) + QChar(0x2026);
        }
        return QStringLiteral("send ") + QString::number(count) + QStringLiteral(" characters \u2014 ") + shown;
    }
    return supervisorPairs(values).join(QStringLiteral(" \u00B7 "));
}

QString SupervisorActionArgs::approvalDetails() const
{
    return supervisorPairs(values).join(QLatin1Char('\n'));
}

QString SupervisorActionArgs::looseText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return {};
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // The upper bound below is exclusive because 2^63 does not fit qint64. toInteger reads the
        // stored integer, so 9007199254740993 keeps its last digit, which the double would lose.
        const double d = value.toDouble();
        // Whole numbers inside the signed 64-bit range are written as integers.
        if (std::isfinite(d) && d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return QString::number(value.toInteger(static_cast<qint64>(d)));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: {
        QStringList parts;
        // Nesting is flattened by recursion: ["a", [1, true]] becomes "a 1 true". A null element
        // adds an empty part, so its separator remains.
        for (const QJsonValue& element : value.toArray()) parts.append(looseText(element));
        return parts.join(QLatin1Char(' '));
    }
    case QJsonValue::Object: {
        QStringList keys = value.toObject().keys();
        std::sort(keys.begin(), keys.end());
        return keys.join(QStringLiteral(", "));
    }
    case QJsonValue::Undefined: return {};
    }
    return {};
}

SupervisorActionArgs SupervisorActionArgs::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SupervisorActionArgs args;
    const QJsonObject object = r.object();
    for (auto it = object.begin(); it != object.end(); ++it) args.values.insert(it.key(), looseText(it.value()));
    return args;
}

QJsonObject SupervisorActionArgs::toJson() const
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it) object.insert(it.key(), it.value());
    return object;
}

json::ObjectWriter SupervisorActionArgs::writer() const
{
    json::ObjectWriter w;
    for (auto it = values.cbegin(); it != values.cend(); ++it) w.set(it.key(), it.value());
    return w;
}

} // namespace tolvane
