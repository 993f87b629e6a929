#pragma once
// The settings status cache: the last saved answers of the CLI sign-in state,
// so that the "CLIs" page paints at once before any request. One instance is
// held by the application context. Loads record their answers with the
// generation they started under; a record of an older generation is ignored,
// so a load begun before the account changed never overwrites the copy of
// the new account. Kept in memory. Main thread.

#include "TolvaneKit/stores/settings/SettingsStatusCopy.h"

#include <QtCore/QObject>

namespace tolvane {

class Clock;

class SettingsStatusPrefetch : public QObject {
    Q_OBJECT
public:
    explicit SettingsStatusPrefetch(Clock& clock, QObject* parent = nullptr);

    /// The saved copy of the current account, if any.
    std::optional<SettingsStatusCopy> saved() const;
    int generation() const { return m_generation; }
    const std::optional<QString>& account() const { return m_account; }

    /// Saves `answers` stamped with the clock's time and the current account;
    /// does nothing when `generation` is not the current one.
    void record(const SettingsStatusCopy::PreparedAnswers& answers, int generation, bool registryLoaded);
    /// A new account (or none) starts a new generation and drops the copy of another account.
    void setAccount(std::optional<QString> account);
    /// Drops the copy and starts a new generation.
    void clear();

Q_SIGNALS:
    void savedChanged();

private:
    Clock& m_clock;
    int m_generation = 0;
    std::optional<QString> m_account;
    std::optional<SettingsStatusCopy> m_saved;
};

} // namespace tolvane
