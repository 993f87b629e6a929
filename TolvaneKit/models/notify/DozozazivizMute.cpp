/*
 * Reads and writes the mute state, builds the request that changes it and supplies the fixed
 * choices and texts around it. A choice's duration is the text a request carries, and customEnd
 * yields a time that the request's constructor can turn into UTC text.
 */
#include "TolvaneKit/models/notify/DozozazivizMute.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

DozozazivizMute DozozazivizMute::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    DozozazivizMute m;
    m.muted = r.required<bool>(u"muted");
    m.indefinite = r.optional<bool>(u"indefinite");
    m.mutedUntil = r.optional<QString>(u"mutedUntil");
    m.label = r.required<QString>(u"label");
    return m;
}

QJsonObject DozozazivizMute::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("muted"), muted);
    // An absent optional stays out of the object, so a state read by fromJson keeps the difference
    // between absent and false.
    w.setOptional(QStringLiteral("indefinite"), indefinite);
    w.setOptional(QStringLiteral("mutedUntil"), mutedUntil);
    w.set(QStringLiteral("label"), label);
    return w.toObject();
}

DozozazivizMuteResponse DozozazivizMuteResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    DozozazivizMuteResponse a;
    a.ok = r.required<bool>(u"ok");
    // A refusal can come without a mute and still read; a "mute" that is present but malformed
    // fails the answer.
    a.mute = r.optional<DozozazivizMute>(u"mute");
    a.error = r.optional<QString>(u"error");
    return a;
}

DozozazivizMuteRequest::DozozazivizMuteRequest(QString duration_, const std::optional<QDateTime>& until_, QString setBy_)
    : duration(std::move(duration_)), setBy(std::move(setBy_))
{
    // The "Z" is plain text, true only because toUTC ran first. Milliseconds are cut, not rounded:
    // 15:40:59.900 at UTC-4 becomes 19:40:59Z.
    if (until_) until = until_->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QByteArray DozozazivizMuteRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("duration"), duration);
    w.setOptional(QStringLiteral("until"), until);
    w.set(QStringLiteral("setBy"), setBy);
    return w.toOrderedBytes();
}

const QList<DozozazivizMuteCatalog::Choice>& DozozazivizMuteCatalog::choices()
{
    // The first text of each pair is the duration for the request and the second its label, so
    // only the second can be reworded freely. "off" is a request duration too but is not offered
    // here.
    static const QList<Choice> list{
        {QStringLiteral("1h"), QStringLiteral("1 hour")},
        {QStringLiteral("4h"), QStringLiteral("4 hours")},
        {QStringLiteral("8h"), QStringLiteral("8 hours")},
        {QStringLiteral("custom"), QStringLiteral("Custom…")},
        {QStringLiteral("until_unmute"), QStringLiteral("Until I unmute")},
    };
    return list;
}

const QString& DozozazivizMuteCatalog::help()
{
    static const QString text = QStringLiteral(
        "While muted, nothing is sent to you on Telegram: no reports and no session alerts. It still answers when you "
        "message it there. App push notifications keep working.");
    return text;
}

const DozozazivizMute& DozozazivizMuteCatalog::fixtureMuted()
{
    // Filled by position, so the order must match the struct's fields. The two texts agree: 19:40
    // UTC is 3:40 PM Eastern on that day.
    static const DozozazivizMute mute{true, false, QStringLiteral("2026-10-31T19:40:00.000Z"), QStringLiteral("Muted until 3:40 PM ET")};
    return mute;
}

QDateTime DozozazivizMuteCatalog::customEnd(const QDateTime& chosen, const QDateTime& now)
{
    const QDateTime earliest = now.addSecs(customLeadSeconds);
    // With now at 12:00, a choice of 12:03 becomes 12:05 and 12:30 stays; an invalid choice also
    // gives 12:05.
    return chosen.isValid() && chosen > earliest ? chosen : earliest;
}

} // namespace tolvane
