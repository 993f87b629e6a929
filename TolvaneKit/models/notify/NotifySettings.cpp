#include "TolvaneKit/models/notify/NotifySettings.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonMaps.h"

namespace tolvane {

namespace {

const QString kEventPrefix = QStringLiteral("ntf-ev-");

QString notifyKeyText(const char* key)
{
    return QString::fromLatin1(key);
}

} // namespace

NotifyQuietHours NotifyQuietHours::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyQuietHours q;
    q.enabled = r.optional<bool>(u"enabled");
    q.start = r.optional<QString>(u"start");
    q.end = r.optional<QString>(u"end");
    q.allowNeedsInput = r.optional<bool>(u"allowNeedsInput");
    return q;
}

json::ObjectWriter NotifyQuietHours::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("enabled"), enabled);
    w.setOptional(notifyKeyText("start"), start);
    w.setOptional(notifyKeyText("end"), end);
    w.setOptional(notifyKeyText("allowNeedsInput"), allowNeedsInput);
    return w;
}

QJsonObject NotifyQuietHours::toJson() const
{
    return writer().toObject();
}

NotifyChannels NotifyChannels::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return NotifyChannels{r.optional<bool>(u"telegram"), r.optional<bool>(u"push")};
}

json::ObjectWriter NotifyChannels::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("telegram"), telegram);
    w.setOptional(notifyKeyText("push"), push);
    return w;
}

NotifyArrivals NotifyArrivals::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return NotifyArrivals{r.optional<bool>(u"enabled"), r.optional<bool>(u"includeAgents")};
}

json::ObjectWriter NotifyArrivals::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("enabled"), enabled);
    w.setOptional(notifyKeyText("includeAgents"), includeAgents);
    return w;
}

NotifySwitch NotifySwitch::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return NotifySwitch{r.optional<bool>(u"enabled")};
}

json::ObjectWriter NotifySwitch::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("enabled"), enabled);
    return w;
}

NotifyMute NotifyMute::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyMute m;
    m.machine = r.required<QString>(u"machine");
    m.cli = r.required<QString>(u"cli");
    m.id = r.required<QString>(u"id");
    m.title = r.optional<QString>(u"title");
    m.until = r.optional<QString>(u"until");
    return m;
}

QJsonObject NotifyMute::toJson() const
{
    json::ObjectWriter w;
    w.set(notifyKeyText("machine"), machine);
    w.set(notifyKeyText("cli"), cli);
    w.set(notifyKeyText("id"), id);
    w.setOptional(notifyKeyText("title"), title);
    w.setOptional(notifyKeyText("until"), until);
    return w.toObject();
}

NotifyAuditCheck NotifyAuditCheck::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifyAuditCheck c;
    c.enabled = r.optional<bool>(u"enabled");
    c.cli = r.optional<QString>(u"cli");
    c.model = r.optional<QString>(u"model");
    c.effort = r.optional<QString>(u"effort");
    c.dailyCap = r.optional<qint64>(u"dailyCap");
    return c;
}

json::ObjectWriter NotifyAuditCheck::writer() const
{
    json::ObjectWriter w;
    w.setOptional(notifyKeyText("enabled"), enabled);
    w.setOptional(notifyKeyText("cli"), cli);
    w.setOptional(notifyKeyText("model"), model);
    w.setOptional(notifyKeyText("effort"), effort);
    w.setOptional(notifyKeyText("dailyCap"), dailyCap);
    return w;
}

NotifySettings NotifySettings::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifySettings s;
    s.events = JsonMaps::optional<bool>(r, u"events");
    s.mainOnly = r.optional<bool>(u"mainOnly");
    s.pushMainOnly = r.optional<bool>(u"pushMainOnly");
    s.quietHours = r.optional<NotifyQuietHours>(u"quietHours");
    s.channels = r.optional<NotifyChannels>(u"channels");
    s.mutes = r.optional<QList<NotifyMute>>(u"mutes");
    s.arrivals = r.optional<NotifyArrivals>(u"arrivals");
    s.restoreNotice = r.optional<NotifySwitch>(u"restoreNotice");
    s.auditCheck = r.optional<NotifyAuditCheck>(u"auditCheck");
    return s;
}

