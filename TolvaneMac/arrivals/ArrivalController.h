#pragma once
// Arrival routing: a session of this computer that appeared in tmux without
// being started from here is looked up in the fleet's session search. A main
// session raises the arrival banner in the window's corner for 6 s (on the
// injected clock); its Open selects the session's local tab, Dismiss ends the
// arrival. Everything else (a worker, an unknown session, a failed lookup,
// the setting "notifySessionStartsElsewhere" off) is consumed at once.
// Selecting the arrived session's local tab ends the arrival too. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneMac/terminal/TmuxCommands.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class ArrivalBanner;
class TolvaneMacApp;
class WindowHost;

class ArrivalController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 arrivalBannerMs = 6000;
    static inline const QString notifyElsewhereKey = QStringLiteral("notifySessionStartsElsewhere");

    ArrivalController(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr);

    ArrivalBanner* banner() const { return m_banner; }
    /// The looked-up type of the pending arrival (none: not looked up or not found).
    const std::optional<SessionType>& arrivalType() const { return m_arrivalType; }
    /// Looks `session` up and announces or consumes it.
    void resolveArrivalType(const LocalSession& session);
    bool notifySessionStartsElsewhere() const;
    /// Writes the setting; turning it off ends a pending arrival.
    void setNotifySessionStartsElsewhere(bool on);

private:
    void onAppearedChanged();
    void onSelectionChanged();
    void updateBanner();

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    ArrivalBanner* m_banner = nullptr;
    std::optional<SessionType> m_arrivalType;
    std::optional<CancellationToken> m_timeout;
};

} // namespace tolvane
