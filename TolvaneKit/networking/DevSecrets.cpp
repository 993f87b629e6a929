/*
 * Reads a base URL and a cookie from a JSON file in debug builds, by default dev-secrets.json
 * beside the executable; a missing or malformed file gives no value.
 */
#include "TolvaneKit/networking/DevSecrets.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <mutex>

namespace tolvane {

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::optional<QString>& bundleOverride()
{
    static std::optional<QString> path;
    return path;
}

} // namespace

std::optional<DevSecrets> DevSecrets::load(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    try {
        const json::ObjectReader r(json::parse(file.readAll()));
        return DevSecrets{r.required<QString>(u"baseURL"), r.required<QString>(u"cookie")};
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

QString DevSecrets::bundleFile()
{
    {
        // The path is copied into the return value before the guard is released, so a concurrent
        // setBundleFile cannot change it midway.
        std::lock_guard guard(lock());
        if (bundleOverride()) return *bundleOverride();
    }
    // applicationDirPath needs an application object; the empty path returned without one makes
    // load give nothing.
    if (!QCoreApplication::instance()) return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dev-secrets.json");
}

void DevSecrets::setBundleFile(const QString& path)
{
    std::lock_guard guard(lock());
    bundleOverride() = path;
}

std::optional<DevSecrets> DevSecrets::loadFromBundle()
{
#ifdef TOLVANE_DEBUG_BUILD
    return load(bundleFile());
#else
    return std::nullopt;
#endif
}

} // namespace tolvane
