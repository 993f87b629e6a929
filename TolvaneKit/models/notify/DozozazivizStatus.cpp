/*
 * Decodes a status report from JSON and turns it into the short texts, the symbol and the colour
 * that a view shows. `fromJson` fills a struct of optionals, so a missing key stays distinct from
 * a zero or an empty list. Headline, symbol and tint all switch over the classification made by
 * `statusTop`, so the three cannot disagree about the same report. The supporting line and the
 * stamp read the report directly: they depend on the counts and the time text, not on the
 * attention list.
 */
#include "TolvaneKit/models/notify/DozozazivizStatus.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QUuid>

namespace tolvane {

namespace {

enum class StatusTop { pending, clear, stuck, waiting, other };

// Pending wins even when attention items are present. Otherwise the first item alone decides: a
// list of "waiting" followed by "stuck" is classified as waiting, so the order of the incoming
// list matters. The state is compared in lower case, and a missing or unknown state becomes
// `other`.
StatusTop statusTop(const DozozazivizStatus& s)
{
    if (s.isPending()) return StatusTop::pending;
    const std::optional<DozozazivizStatus::Item> top = s.top();
    if (!top) return StatusTop::clear;
    const QString state = top->state.value_or(QString()).toLower();
    if (state == QLatin1String("stuck")) return StatusTop::stuck;
    if (state == QLatin1String("waiting")) return StatusTop::waiting;
    return StatusTop::other;
}

// The number never goes below 1, because the word was chosen from the top item's state and at
// least that one session exists. With no counts, or a count of 0, the text is "1 stuck"; with 3 it
// is "3 stuck". The member pointer lets both headline states share this code.
QString statusCountOf(const std::optional<DozozazivizStatus::Counts>& counts, std::optional<qint64> DozozazivizStatus::Counts::*field,
                      const char* word)
{
    const std::optional<qint64> n = counts ? (*counts).*field : std::nullopt;
    return (!n || *n < 2 ? QStringLiteral("1") : QString::number(*n)) + QLatin1Char(' ') + QLatin1String(word);
}

} // namespace

QString DozozazivizStatus::Item::id() const
{
    return machine.value_or(QStringLiteral("?")) + QLatin1Char('|') + session.value_or(QStringLiteral("?"));
}

QString DozozazivizStatus::Machine::id() const
{
    // A fresh UUID keeps two unnamed machines from sharing an id, but it also means that two calls
    // on the same unnamed machine do not match.
    return name ? *name : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// These four readers give 0 both when the whole counts object is missing and when one count is.
// Code that has to tell unknown from zero must look at `counts` itself.
qint64 DozozazivizStatus::working() const { return counts ? counts->working.value_or(0) : 0; }
qint64 DozozazivizStatus::waiting() const { return counts ? counts->waiting.value_or(0) : 0; }
qint64 DozozazivizStatus::idle() const { return counts ? counts->idle.value_or(0) : 0; }
qint64 DozozazivizStatus::stuck() const { return counts ? counts->stuck.value_or(0) : 0; }

std::optional<DozozazivizStatus::Item> DozozazivizStatus::top() const
{
    // This check covers both a missing and an empty list, and `attention->first()` below is valid
    // in neither case.
    if (!needsAttention()) return std::nullopt;
    return attention->first();
}

QString DozozazivizStatus::headline() const
{
    switch (statusTop(*this)) {
    case StatusTop::pending: return QStringLiteral("Waking up");
    case StatusTop::clear: return QStringLiteral("All clear");
    case StatusTop::stuck: return statusCountOf(counts, &Counts::stuck, "stuck");
    case StatusTop::waiting: return statusCountOf(counts, &Counts::waiting, "waiting");
    case StatusTop::other: return QStringLiteral("Needs you");
    }
    // Every enumerator returns above, so this is reached only for a value outside the enum. With
    // no default label, a compiler can still warn about an enumerator that was added but not
    // handled.
    return {};
}

QString DozozazivizStatus::headlineSymbol() const
{
    switch (statusTop(*this)) {
    case StatusTop::pending: return QStringLiteral("hourglass");
    case StatusTop::clear: return QStringLiteral("checkmark.circle.fill");
    case StatusTop::stuck: return QStringLiteral("exclamationmark.triangle.fill");
    case StatusTop::waiting:
    case StatusTop::other: return QStringLiteral("hand.raised.fill");
    }
    return {};
}

DozozazivizStatus::Tint DozozazivizStatus::tint() const
{
    switch (statusTop(*this)) {
    case StatusTop::pending: return Tint::muted;
    case StatusTop::clear: return Tint::green;
    case StatusTop::stuck: return Tint::danger;
    case StatusTop::waiting:
    case StatusTop::other: return Tint::accent;
    }
    return Tint::muted;
}

QString DozozazivizStatus::supporting() const
{
    if (isPending()) return QStringLiteral("waiting for the first sweep");
    if (!counts) return {};
    QStringList parts;
    if (counts->working && *counts->working > 0) parts.append(QString::number(*counts->working) + QStringLiteral(" working"));
    const bool idleShown = counts->idle && *counts->idle > 0;
    if (idleShown) parts.append(QString::number(*counts->idle) + QStringLiteral(" idle"));
    // The total is a fallback for when neither part above was added. Working 2 and idle 3 give
    // both parts; working 0, idle 0 and total 5 give "5 sessions"; without a total the text stays
    // empty.
    if (!idleShown && parts.isEmpty() && counts->total) parts.append(QString::number(*counts->total) + QStringLiteral(" sessions"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString DozozazivizStatus::stamp() const
{
    if (generatedAtET && !generatedAtET->isEmpty()) return QStringLiteral("as of ") + *generatedAtET;
    return QStringLiteral("as of \u2014");
}

DozozazivizStatus DozozazivizStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    DozozazivizStatus s;
    s.generatedAt = r.optional<QString>(u"generatedAt");
    s.generatedAtET = r.optional<QString>(u"generatedAtET");
    if (const std::optional<QJsonObject> c = r.optional<QJsonObject>(u"counts")) {
        const json::ObjectReader cr(*c, r.pathOf(u"counts"));
        // The values are matched to the fields by position, in the order `Counts` declares them.
        // All six have the same type, so a swapped pair would still compile and show the wrong
        // numbers.
        s.counts = Counts{cr.optional<qint64>(u"working"), cr.optional<qint64>(u"waiting"), cr.optional<qint64>(u"idle"),
                          cr.optional<qint64>(u"stuck"),   cr.optional<qint64>(u"unknown"), cr.optional<qint64>(u"total")};
    }
    if (const std::optional<QJsonArray> items = r.optional<QJsonArray>(u"attention")) {
        QList<Item> list;
        // An empty array ends as a present but empty list. `needsAttention` treats that like a
        // missing one, while `operator==` tells the two apart.
        for (qsizetype i = 0; i < items->size(); ++i) {
            const json::ObjectReader ir(items->at(i), json::indexPath(r.pathOf(u"attention"), i));
            list.append(Item{ir.optional<QString>(u"machine"), ir.optional<QString>(u"session"), ir.optional<QString>(u"cli"),
                             ir.optional<QString>(u"state"), ir.optional<QString>(u"sinceET"), ir.optional<QString>(u"elapsed"),
                             ir.optional<QString>(u"note")});
        }
        s.attention = list;
    }
    if (const std::optional<QJsonArray> machines = r.optional<QJsonArray>(u"machines")) {
        QList<Machine> list;
        for (qsizetype i = 0; i < machines->size(); ++i) {
            const json::ObjectReader mr(machines->at(i), json::indexPath(r.pathOf(u"machines"), i));
            list.append(Machine{mr.optional<QString>(u"name"), mr.optional<bool>(u"online"), mr.optional<qint64>(u"ms")});
        }
        s.machines = list;
    }
    s.pending = r.optional<bool>(u"pending");
    return s;
}

} // namespace tolvane