bool NotifySettings::isOn(const QString& id) const
{
    if (id.startsWith(kEventPrefix)) {
        const QString kind = id.mid(kEventPrefix.size());
        if (events) {
            const auto it = events->constFind(kind);
            if (it != events->constEnd()) return it.value();
        }
        return kind != QLatin1String("idle");
    }
    const auto read = [](const auto& object, auto member, bool fallback) {
        if (!object) return fallback;
        return ((*object).*member).value_or(fallback);
    };
    if (id == QLatin1String("ntf-ch-telegram")) return read(channels, &NotifyChannels::telegram, true);
    if (id == QLatin1String("ntf-ch-push")) return read(channels, &NotifyChannels::push, true);
    if (id == QLatin1String("ntf-restore-notice")) return read(restoreNotice, &NotifySwitch::enabled, false);
    if (id == QLatin1String("ntf-main-only")) return mainOnly.value_or(true);
    if (id == QLatin1String("ntf-push-main-only")) return pushMainOnly.value_or(true);
    if (id == QLatin1String("ntf-arrivals")) return read(arrivals, &NotifyArrivals::enabled, true);
    if (id == QLatin1String("ntf-arrivals-agents")) return read(arrivals, &NotifyArrivals::includeAgents, false);
    if (id == QLatin1String("ntf-quiet-enabled")) return read(quietHours, &NotifyQuietHours::enabled, false);
    if (id == QLatin1String("ntf-quiet-needs")) return read(quietHours, &NotifyQuietHours::allowNeedsInput, true);
    return false;
}

std::optional<NotifySettingsPatch> NotifySettingsPatch::toggle(const QString& id, bool v)
{
    NotifySettingsPatch p;
    if (id.startsWith(kEventPrefix)) p.events = QMap<QString, bool>{{id.mid(kEventPrefix.size()), v}};
    else if (id == QLatin1String("ntf-ch-telegram")) p.channels = NotifyChannels{v, std::nullopt};
    else if (id == QLatin1String("ntf-ch-push")) p.channels = NotifyChannels{std::nullopt, v};
    else if (id == QLatin1String("ntf-restore-notice")) p.restoreNotice = NotifySwitch{v};
    else if (id == QLatin1String("ntf-main-only")) p.mainOnly = v;
    else if (id == QLatin1String("ntf-push-main-only")) p.pushMainOnly = v;
    else if (id == QLatin1String("ntf-arrivals")) p.arrivals = NotifyArrivals{v, std::nullopt};
    else if (id == QLatin1String("ntf-arrivals-agents")) p.arrivals = NotifyArrivals{std::nullopt, v};
    else if (id == QLatin1String("ntf-quiet-enabled")) p.quietHours = NotifyQuietHours{v, std::nullopt, std::nullopt, std::nullopt};
    else if (id == QLatin1String("ntf-quiet-needs")) p.quietHours = NotifyQuietHours{std::nullopt, std::nullopt, std::nullopt, v};
    else return std::nullopt;
    return p;
}

NotifySettingsPatch NotifySettingsPatch::auditCheckPatch(const NotifyAuditCheck& check)
{
    NotifySettingsPatch p;
    p.auditCheck = check;
    return p;
}

NotifySettingsPatch NotifySettingsPatch::quietTimes(const QString& start, const QString& end)
{
    NotifySettingsPatch p;
    p.quietHours = NotifyQuietHours{std::nullopt, start, end, std::nullopt};
    return p;
}

QByteArray NotifySettingsPatch::toJsonBytes() const
{
    json::ObjectWriter w;
    if (events) {
        json::ObjectWriter kinds;
        for (auto it = events->constBegin(); it != events->constEnd(); ++it) kinds.set(it.key(), it.value());
        w.set(notifyKeyText("events"), kinds);
    }
    w.setOptional(notifyKeyText("mainOnly"), mainOnly);
    w.setOptional(notifyKeyText("pushMainOnly"), pushMainOnly);
    if (quietHours) w.set(notifyKeyText("quietHours"), quietHours->writer());
    if (channels) w.set(notifyKeyText("channels"), channels->writer());
    if (arrivals) w.set(notifyKeyText("arrivals"), arrivals->writer());
    if (restoreNotice) w.set(notifyKeyText("restoreNotice"), restoreNotice->writer());
    if (auditCheck) w.set(notifyKeyText("auditCheck"), auditCheck->writer());
    return w.toOrderedBytes();
}

NotifySettingsResponse NotifySettingsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    NotifySettingsResponse a;
    a.ok = r.required<bool>(u"ok");
    a.settings = r.optional<NotifySettings>(u"settings");
    a.error = r.optional<QString>(u"error");
    return a;
}

namespace {

std::optional<int> notifyTwoDigits(QStringView text)
{
    for (const QChar c : text)
        if (c.isSpace()) return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

std::optional<QTime> NotifyQuietTime::parse(const std::optional<QString>& text)
{
    if (!text || text->size() != 5) return std::nullopt;
    const std::optional<int> hour = notifyTwoDigits(QStringView(*text).left(2));
    const std::optional<int> minute = notifyTwoDigits(QStringView(*text).right(2));
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
    return QTime(*hour, *minute);
}

QString NotifyQuietTime::format(const QTime& time)
{
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace tolvane
