#pragma once
// The "Helper & default models" settings pane: the ordered list of "flash"
// models helper agents may use, with a switch per model, reordering by drag
// or by the handle's "Move up"/"Move down", the add sheet (the "+" button),
// removal after a confirmation (a 0.5 s hold on a row's switch or on a hidden
// model's line), and the models the server hides, with the reason. Reads and
// changes everything through `HelperModelsStore`; loads each time it is
// shown. A flip of a switch is dropped while the confirmation is open or
// within 1 second of the hold that opened it. Main thread.

#include "TolvaneKit/models/helpermodels/HelperAddChoice.h"

#include "TolvaneKit/stores/settings/HelperModelsStore.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelAddSheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class Clock;
class HelperModelList;
class InlineSettingsError;
class InteractionRecorder;

class HelperModelsSettingsView final : public QWidget {
    Q_OBJECT
public:
    /// `store` is owned by the view.
    HelperModelsSettingsView(HelperModelsStore* store, Clock* clock, InteractionRecorder* recorder,
                             std::optional<QString> highlightedSetting, QWidget* parent = nullptr);

    HelperModelsStore* store() const { return m_store; }
    HelperModelList* list() const { return m_list; }
    /// The add sheet while it is shown.
    HelperModelAddSheet* addSheet() const { return m_sheet; }
    /// The remove confirmation while it is shown.
    QMessageBox* confirmation() const { return m_confirm; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildHidden();
    void toggle(const HelperModelRow& row, bool enabled);
    void startRemoval(const HelperModelRow& row);
    void openAddSheet();

    QPointer<HelperModelsStore> m_store;
    Clock* m_clock;
    InteractionRecorder* m_recorder;
    QPushButton* m_reload;
    QLabel* m_loading;
    InlineSettingsError* m_error;
    QPushButton* m_add;
    QLabel* m_empty;
    HelperModelList* m_list;
    QWidget* m_hiddenBox;
    QVBoxLayout* m_hiddenColumn;
    QLabel* m_status;
    QPointer<HelperModelAddSheet> m_sheet;
    QPointer<QMessageBox> m_confirm;
    std::optional<HelperModelRow> m_pendingRemove;
    std::optional<qint64> m_lastHold;
    QList<HelperUnavailableRow> m_shownHidden;
    std::optional<qint64> m_hiddenPressAt;
    QPointF m_hiddenPressPos;
};

} // namespace tolvane
