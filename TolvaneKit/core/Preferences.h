#pragma once
// Preferences over QSettings, with the exact keys the code uses (dotted keys
// are kept as written; QSettings' "/" grouping is never used for them).

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

class QSettings;

namespace tolvane {

class Preferences {
public:
    /// Preferences of the application's own settings scope. On the main
    /// thread every instance shares one settings object, whose changes reach
    /// the disk at the end of the event-loop turn (or at `sync`).
    Preferences();
    /// Preferences over a given settings object (not owned).
    explicit Preferences(QSettings* settings);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    bool contains(const QString& key) const;
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    std::optional<QString> string(const QString& key) const;
    bool boolean(const QString& key, bool fallback) const;
    qint64 integer(const QString& key, qint64 fallback) const;
    QStringList stringList(const QString& key) const;

    void sync();
    /// Moves the user scope's settings folder (tests): what the shared
    /// settings object holds is written first.
    static void setUserFolder(const QString& folder);
    /// Writes what the shared settings objects hold and lets them go (before
    /// the settings folder itself goes).
    static void syncShared();
    QSettings* settings() const { return m_settings; }

private:
    QSettings* m_settings;
    bool m_owned;
};

} // namespace tolvane
