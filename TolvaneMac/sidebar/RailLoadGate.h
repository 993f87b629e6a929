#pragma once
// The progress and failure notice of one repeated rail load: a load that
// starts while nothing is shown runs a progress with the gate's budget (a
// quiet load, over rows already shown, runs none); a success clears the
// notice; a failure goes through the rail's error policy, which decides
// whether the owner sees it yet. Times are the injected clock's uptime.

#include "TolvaneKit/models/RequestProgress.h"
#include "TolvaneKit/models/rail/RailErrorPolicy.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class Clock;

class RailLoadGate : public QObject {
    Q_OBJECT
public:
    RailLoadGate(Clock& clock, double budgetSeconds, QString endpoint, QObject* parent = nullptr);

    const RequestProgress& progress() const { return m_progress; }
    const std::optional<QString>& notice() const { return m_notice; }
    double budget() const { return m_budget; }
    const QString& endpoint() const { return m_endpoint; }

    void begin(bool quiet);
    void succeed(bool quiet);
    /// `text`: the failure's own words; `subject`: what failed to answer.
    void fail(const QString& text, const QString& subject);

Q_SIGNALS:
    void changed();

private:
    Clock& m_clock;
    double m_budget;
    QString m_endpoint;
    RequestProgress m_progress;
    RailErrorPolicy m_policy;
    std::optional<QString> m_notice;
};

} // namespace tolvane
