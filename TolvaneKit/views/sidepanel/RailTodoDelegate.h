#pragma once
// Paints the To Do tab's rows as side panel cards and answers clicks on
// them, so thousands of entries cost no widgets. A to-do: its check box
// (ticks it off or reopens it), its text (struck when crossed off), the date
// line with the state pill and the "Try: " hints; a click elsewhere expands
// it. An open test: what, where and expect, its helper, and the "Working",
// "Not working" and "Can't test" buttons. An answered test: struck, its
// answer line and "Change". The one row the tab opens (the expanded to-do
// or the test with its note box) is a persistent editor: the row widget of
// `RailTodoRowViews`, measured through its layout.

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>

#include <functional>
#include <optional>

namespace tolvane {

class RailStore;
struct RailTest;
struct RailTestNoteState;
struct RailTodoRowValue;

class RailTodoDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowGap = 8;

    /// What a click on a painted row asks for.
    enum class Hit { none, check, expand, working, notWorking, cantTest, change };

    RailTodoDelegate(RailStore* store, RailTestNoteState* noteState, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    /// The painted control of `row` at `point` within a row of `rect`.
    static Hit hitTest(const RailTodoRowValue& row, const QRect& rect, const QPoint& point);
    /// The painted card's height for `row` at `width` (without the gap).
    static int cardHeight(const RailTodoRowValue& row, int width);

    /// The open editor (a row widget) and the key of its row.
    QWidget* editor() const { return m_editor.data(); }
    const QString& editorKey() const { return m_editorKey; }

Q_SIGNALS:
    /// A painted row was clicked on one of its controls.
    void hit(const QString& key, tolvane::RailTodoDelegate::Hit what);
    /// The editor asks to collapse (the expanded to-do's text was clicked).
    void collapseRequested();
    /// The shared note state changed inside the editor.
    void noteStateChanged();
    /// The editor's test was answered.
    void answerRequested(const tolvane::RailTest& test, const QString& result, const std::optional<QString>& note);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    /// The row widgets handle their own keys and focus.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    RailStore* m_store;
    RailTestNoteState* m_noteState;
    mutable QPointer<QWidget> m_editor;
    mutable QString m_editorKey;
};

} // namespace tolvane
