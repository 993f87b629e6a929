#pragma once
// A checking role's model choice: a row showing the chosen model's name
// ("Not set" when none) that opens `VerifyModelPickerSheet` over the models
// of the role. The sheet shows the current choice under "CURRENT CHOICE" and
// the other models under "MODELS" (pinned ones marked "Recommended"),
// filtered by "Search models" over name and id; picking one sets the choice
// and closes the sheet. Without models it says how to refresh them.

#include "TolvaneKit/models/verify/VerifyRecords.h"

#include <QtWidgets/QDialog>
#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

class QLineEdit;
class QAbstractListModel;
class QListView;
class QLabel;

namespace tolvane {

class VerifyModelPickerSheet final : public QDialog {
    Q_OBJECT
public:
    VerifyModelPickerSheet(const QString& title, const QString& selection, const QList<VerifyModel>& models,
                           QWidget* parent = nullptr);
    QLineEdit* searchField() const { return m_search; }
    /// The shown lines: headings ("CURRENT CHOICE", "MODELS") and models (id under Qt::UserRole).
    QListView* list() const { return m_list; }
    /// Picks the model with `id` (as a click on its row does).
    void pick(const QString& id);

    /// "verify-model-option-" + id with "/" made "-".
    static QString optionName(const QString& id);

Q_SIGNALS:
    void picked(const QString& id);

private:
    void refill();

    QString m_selection;
    QList<VerifyModel> m_models;
    QLineEdit* m_search;
    QListView* m_list;
    QLabel* m_empty;
    QAbstractListModel* m_lines = nullptr;
};

class VerifyModelPickerRow final : public QPushButton {
    Q_OBJECT
public:
    explicit VerifyModelPickerRow(const QString& title, QWidget* parent = nullptr);
    void setModels(const QList<VerifyModel>& models);
    void setSelection(const QString& id);
    const QString& selection() const { return m_selection; }
    /// The open sheet, if any.
    VerifyModelPickerSheet* sheet() const { return m_sheet; }

    /// The name shown for `id` among `models` (the id itself when missing, empty for none).
    static QString selectedName(const QString& id, const QList<VerifyModel>& models);

Q_SIGNALS:
    void selectionPicked(const QString& id);

private:
    void refreshText();

    QString m_title;
    QString m_selection;
    QList<VerifyModel> m_models;
    QPointer<VerifyModelPickerSheet> m_sheet;
};

} // namespace tolvane
