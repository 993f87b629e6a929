/*
 * Builds the application's build string from two entries of its bundle information.
 */
#include "TolvaneKit/diagnostics/AppLogBuild.h"

#include "TolvaneKit/platform/BundleInfo.h"

namespace tolvane::AppLogBuild {

namespace {
QString part(const QVariantMap& info, const char* key)
{
    const QVariant v = info.value(QString::fromLatin1(key));
    // The type is checked because toString would also convert numbers; version "1.4" with a
    // numeric build gives "mac-1.4+?".
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("?");
}
} // namespace

QString fromInfo(const QVariantMap& info)
{
    return QStringLiteral("mac-") + part(info, BundleInfo::kShortVersionKey) + QLatin1Char('+') +
           part(info, BundleInfo::kBuildVersionKey);
}

QString current()
{
    return fromInfo(BundleInfo::main());
}

} // namespace tolvane::AppLogBuild
