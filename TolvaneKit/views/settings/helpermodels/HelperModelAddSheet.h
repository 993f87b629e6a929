#pragma once
// "Add a helper model": filter the offered models (the one fuzzy model
// search), pick a CLI, then pick an offered model or type a model id, name it
// if wanted, and press "Add". A typed id wins over a picked one; an id the
// server would refuse (over 120 characters, a space, a character other than
// ASCII letters, digits and . _ : / @ - ~ [ ]) shows the hint and keeps "Add"
// disabled. The store sends the add; a refusal keeps the sheet open with
// every field and the failure text, a success closes it. Each change of the
// filter records one "helper-model-filter" event with the number of models
// still offered. Main thread.

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/models/helpermodels/HelperAddChoice.h"

#include <QtCore/QPointer>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tolvane {

class HelperAddPickerModel;
class HelperModelsStore;
class InteractionRecorder;

class HelperModelAddSheet final : public SheetWindow {
    Q_OBJECT
public:
    HelperModelAddSheet(QList<HelperAddChoice> choices, HelperModelsStore* store, InteractionRecorder* recorder,
                        QWidget* parent);

    /// The choices the filter leaves (recomputed on every change).
    const QList<HelperAddChoice>& filtered() const { return m_filtered; }
    const QString& selectedCLI() const { return m_cli; }
    const QString& pickedModel() const { return m_picked; }
    bool canAdd() const;
    /// What the Add button would send: CLI, id, label.
    QString chosenID() const;

    /// Keeps the CLI and picked model consistent with the filtered choices.
    void syncSelectionAfterFilter();

private:
    static QWidget* makeFrame();
    void filterChanged();
    void setCLI(const QString& cli, bool clearsPicked);
    void refillCLIs();
    void refillModels();
    void refresh();
    void submit();
    QList<HelperAddChoice::Model> currentModels() const;

    QList<HelperAddChoice> m_choices;
    QList<HelperAddChoice> m_filtered;
    QPointer<HelperModelsStore> m_store;
    InteractionRecorder* m_recorder;
    QString m_cli;
    QString m_picked;
    bool m_adding = false;
    bool m_filling = false;
    QLineEdit* m_filter;
    QToolButton* m_clear;
    QWidget* m_form;
    QComboBox* m_cliBox;
    QComboBox* m_modelBox;
    HelperAddPickerModel* m_cliItems;
    HelperAddPickerModel* m_modelItems;
    QLineEdit* m_id;
    QLabel* m_hint;
    QLineEdit* m_name;
    QLabel* m_noMatches;
    QLabel* m_error;
    QPushButton* m_confirm;
};

} // namespace tolvane
