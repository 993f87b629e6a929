#pragma once
// The To Do tab: the sort choice ("Newest first" / "Oldest first", kept
// under "tn.rail.todoSort") and "Show crossed off" (kept under
// "rail.todo.showCrossedOff", true at first), the owner's merged list of
// to-dos and tests (or "Nothing for you right now." when loaded and empty),
// and the add row ("+ Add to my list…"). Rows are kept by entry id, so an
// expanded row or an open note box survives a refresh. A blank draft sends
// nothing; a failed add leaves the row open with the draft as typed.

#include "TolvaneKit/views/sidepanel/RailTodoRowViews.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class RailEmpty;
class RailStore;

class RailTodoView : public QWidget {
    Q_OBJECT
public:
    static inline const QString showCrossedOffKey = QStringLiteral("rail.todo.showCrossedOff");
    static inline const QString sortKey = QStringLiteral("tn.rail.todoSort");

    explicit RailTodoView(RailStore* store, QWidget* parent = nullptr);

    /// The ids of the rows shown, in order ("todo-…", "test-…").
    QStringList entryIds() const;
    QWidget* row(const QString& entryId) const { return m_rows.value(entryId); }
    QPushButton* addButton() const { return m_addButton; }
    QLineEdit* addField() const { return m_field; }
    QPushButton* sendButton() const { return m_send; }
    QCheckBox* showCrossedOffSwitch() const { return m_showCrossedOff; }
    QComboBox* sortMenu() const { return m_sort; }
    bool isAdding() const { return m_isAdding; }
    bool isBusy() const { return m_busy; }

    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void setAdding(bool adding);
    void setBusy(bool busy);

    RailStore* m_store;
    QSet<QString> m_expanded;
    RailTestNoteState m_noteState;
    bool m_isAdding = false;
    bool m_busy = false;
    QComboBox* m_sort;
    QCheckBox* m_showCrossedOff;
    RailEmpty* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QHash<QString, QWidget*> m_rows;
    QStringList m_order;
    QPushButton* m_addButton;
    QWidget* m_addRow;
    QLineEdit* m_field;
    QPushButton* m_send;
    QPushButton* m_cancel;
};

} // namespace tolvane
