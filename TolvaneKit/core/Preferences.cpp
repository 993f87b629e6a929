#include "TolvaneKit/core/Preferences.h"

#include "TolvaneKit/core/PrivateFiles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QThread>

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

/// The main thread's settings objects, one per application name, kept until
/// the application object goes or the settings folder moves. QSettings
/// rewrites (and flushes to disk) the whole file whenever a changed object
/// syncs, and constructing one syncs too: a shared object syncs once at the
/// end of the event-loop turn that changed it, however many writes the turn
/// made, where an object per write flushed once per write on the UI thread.
QHash<QString, QSettings*>& mainThreadSettings()
{
    static QHash<QString, QSettings*> settings;
    return settings;
}

void syncAndDropMainThreadSettings()
{
    QHash<QString, QSettings*>& settings = mainThreadSettings();
    const QList<QSettings*> held = settings.values();
    settings.clear();
    for (QSettings* s : held) delete s; // each syncs what it holds
}

/// The shared object, or null off the main thread and before the
/// application object exists.
QSettings* sharedMainThreadSettings()
{
    QCoreApplication* const app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
    const QString key = QCoreApplication::organizationName() + QLatin1Char('\n') + QCoreApplication::applicationName();
    QHash<QString, QSettings*>& settings = mainThreadSettings();
    if (QSettings* const found = settings.value(key)) return found;
    if (settings.isEmpty()) qAddPostRoutine(&syncAndDropMainThreadSettings);
    QSettings* const made = new QSettings();
    makeSettingsFilePrivate(*made);
    settings.insert(key, made);
    return made;
}

} // namespace

Preferences::Preferences()
    : m_settings(nullptr)
    , m_owned(false)
{
    m_settings = sharedMainThreadSettings();
    if (m_settings == nullptr) {
        m_settings = new QSettings();
        m_owned = true;
        makeSettingsFilePrivate(*m_settings);
    }
}

void Preferences::syncShared()
{
    syncAndDropMainThreadSettings();
}

void Preferences::setUserFolder(const QString& folder)
{
    syncAndDropMainThreadSettings();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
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
