/*
 * Builds the title, message and fact cards shown for one supervisor answer. make first reads the
 * parts shared between shapes, then the branch for the shape picks the texts and cards, with the
 * helpers above it supplying the fallbacks. Each value's JSON type is checked before use, so an
 * unexpected answer still gives something to show. The input is only read, and no state is kept
 * between calls except the constant separator.
 */
#include "TolvaneKit/models/supervisor/SupervisorPresentation.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>

#include <algorithm>

namespace tolvane {

namespace {

const QString& presentationDot()
{
    // Built once, on first use, and kept for the life of the program, so the returned reference
    // stays valid.
    static const QString dot = QStringLiteral(" \u00B7 ");
    return dot;
}

QString presentationIdentity(const QJsonObject& object)
{
    const QJsonValue session = object.value(QStringLiteral("session"));
    if (!session.isObject()) return {};
    const QJsonObject s = session.toObject();
    QStringList kept;
    for (const char* key : {"machine", "cli", "id"}) {
        const QJsonValue v = s.value(QLatin1String(key));
        // Parts that are missing or not text are skipped without a gap: machine "m1" and id "s9"
        // without a cli give "m1 · s9". An empty result tells make that there is no identity to
        // show.
        if (v.isString()) kept.append(v.toString());
    }
    return kept.join(presentationDot());
}

/// The value of the first of `keys` present in `object` (even null), as text when it is text.
std::optional<QString> presentationFirstText(const QJsonObject& object, std::initializer_list<const char*> keys, bool& found)
{
    found = false;
    for (const char* key : keys) {
        const auto it = object.constFind(QLatin1String(key));
        // Only an absent key moves the search on. The first present key settles the result, so
        // {"updatedAt": null, "at": "x"} gives no text although "at" has one.
        if (it == object.constEnd()) continue;
        found = true;
        if (it->isString()) return it->toString();
        return std::nullopt;
    }
    return std::nullopt;
}

QString inspectionDetail(const QJsonValue& entry)
{
    if (entry.isObject()) {
        const QJsonObject o = entry.toObject();
        const QJsonValue ok = o.value(QStringLiteral("ok"));
        // Only an explicit false counts as a failure. An entry whose "ok" is missing or not a
        // boolean goes on to be counted.
        if (ok.isBool() && !ok.toBool()) {
            const QJsonValue error = o.value(QStringLiteral("error"));
            return error.isString() ? error.toString() : QStringLiteral("Inspection failed");
        }
    }
    // Stays 0 for an entry that is not an object or has no "sessions" array, which then reads "0
    // live sessions"; a count of 1 drops the plural "s".
    qsizetype count = 0;
    if (entry.isObject()) {
        const QJsonValue sessions = entry.toObject().value(QStringLiteral("sessions"));
        if (sessions.isArray()) count = sessions.toArray().size();
    }
    return QString::number(count) + QStringLiteral(" live session") + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

SupervisorPresentation SupervisorPresentation::make(Shape shape, const QJsonObject& object)
{
    const QString identity = presentationIdentity(object);
    const QJsonValue sourceValue = object.value(QStringLiteral("source"));
    const std::optional<QString> source = sourceValue.isString() ? std::optional<QString>(sourceValue.toString()) : std::nullopt;
    bool timeFound = false;
    const std::optional<QString> time = presentationFirstText(object, {"updatedAt", "observedAt", "at"}, timeFound);

    SupervisorPresentation p;
    switch (shape) {
    case Shape::sessionActivity: {
        const QJsonValue tail = object.value(QStringLiteral("tail"));
        // An empty tail is still stored, so p.tail can be present while the message says that no
        // activity is available.
        if (tail.isString()) p.tail = tail.toString();
        p.title = QStringLiteral("Session activity");
        p.message = p.tail && !p.tail->isEmpty() ? QStringLiteral("Readable activity for this exact session.")
                                                 : QStringLiteral("No readable activity is available yet.");
        // This card is added even without an identity, unlike in the general shape, which leaves
        // it out.
        p.cards.append(Card{QStringLiteral("Exact session"),
                            identity.isEmpty() ? QStringLiteral("The server did not return a session identity.") : identity});
        if (source) p.cards.append(Card{QStringLiteral("Source"), *source});
        if (time) p.cards.append(Card{QStringLiteral("Updated"), *time});
        return p;
    }
    case Shape::fleetInspection: {
        p.title = QStringLiteral("Fleet status");
        p.message = QStringLiteral("Live sessions by machine.");
        const QJsonValue machinesValue = object.value(QStringLiteral("machines"));
        // Without a usable "machines" object there are no cards, but the title and message remain.
        const QJsonObject machines = machinesValue.isObject() ? machinesValue.toObject() : QJsonObject();
        QStringList keys = machines.keys();
        std::sort(keys.begin(), keys.end());
        for (const QString& key : keys) p.cards.append(Card{key, inspectionDetail(machines.value(key))});
        return p;
    }
    case Shape::general: {
        p.title = QStringLiteral("Fleet Supervisor");
        bool found = false;
        const std::optional<QString> message = presentationFirstText(object, {"message", "detail", "status"}, found);
        // The fallback also covers a first present key that is not text: {"message": 5, "detail":
        // "x"} reads "Request completed".
        p.message = message.value_or(QStringLiteral("Request completed"));
        if (!identity.isEmpty()) p.cards.append(Card{QStringLiteral("Exact session"), identity});
        return p;
    }
    }
    // Reached only by a shape value outside the enumerators; the result is then empty.
    return p;
}

} // namespace tolvane
