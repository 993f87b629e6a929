#pragma once
// The inline question shown when the server refused a restart because the
// session is working: "Restart anyway? …" above "Restart anyway" (destructive)
// and "Cancel". Reports the owner's answer through its two signals.

#include <QtWidgets/QWidget>

class QAbstractButton;

namespace tolvane {

class SessionRestartBusyConfirm : public QWidget {
    Q_OBJECT
public:
    explicit SessionRestartBusyConfirm(QWidget* parent = nullptr);

    QAbstractButton* restartAnywayButton() const { return m_anyway; }
    QAbstractButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void restartAnyway();
    void cancelled();

private:
    QAbstractButton* m_anyway = nullptr;
    QAbstractButton* m_cancel = nullptr;
};

} // namespace tolvane
