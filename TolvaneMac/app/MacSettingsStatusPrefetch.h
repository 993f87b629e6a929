#pragma once
// Ties the settings status prefetch to the sign-in state and the account:
// signed out stops it; signed in waits, in 1-second steps of the injected
// clock, until the machine registry has its first answer and then starts it
// with a fresh client; every new account binds its disk copies (no account
// leaves them bound). Each change of the signed-out state cancels the wait
// before. The prefetch itself is reached through three calls. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;

class MacSettingsStatusPrefetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 registryPollMs = 1000;

    struct Prefetch {
        std::function<void(APIClient)> start;
        std::function<void()> stop;
        std::function<void(QString account)> adopt;
    };

    MacSettingsStatusPrefetch(Clock& clock, Prefetch prefetch, std::function<bool()> registryLoaded,
                              std::function<APIClient()> client, QObject* parent = nullptr);

    /// The first call and every change restart the keyed task.
    void setSignedOut(bool signedOut);
    /// The first call and every change run the account handler.
    void setAccount(const std::optional<QString>& account);

private:
    Clock& m_clock;
    Prefetch m_prefetch;
    std::function<bool()> m_registryLoaded;
    std::function<APIClient()> m_client;
    std::optional<bool> m_signedOut;
    std::optional<std::optional<QString>> m_account;
    CancellationToken m_task;
};

} // namespace tolvane
