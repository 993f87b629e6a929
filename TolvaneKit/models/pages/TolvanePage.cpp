#include "TolvaneKit/models/pages/TolvanePage.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SafeTitle.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QHash>

#include <algorithm>

#include <memory>
#include <mutex>

namespace tolvane {

namespace {

std::optional<QDateTime> pagesParseISO(const QString& text)
{
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODate);
    // An internet date-time names its offset ("Z" or "+hh:mm").
    if (!d.isValid() || d.timeSpec() == Qt::LocalTime) return std::nullopt;
    return d;
}

QString pagesUnit(qint64 n, const char* unit)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(unit) + (n == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" ago");
}

} // namespace

TolvanePage::SessionRef TolvanePage::SessionRef::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionRef{r.required<QString>(u"machine"), r.required<QString>(u"cli"), r.required<QString>(u"id")};
}

QJsonObject TolvanePage::SessionRef::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

TolvanePage TolvanePage::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    TolvanePage p;
    p.pageId = r.required<QString>(u"pageId");
    p.title = r.required<QString>(u"title");
    p.url = r.required<QString>(u"url");
    p.version = r.required<qint64>(u"version");
    p.createdAt = r.optional<QString>(u"createdAt");
    p.updatedAt = r.optional<QString>(u"updatedAt");
    p.sessionRef = r.optional<SessionRef>(u"sessionRef");
    p.sessionTitle = r.optional<QString>(u"sessionTitle");
    return p;
}

QJsonObject TolvanePage::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("pageId"), pageId);
    w.set(QStringLiteral("title"), title);
    w.set(QStringLiteral("url"), url);
    w.set(QStringLiteral("version"), version);
    w.setOptional(QStringLiteral("createdAt"), createdAt);
    w.setOptional(QStringLiteral("updatedAt"), updatedAt);
    if (sessionRef) w.set(QStringLiteral("sessionRef"), QJsonValue(sessionRef->toJson()));
    w.setOptional(QStringLiteral("sessionTitle"), sessionTitle);
    return w.toObject();
}

QString pagesFullRelativeAge(const QDateTime& date, const QDateTime& now)
{
    const qint64 s = date.secsTo(now);
    if (s < 60) return QStringLiteral("just now");
    const qint64 minutes = s / 60, hours = s / 3600, days = s / 86400;
    if (days >= 365) return pagesUnit(days / 365, "year");
    if (days >= 30) return pagesUnit(days / 30, "month");
    if (days >= 7) return pagesUnit(days / 7, "week");
    if (days >= 1) return pagesUnit(days, "day");
    if (hours >= 1) return pagesUnit(hours, "hour");
    return pagesUnit(minutes, "minute");
}

QString TolvanePage::updatedLine(const QDateTime& now) const
{
    QString age = QStringLiteral("a while ago");
    if (updatedAt) {
        if (const auto date = pagesParseISO(*updatedAt)) age = pagesFullRelativeAge(*date, now);
    }
    return QStringLiteral("Updated ") + age + QStringLiteral(" \u00B7 version ") + QString::number(version);
}

QString TolvanePage::sessionName() const
{
    if (!sessionRef) return QString();
    QString cli = sessionRef->cli;
    if (!cli.isEmpty()) cli[0] = cli.at(0).toUpper();
    QString machine = sessionRef->machine;
    if (const auto row = MachineRegistrySnapshot::row(MachineID(sessionRef->machine))) machine = row->shortName;
    return cli + QStringLiteral(" session on ") + machine;
}

QString TolvanePage::madeByLine() const
{
    if (!sessionRef) return QStringLiteral("Made outside a session");
    return QStringLiteral("Made by ") + sessionName();
}

QString TolvanePage::sendsLine() const
{
    if (!sessionRef) return QStringLiteral("Not linked to a session");
    return QStringLiteral("Sends saves to: ") + SafeTitle::text(sessionTitle, sessionName());
}

