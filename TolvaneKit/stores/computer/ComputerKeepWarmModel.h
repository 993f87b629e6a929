#pragma once
// "Keep Computer 1 running": reads the server's keep-warm list and saves it
// with slot 1 added or taken out, every other slot left as the server has
// it. The switch shows the saved list only (`keepsOne(saved)`): a flip
// changes nothing on screen until the server confirms. Nothing is sent
// before the first successful read, and saves run one at a time. Failures
// show on the status line and are logged. Main thread.

#include "TolvaneKit/networking/computer/ComputerClient.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

namespace tolvane {

class ComputerKeepWarmModel : public QObject {
    Q_OBJECT
public:
    explicit ComputerKeepWarmModel(ComputerClient client, QObject* parent = nullptr);

    /// Reads the list again (every call; never throws but for cancellation).
    QCoro::Task<void> load(CancellationToken token = CancellationToken::none());
    /// Saves the list with slot 1 on or off; ignored before the first read or while a save runs.
    QCoro::Task<void> set(bool on, CancellationToken token = CancellationToken::none());

    const QList<qint64>& saved() const { return m_saved; }
    bool isOn() const;
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    const QString& status() const { return m_status; }
    bool statusIsError() const { return m_statusIsError; }

    static QString readFailedPrefix() { return QStringLiteral("The Computer settings could not be read: "); }
    static QString saveFailedPrefix() { return QStringLiteral("Not saved: "); }

Q_SIGNALS:
    void changed();

private:
    void say(const QString& text, bool bad);
    void update(const QList<qint64>* saved, const bool* loaded, const bool* busy);

    ComputerClient m_client;
    QList<qint64> m_saved;
    bool m_loaded = false;
    bool m_busy = false;
    QString m_status;
    bool m_statusIsError = false;
};

} // namespace tolvane
