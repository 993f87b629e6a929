#pragma once
// The two-step confirmation the disconnect and removal controls share: an
// icon button opens an explanation ("Cancel", "Continue"), "Continue" opens a
// field in which the owner types the machine's name, and the action button
// is enabled only while the typed text equals the name after both are
// brought to Unicode canonical composition (NFC); nothing is trimmed and case
// counts. Escape or "Cancel" closes the confirmation (`close`), which always
// tells `confirmationChanged(false)`. While the action runs the progress line
// shows and the action buttons are disabled; a failure is shown under the
// control and leaves the confirmation as it was.
//
// Object names end in "-" and the machine key: "<id>-button", "<id>-explain",
// "<id>-continue", "<id>-cancel", "<id>-field", "<id>-confirm", "<id>-busy",
// "<id>-error", where <id> is the control's own prefix.

#include "TolvaneKit/views/machines/MachineControlContext.h"

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tolvane {

class MachineConfirmControl : public QWidget {
    Q_OBJECT
public:
    enum class Step { closed, explain, confirm };

    struct Texts {
        /// "disconnect", "remove": the object names' prefix is "machine-" + this.
        QString control;
        /// The icon button's accessible name and tooltip ("Disconnect Studio").
        QString iconLabel;
        QString symbol;
        QString explanation;
        /// The confirming button ("Disconnect Studio").
        QString actionLabel;
        QString busyLabel;
    };

    Step step() const { return m_step; }
    bool busy() const { return m_busy; }
    const QString& machine() const { return m_machine; }
    const QString& name() const { return m_name; }
    std::optional<QString> error() const { return m_error; }
    /// Whether `typed` confirms `name`: equal in NFC, exactly.
    static bool confirms(const QString& typed, const QString& name);
    /// "machine-<control>-<part>-<machine>".
    QString partName(const QString& part) const;

    /// Ends the confirmation; tells `confirmationChanged(false)` every time.
    void close();

Q_SIGNALS:
    void confirmationChanged(bool open);

protected:
    MachineConfirmControl(MachineControlContext context, QString machine, QString name, Texts texts, QWidget* parent);

    /// Runs the action when the confirming button is pressed.
    virtual void confirmed() = 0;
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void render();
    /// Whether the icon button and the panels show (false: a "Connect" state).
    virtual bool armed() const { return true; }
    QWidget* leadRow() const { return m_lead; }

    void keyPressEvent(QKeyEvent* event) override;

    MachineControlContext m_context;
    QString m_machine;
    QString m_name;

private:
    void open();
    void proceed();

    Texts m_texts;
    Step m_step = Step::closed;
    bool m_busy = false;
    std::optional<QString> m_error;
    QWidget* m_lead;
    QToolButton* m_icon;
    QWidget* m_explain;
    QWidget* m_confirm;
    QLineEdit* m_field;
    QPushButton* m_action;
    QLabel* m_busyLine;
    QLabel* m_errorLine;
};

} // namespace tolvane
