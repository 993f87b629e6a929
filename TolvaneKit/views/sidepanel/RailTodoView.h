#pragma once
// The To Do tab: the sort menu ("Newest first" / "Oldest first", kept under
// "tn.rail.todoSort") and "Show crossed off" (kept under
// "rail.todo.showCrossedOff", true at first), the owner's merged list of
// to-dos and tests (or "Nothing for you right now." when loaded and empty),
// and the add row ("+ Add to my list…"). The list is a model over the
// store's snapshot with painted rows; the one open row (the expanded to-do,
// or the test whose note box is open) is a row widget kept by entry id, so
// it and its typed note survive a refresh. A blank draft sends nothing; a
// failed add leaves the row open with the draft as typed.

#include "TolvaneKit/views/sidepanel/RailTodoRowViews.h"

#include <QtWidgets/QWidget>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tolvane {

class RailEmpty;
class RailListView;
class RailStore;
class RailTodoDelegate;
class RailTodoListModel;

class RailTodoView : public QWidget {
    Q_OBJECT
public:
    static inline const QString showCrossedOffKey = QStringLiteral("rail.todo.showCrossedOff");
    static inline const QString sortKey = QStringLiteral("tn.rail.todoSort");

    explicit RailTodoView(RailStore* store, QWidget* parent = nullptr);

    /// The ids of the rows shown, in order ("todo-…", "test-…").
    QStringList entryIds() const;
    RailListView* list() const { return m_list; }
    RailTodoListModel* model() const { return m_model; }
    /// The open row's widget (expanded to-do or test with its note box), if any.
    QWidget* openRow() const;
    QString openRowId() const;
    QPushButton* addButton() const { return m_addButton; }
    QLineEdit* addField() const { return m_field; }
    QPushButton* sendButton() const { return m_send; }
    QCheckBox* showCrossedOffSwitch() const { return m_showCrossedOff; }
    QAbstractButton* sortMenu() const { return m_sort; }
    bool isAdding() const { return m_isAdding; }
    bool isBusy() const { return m_busy; }

    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void syncOpenRow();
    void onHit(const QString& key, int what);
    void activate(const QModelIndex& index);
    void setAdding(bool adding);
    void setBusy(bool busy);

    RailStore* m_store;
    /// The expanded to-do, or a test opened from the keyboard.
    QString m_expandedKey;
    RailTestNoteState m_noteState;
    QString m_sortRaw;
    bool m_isAdding = false;
    bool m_busy = false;
    QAbstractButton* m_sort;
    QCheckBox* m_showCrossedOff;
    RailEmpty* m_empty;
    RailTodoListModel* m_model;
    RailTodoDelegate* m_delegate;
    RailListView* m_list;
    QPushButton* m_addButton;
    QWidget* m_addRow;
    QLineEdit* m_field;
    QPushButton* m_send;
    QPushButton* m_cancel;
};

} // namespace tolvane
