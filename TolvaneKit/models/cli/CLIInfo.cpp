/*
 * Converts one CLI entry between JSON and its typed form and filters lists of entries for starting
 * sessions. The two filters never overlap: both demand an available CLI and then split on
 * launchable, so an unavailable one appears in neither.
 */
#include "TolvaneKit/models/cli/CLIInfo.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

CLIInfo CLIInfo::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLIInfo info;
    info.key = r.required<CLIKind>(u"key");
    info.name = r.required<QString>(u"name");
    info.available = r.required<bool>(u"available");
    info.resumable = r.required<bool>(u"resumable");
    // The default of true puts an available CLI whose entry lacks this key into startable, not
    // launchWaiting.
    info.launchable = r.value<bool>(u"launchable", true);
    return info;
}

QJsonObject CLIInfo::toJson() const
{
    // QJsonObject sorts its members by key, so this order does not reach the output.
    return QJsonObject{{QStringLiteral("key"), key.toJson()},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("available"), available},
                       {QStringLiteral("resumable"), resumable},
                       {QStringLiteral("launchable"), launchable}};
}

QList<CLIInfo> CLIInfo::startable(const QList<CLIInfo>& list)
{
    QList<CLIInfo> out;
    for (const CLIInfo& info : list)
        if (info.available && info.launchable) out.append(info);
    return out;
}

QList<CLIInfo> CLIInfo::launchWaiting(const QList<CLIInfo>& list)
{
    QList<CLIInfo> out;
    for (const CLIInfo& info : list)
        if (info.available && !info.launchable) out.append(info);
    return out;
}

} // namespace tolvane
