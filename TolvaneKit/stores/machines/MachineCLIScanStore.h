#pragma once
// Asks the home server to look again for the agent CLIs installed on a
// machine, remembers which machines are being looked at, and keeps one result
// line per machine for the machine settings page. Main thread only.

#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <qcoro/qcorotask.h>

#include <exception>

namespace tolvane {

class MachineCLIScanStore : public QObject {
    Q_OBJECT
public:
    explicit MachineCLIScanStore(APIClient client, QObject* parent = nullptr);

    /// Raw keys of the machines whose look-up is in flight.
    const QSet<QString>& scanning() const { return m_scanning; }
    /// The last result line of each machine.
    const QMap<QString, QString>& results() const { return m_results; }

    /// Looks for the installed tools of one machine; never throws. Nothing for
    /// "server"; a disconnected machine gets the refusal line at once.
    QCoro::Task<void> scan(QString machine);

    /// The result line of a failure: the trimmed "error" of a refused answer
    /// whose body is a reply, else the failure's own text.
    static QString errorText(const std::exception_ptr& failure);

Q_SIGNALS:
    void scanningChanged();
    void resultsChanged();
    void changed();

private:
    void setResult(const QString& machine, std::optional<QString> line);
    void setScanning(const QString& machine, bool on);

    APIClient m_client;
    QSet<QString> m_scanning;
    QMap<QString, QString> m_results;
};

} // namespace tolvane
