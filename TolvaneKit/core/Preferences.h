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
    /// Preferences of the application's own settings scope.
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
    QSettings* settings() const { return m_settings; }

private:
    QSettings* m_settings;
    bool m_owned;
};

} // namespace tolvane
