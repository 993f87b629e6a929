#pragma once
// The "Add a computer" sheet: the owner names the new computer, picks its
// operating system and creates a one-time setup link; the sheet then shows
// the link, its QR code, the 8-character setup code and "Copy link", and a
// status line that follows the new computer until it reads "Ready". A thin
// view over its own `ComputerSetupModel`; it sends nothing itself.
//
// At most one setup run is current: a new one cancels the previous, and
// "Close" (or the sheet going away) cancels it, so no check goes on after the
// sheet is gone. Linux has no system share control, so "Copy link" is the
// only way the link leaves the sheet.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/machines/ComputerSetupClient.h"

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;

namespace tolvane {

class Clipboard;
class Clock;
class ComputerSetupModel;
class ComputerSetupQRCodeView;
template <class Value> class FilterablePickerRow;

class ComputerSetupSheet : public QWidget {
    Q_OBJECT
public:
    /// `clock` times the checks; `clipboard` takes "Copy link" (null: the button does nothing).
    ComputerSetupSheet(ComputerSetupClient client, Clock* clock, Clipboard* clipboard, QWidget* parent = nullptr);
    ~ComputerSetupSheet() override;

    ComputerSetupModel* model() const { return m_model; }
    /// Starts a run (the create buttons).
    void createSetupLink();
    /// Whether the create buttons may start a run: not loading, a name that is not blank.
    bool canCreate() const;

Q_SIGNALS:
    /// "Close" was pressed; the presenter closes the sheet.
    void closeRequested();

private:
    void render();
    void cancelRun();

    ComputerSetupModel* m_model;
    Clipboard* m_clipboard;
    CancellationToken m_run;
    bool m_hasRun = false;
    QLineEdit* m_name;
    FilterablePickerRow<QString>* m_kind;
    QProgressBar* m_progress;
    QLabel* m_statusIcon;
    QLabel* m_status;
    QLabel* m_error;
    QPushButton* m_create;
    QWidget* m_linkPanel;
    ComputerSetupQRCodeView* m_qr;
    QLabel* m_code;
    QLabel* m_link;
    QPushButton* m_copy;
    QPushButton* m_recreate;
};

} // namespace tolvane