QUrl TolvanePageLink::url() const
{
    return QUrl(TolvanePagesHost::origin().prefix() + QStringLiteral("/p/") + pageId + QLatin1Char('/'));
}

const TolvanePageLink::Patterns& TolvanePageLink::patterns(const TolvanePagesHost::Origin& origin)
{
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<const Patterns>> byPrefix;
    const QString prefix = origin.prefix();
    std::lock_guard guard(lock);
    auto& slot = byPrefix[prefix];
    if (!slot) {
        const QString url = QRegularExpression::escape(prefix) + QStringLiteral("/p/");
        const QString id = QStringLiteral("[A-Za-z0-9_-]{22}");
        auto made = std::make_shared<Patterns>();
        made->pageIdRegex.setPattern(QStringLiteral("\\A") + url + QLatin1Char('(') + id +
                                     QStringLiteral(")/?(?:[?#][^\\n]*)?\\z"));
        made->findRegex.setPattern(QStringLiteral("(?:\\[([^\\]\\n]*)\\]\\()?(") + url + id +
                                   QStringLiteral("/?(?:[?#][^\\s)>\\]]*)?)"));
        made->standaloneRegex.setPattern(QStringLiteral("\\A(?:\\[[^\\]\\n]*\\]\\(") + url + id +
                                         QStringLiteral("/?(?:[?#][^\\s)]*)?\\)|<?") + url + id +
                                         QStringLiteral("/?(?:[?#]\\S*)?>?)\\z"));
        for (QRegularExpression* re : {&made->pageIdRegex, &made->findRegex, &made->standaloneRegex}) {
            re->optimize();
            if (!re->isValid()) qFatal("page link pattern does not compile: %s", qPrintable(re->errorString()));
        }
        slot = std::move(made);
    }
    return *slot; // never removed, so the reference stays valid
}

const TolvanePageLink::Patterns& TolvanePageLink::patterns()
{
    return patterns(TolvanePagesHost::origin());
}

QList<TolvanePageLink> TolvanePageLink::find(const QString& text)
{
    QList<TolvanePageLink> out;
    const TolvanePagesHost::Origin origin = TolvanePagesHost::origin();
    if (!text.contains(origin.host)) return out;
    const Patterns& p = patterns(origin);
    auto it = p.findRegex.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QRegularExpressionMatch idMatch = p.pageIdRegex.match(m.capturedView(2));
        if (!idMatch.hasMatch()) continue;
        const QString id = idMatch.captured(1);
        std::optional<QString> linkText;
        if (m.capturedStart(1) >= 0) {
            QStringView t = m.capturedView(1);
            while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t')) t = t.mid(1);
            while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t')) t.chop(1);
            if (!t.isEmpty() && !t.startsWith(u"https://")) linkText = t.toString();
        }
        auto existing = std::find_if(out.begin(), out.end(), [&](const TolvanePageLink& l) { return l.pageId == id; });
        if (existing == out.end()) out.append(TolvanePageLink{id, linkText});
        else if (!existing->linkText && linkText) existing->linkText = linkText;
    }
    return out;
}

std::optional<TolvanePageLink> TolvanePageLink::standalone(const QString& text)
{
    const TolvanePagesHost::Origin origin = TolvanePagesHost::origin();
    if (!text.contains(origin.host)) return std::nullopt;
    const QString trimmed = text.trimmed();
    const QList<TolvanePageLink> links = find(trimmed);
    if (links.size() != 1) return std::nullopt;
    if (!patterns(origin).standaloneRegex.match(trimmed).hasMatch()) return std::nullopt;
    return links.first();
}

std::optional<QString> TolvanePageLink::pageIdFrom(const QString& text)
{
    const TolvanePagesHost::Origin origin = TolvanePagesHost::origin();
    if (!text.contains(origin.host)) return std::nullopt;
    const QRegularExpressionMatch m = patterns(origin).pageIdRegex.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

} // namespace tolvane
