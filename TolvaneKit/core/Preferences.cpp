#include "TolvaneKit/core/Preferences.h"

#include "TolvaneKit/core/PrivateFiles.h"

#include <QtCore/QSet>
#include <QtCore/QSettings>

#include <mutex>

namespace tolvane {

namespace {

/// The settings file holds the device id: 0600 in a 0700 folder, made so
/// before QSettings first writes it (its atomic writes keep the existing
/// file's permissions). Done once per settings file and process.
void makeSettingsFilePrivate(const QSettings& settings)
{
    static std::mutex mutex;
    static QSet<QString> done;
    const QString file = settings.fileName();
    if (file.isEmpty()) return;
    std::lock_guard lock(mutex);
    if (done.contains(file)) return;
    if (PrivateFiles::makeFile(file)) done.insert(file);
}

} // namespace

Preferences::Preferences()
    : m_settings(new QSettings())
    , m_owned(true)
{
    makeSettingsFilePrivate(*m_settings);
}

Preferences::Preferences(QSettings* settings)
    : m_settings(settings)
    , m_owned(false)
{
}

Preferences::~Preferences()
{
    if (m_owned) delete m_settings;
}

bool Preferences::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QVariant Preferences::value(const QString& key, const QVariant& fallback) const
{
    return m_settings->value(key, fallback);
}

void Preferences::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
}

void Preferences::remove(const QString& key)
{
    m_settings->remove(key);
}

std::optional<QString> Preferences::string(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || !v.canConvert<QString>()) return std::nullopt;
    return v.toString();
}

bool Preferences::boolean(const QString& key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) return fallback;
    // INI storage reads booleans back as text.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
        if (s == QLatin1String("false") || s == QLatin1String("0")) return false;
        return fallback;
    }
    return v.toBool();
}

qint64 Preferences::integer(const QString& key, qint64 fallback) const
{
    bool ok = false;
    const qint64 n = m_settings->value(key).toLongLong(&ok);
    return ok ? n : fallback;
}

QStringList Preferences::stringList(const QString& key) const
{
    return m_settings->value(key).toStringList();
}

void Preferences::sync()
{
    m_settings->sync();
}

} // namespace tolvane
