#pragma once
// The application's one error-report outbox: every error report, whatever
// its source, is written to the persisted outbox folder and delivered through
// the API client to "/api/app-log", under one throttle (10 reports per 60 s
// for the whole process). A report that cannot be delivered stays on disk for
// the next flush; nothing is lost and nothing is sent twice.
//
// Built once by the application context; stores take it by reference. Main
// thread only.

#include "TolvaneKit/diagnostics/NativeErrorOutbox.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tolvane {

class APIClient;
class Clock;
class NativeErrorThrottle;

class ErrorOutbox {
public:
    static constexpr double kWindowSeconds = 60;
    static constexpr int kReportsPerWindow = 10;

    /// Reports delivered through `client`; `clock` drives the throttle.
    ErrorOutbox(QString directory, const APIClient& client, Clock* clock);
    /// Reports delivered through `post` (tests, other transports).
    ErrorOutbox(QString directory, NativeErrorOutbox::Post post, Clock* clock);
    ~ErrorOutbox();
    ErrorOutbox(const ErrorOutbox&) = delete;
    ErrorOutbox& operator=(const ErrorOutbox&) = delete;

    /// Queues one report ({kind, build, detail}) and flushes the outbox.
    /// Never throws; ends when this flush is done (a flush already running
    /// picks the report up next time).
    QCoro::Task<void> report(QString kind, QString build, QString detail);
    /// Delivers queued reports (see `NativeErrorOutbox::flush`).
    QCoro::Task<void> flush();

    const QString& directory() const { return m_outbox->directory(); }
    /// The clock the throttle is read with (never null).
    Clock* clock() const { return m_clock; }
    /// The one throttle every error report passes (shared with reporters
    /// that send on their own, such as the rail's connection errors).
    const std::shared_ptr<NativeErrorThrottle>& throttle() const { return m_throttle; }
    /// "<app data>/error-outbox".
    static QString defaultDirectory();

private:
    Clock* m_clock;
    std::shared_ptr<NativeErrorThrottle> m_throttle;
    std::unique_ptr<NativeErrorOutbox> m_outbox;
};

} // namespace tolvane
