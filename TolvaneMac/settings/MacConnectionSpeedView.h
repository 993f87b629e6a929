#pragma once
// The connection speed sheet: how quickly sessions open on this computer
// (the summary of the trace ring: median and maximum per span, the slowest
// step), a speed test against a chosen session, and the upload of the traces
// into a chosen session. All of it is the work of one `ConnectionSpeedRunner`
// the view makes when it is first shown (it then shows the ring's summary at
// once and loads the sessions); the view renders the runner's state, runs
// its actions and writes its two choices. Its tasks end with the view.

#include "TolvaneKit/components/filterable/FilterableOption.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/stores/diagnostics/ConnectionSpeedRunner.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class ActivitySpinner;
class SymbolLabel;
template <class Value> class FilterablePickerRow;

class MacConnectionSpeedView : public QWidget {
    Q_OBJECT
public:
    explicit MacConnectionSpeedView(ConnectionSpeedRunner::Services services, QWidget* parent = nullptr);
    ~MacConnectionSpeedView() override;

    /// The runner, once the view was first shown.
    ConnectionSpeedRunner* runner() const { return m_runner; }
    FilterablePickerRow<QString>* targetPicker() const { return m_target; }
    FilterablePickerRow<QString>* sendToPicker() const { return m_sendTo; }

    /// One option per session, for both pickers: "<title> · <CLI> · <machine>".
    static QList<FilterableOption<QString>> sessionOptions(const QList<FleetSearchSession>& sessions);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void appear();
    void render();
    void renderResults();
    void run();
    void sendTraces();

    ConnectionSpeedRunner::Services m_services;
    ConnectionSpeedRunner* m_runner = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_body = nullptr;
    FilterablePickerRow<QString>* m_target = nullptr;
    FilterablePickerRow<QString>* m_sendTo = nullptr;
    QPushButton* m_run = nullptr;
    ActivitySpinner* m_runSpinner = nullptr;
    ActivitySpinner* m_loadSpinner = nullptr;
    QWidget* m_results = nullptr;
    QVBoxLayout* m_resultsColumn = nullptr;
    QLabel* m_empty = nullptr;
    SymbolLabel* m_error = nullptr;
    QPushButton* m_send = nullptr;
    ActivitySpinner* m_sendSpinner = nullptr;
    SymbolLabel* m_note = nullptr;
    std::optional<ConnectionTraceSummary> m_shownSummary;
};

} // namespace tolvane
