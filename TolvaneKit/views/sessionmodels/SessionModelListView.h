#pragma once
// The scrolling list of the session model picker: a list view over
// `SessionModelListModel` painted by `SessionModelRowDelegate`. It reports
// presses as signals: a model row's main area (`picked`, only while rows are
// enabled), its star (`starred`, always), a collapsible header
// (`sectionToggled` with its key, or `favoritesToggled`) and the "Clear
// filter" action of "No matches". It takes no keyboard focus: the picker's
// search field drives the highlight.

#include <QtWidgets/QListView>

namespace tolvane {

class SessionModelListModel;
class SessionModelRowDelegate;

class SessionModelListView final : public QListView {
    Q_OBJECT
public:
    SessionModelListView(SessionModelListModel* model, bool embedded, QWidget* parent = nullptr);

    SessionModelListModel* listModel() const { return m_model; }
    SessionModelRowDelegate* rowDelegate() const { return m_delegate; }
    /// The busy rule: a refused main press does nothing.
    void setRowsEnabled(bool enabled);
    bool rowsEnabled() const { return m_rowsEnabled; }
    /// Presses row `row` as a mouse would (its main area, or its star).
    void pressRow(int row, bool star = false);
    /// The height all rows take (the embedded list is not scrolled on its own).
    int contentHeight() const;

Q_SIGNALS:
    void picked(const QString& modelId);
    void starred(const QString& modelId);
    void sectionToggled(const QString& key);
    void favoritesToggled();
    void clearRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SessionModelListModel* m_model;
    SessionModelRowDelegate* m_delegate;
    bool m_rowsEnabled = true;
};

} // namespace tolvane
