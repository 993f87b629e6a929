#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

namespace tolvane {

/// Turns SIGTERM (and SIGINT) into a clean QCoreApplication::quit() with
/// exit code 0, through a self-pipe so nothing unsafe runs in the handler.
class SignalQuit : public QObject {
    Q_OBJECT
public:
    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;

private:
    void onSignal();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tolvane
