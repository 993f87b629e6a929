#pragma once
// The "New session" sheet: the machine and CLI grid, the model, effort,
// folder and advanced options (pin, session type on this computer), and one
// start button whose title follows the choice. It shows and drives a
// `NewSessionFlow` that outlives it; a successful start closes the sheet,
// a failed one keeps it open with the typed folder. Server + "opencode"
// presents the OpenCode creation sheet instead. 820 points wide.

#include "TolvaneKit/components/SheetWindow.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tolvane {

class Clock;
class MacNewSessionChoiceGrid;
class ModelCatalogControl;
class NewSessionEffortRow;
class NewSessionFlow;
class SymbolLabel;

class MacNewSessionSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 820;
    static constexpr int gridWidth = 385;

    MacNewSessionSheet(NewSessionFlow& flow, Clock& clock, QWidget* parent = nullptr);
    ~MacNewSessionSheet() override;

    MacNewSessionChoiceGrid* grid() const { return m_grid; }
    QPushButton* startButton() const { return m_start; }
    QLineEdit* folderField() const { return m_folder; }
    QCheckBox* pinToggle() const { return m_pin; }
    QWidget* typePicker() const { return m_type; }
    QToolButton* advancedToggle() const { return m_advanced; }
    SymbolLabel* errorLine() const { return m_error; }
    QLabel* statusLine() const { return m_status; }
    ModelCatalogControl* modelControl() const { return m_model; }
    /// The OpenCode creation sheet on screen, if any.
    SheetWindow* openCodeSheet() const { return m_openCode.data(); }

private:
    void refresh();
    void pressStart();
    void closeSheet();

    QPointer<NewSessionFlow> m_flow;
    Clock& m_clock;
    SymbolLabel* m_error;
    QLabel* m_status;
    MacNewSessionChoiceGrid* m_grid;
    ModelCatalogControl* m_model;
    NewSessionEffortRow* m_effort;
    QLineEdit* m_folder;
    QLabel* m_folderNote;
    QToolButton* m_advanced;
    QWidget* m_advancedBox;
    QCheckBox* m_pin;
    QWidget* m_type;
    QPushButton* m_start;
    QPointer<SheetWindow> m_openCode;
    QString m_modelInputs;
};

} // namespace tolvane
