#pragma once
// A list of hosted models (`ModelCatalogRows`), each row painted by
// `ModelPickerRow`: a press on a model row reports its id, on the default
// entry `defaultPicked`. Rows are measured for the list's width.

#include <QtWidgets/QListView>

namespace tolvane {

class ModelCatalogRows;

class ModelCatalogListView final : public QListView {
    Q_OBJECT
public:
    ModelCatalogListView(ModelCatalogRows* rows, QWidget* parent = nullptr);

    ModelCatalogRows* rows() const { return m_rows; }
    /// Presses the row as a mouse would.
    void pressRow(int row);

Q_SIGNALS:
    void modelPicked(const QString& id);
    void defaultPicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ModelCatalogRows* m_rows;
};

} // namespace tolvane
