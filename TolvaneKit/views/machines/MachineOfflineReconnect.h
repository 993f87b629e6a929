#pragma once
// The block under a machine the home server cannot reach: why it is
// unreachable, and "Reconnect", which asks the server to restore the
// connection and follows its answer. While the server answers "restarting"
// the block asks again (with "check") up to 18 times, 8 s apart on the
// injected clock, showing "Restarting the connection to <name>… (n of 18)";
// "online" ends with "<name> is connected again." and awaits `onChanged`;
// any other state, none, or the 18th "restarting" ends with "Still not
// connected.". Leaving the view (or a new run) cancels the run silently.

#include "TolvaneKit/views/machines/MachineControlContext.h"

#include "TolvaneKit/core/Cancellation.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class MachineOfflineReconnect : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxChecks = 18;
    static constexpr qint64 checkIntervalMs = 8000;

    using Changed = std::function<QCoro::Task<void>()>;

    MachineOfflineReconnect(MachineControlContext context, QString machine, QString name,
                            std::optional<QString> reason, Changed onChanged, QWidget* parent = nullptr);
    ~MachineOfflineReconnect() override;

    bool checking() const { return m_checking; }
    const QString& status() const { return m_status; }
    /// The reason shown now.
    QString reasonText() const;
    void reconnect();

    static QString fallbackReason()
    {
        return QStringLiteral("Tolvane cannot reach this computer right now. Tap Reconnect to try again.");
    }

private:
    QCoro::Task<void> run(CancellationToken token);
    void setStatus(const QString& status);
    void render();

    MachineControlContext m_context;
    QString m_machine;
    QString m_name;
    std::optional<QString> m_reason;
    std::optional<QString> m_shownReason;
    Changed m_onChanged;
    bool m_checking = false;
    QString m_status;
    CancellationToken m_run;
    bool m_hasRun = false;
    QLabel* m_reasonLine;
    QPushButton* m_button;
    QLabel* m_statusLine;
};

} // namespace tolvane
