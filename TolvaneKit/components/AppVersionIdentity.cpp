/*
 * Turns two values from an information dictionary into version strings for display. `current()`
 * takes the dictionary from `mainInfoDictionary()`, the constructor picks out both values, and the
 * formatters join them, so a dictionary must be registered before a line is formatted for it to
 * count.
 */
#include "TolvaneKit/components/AppVersionIdentity.h"

#include "TolvaneKit/platform/BundleInfo.h"

#include <QtCore/QCoreApplication>

#include <mutex>
#include <optional>

namespace tolvane {

namespace {

const QString kVersionKey = QStringLiteral("CFBundleShortVersionString");
const QString kBuildKey = QStringLiteral("CFBundleVersion");

QString textOrUnknown(const QVariantMap& dictionary, const QString& key)
{
    const QVariant value = dictionary.value(key);
    // Nothing is converted: a build stored as the number 318 reads "?", while an empty string
    // passes as it is.
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("?");
}

} // namespace

AppVersionIdentity::AppVersionIdentity(QString version, QString build)
    : version(std::move(version))
    , build(std::move(build))
{
}

AppVersionIdentity::AppVersionIdentity(const QVariantMap& infoDictionary)
    : version(textOrUnknown(infoDictionary, kVersionKey))
    , build(textOrUnknown(infoDictionary, kBuildKey))
{
}

void AppVersionIdentity::setMainInfoDictionary(const QVariantMap& infoDictionary)
{
    BundleInfo::setMain(infoDictionary);
}

QVariantMap AppVersionIdentity::mainInfoDictionary()
{
    // A registered dictionary is used whole and not topped up from the application version.
    if (QVariantMap registered = BundleInfo::main(); !registered.isEmpty()) return registered;
    QVariantMap info;
    const QString version = QCoreApplication::applicationVersion();
    // No build goes in here, so an application version of 1.4.2 displays as "1.4.2 (?)".
    if (!version.isEmpty()) info.insert(kVersionKey, version);
    return info;
}

AppVersionIdentity AppVersionIdentity::current()
{
    return AppVersionIdentity(mainInfoDictionary());
}

QString AppVersionIdentity::display() const
{
    return version + QStringLiteral(" (") + build + QStringLiteral(")");
}

QString AppVersionIdentity::settingsBottomLine() const
{
    return QStringLiteral("Tolvane ") + version + QStringLiteral(" (build ") + build + QStringLiteral(")");
}

QString AppVersionIdentity::railLine(const QString& platform) const
{
    return platform + QStringLiteral(" ") + display();
}

QString AppVersionIdentity::mainWindowTitle()
{
    return QStringLiteral("Tolvane Desktop · ") + current().display();
}

} // namespace tolvane
