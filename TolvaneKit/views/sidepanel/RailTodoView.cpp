/*
 * Joins the store's to-dos and tests into one sorted list of painted rows and keeps at most one of
 * them open as a real widget. Every change of data, sort order, filter, expansion or note state
 * ends in `refresh()`, which rebuilds the model from the store's snapshot and then lets
 * `syncOpenRow()` open, update or close that widget. Mouse hits reach `onHit()` through the
 * delegate and list keys reach it or `activate()` through the event filter; both change the view's
 * own state or call the store. The delegate and this view work on the same `m_noteState`. The add
 * row runs apart from the list, with `submit()`, `setBusy()` and `setAdding()` guarding one
 * request at a time.
 */
#include "TolvaneKit/views/sidepanel/RailTodoView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/sidepanel/RailTodoListBuilder.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailEmpty.h"
#include "TolvaneKit/views/sidepanel/RailListView.h"
#include "TolvaneKit/views/sidepanel/RailTodoDelegate.h"
#include "TolvaneKit/views/sidepanel/RailTodoListModel.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// Builds the widgets first, connects the signals next and calls `refresh()` last, because
// `refresh()` reads the check box, the empty text, the model, the delegate and the list.
RailTodoView::RailTodoView(RailStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("rail-todo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 2, 0, 2);
    headerLayout->setSpacing(8);
    auto* sortTitle = new QLabel(QStringLiteral("SORT"), header);
    QFont sortFont = DesignFont::system(11, QFont::DemiBold);
    sortFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    sortTitle->setFont(sortFont);
    sortTitle->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::muted.resolve(this).name()));
    // Read before the picker is made, since the picker's selection getter works from `m_sortRaw`.
    // Without a stored value the order is "newest".
    m_sortRaw = Preferences().string(sortKey).value_or(QStringLiteral("newest"));
    FilterablePickerRow<QString>::Options sort;
    sort.title = QStringLiteral("Sort To Do");
    sort.selection = {[this]() -> std::optional<QString> {
                          // The stored text goes through `sortOrder` and back to a raw value, so
                          // the picker shows the order that `refresh()` sorts by rather than the
                          // bare preference text.
                          return RailTodoListBuilder::rawValue(RailTodoListBuilder::sortOrder(m_sortRaw));
                      },
                      [this](const std::optional<QString>& picked) {
                          // A call without a value keeps the current order and writes nothing.
                          if (!picked) return;
                          m_sortRaw = *picked;
                          Preferences().setValue(sortKey, m_sortRaw);
                          refresh();
                      }};
    sort.options = {FilterableOption<QString>{QStringLiteral("newest"), QStringLiteral("Newest first")},
                    FilterableOption<QString>{QStringLiteral("oldest"), QStringLiteral("Oldest first")}};
    sort.prompt = QStringLiteral("Filter sort order");
    sort.placeholder = QStringLiteral("Choose\u2026");
    sort.emptyMessage = QStringLiteral("No matches");
    sort.showsLabel = false;
    sort.style = FilterablePickerRowStyle::bordered;
    sort.presentation = FilterablePickerPresentation::popover;
    sort.autoFocusOnDesktop = false;
    sort.clock = &store->clock();
    auto* sortPicker = new FilterablePickerRow<QString>(std::move(sort), header);
    sortPicker->setObjectName(QStringLiteral("rail-todo-sort"));
    sortPicker->setFont(DesignFont::system(12));
    sortPicker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Measured with the picker's own font, so `setFont` has to come before it. If the text is 66
    // wide, the picker is fixed at 66 + 48 = 114.
    sortPicker->setFixedWidth(QFontMetrics(sortPicker->font()).horizontalAdvance(QStringLiteral("Oldest first")) + 48);
    m_sort = sortPicker;
    m_showCrossedOff = new QCheckBox(QStringLiteral("Show crossed off"), header);
    m_showCrossedOff->setObjectName(QStringLiteral("rail-todo-show-crossed-off"));
    m_showCrossedOff->setAccessibleName(QStringLiteral("Show crossed off"));
    m_showCrossedOff->setFont(DesignFont::system(12));
    // Set before `toggled` is connected further down, so restoring the saved value neither writes
    // it back nor calls `refresh()` while the model is still missing.
    m_showCrossedOff->setChecked(Preferences().boolean(showCrossedOffKey, true));
    headerLayout->addWidget(sortTitle);
    headerLayout->addWidget(m_sort);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_showCrossedOff);
    layout->addWidget(header);

    m_empty = new RailEmpty(QStringLiteral("Nothing for you right now."), this);
    layout->addWidget(m_empty);
    m_model = new RailTodoListModel(this);
    // The delegate gets the address of this view's member, so a change made on either side is seen
    // by the other without copying.
    m_delegate = new RailTodoDelegate(store, &m_noteState);
    m_list = new RailListView(m_model, m_delegate, QStringLiteral("rail-todo-list"), this);
    m_list->setAccessibleName(QStringLiteral("To Do"));
    // Lets `eventFilter()` see Return, Enter and Space before the list handles them.
    m_list->installEventFilter(this);
    layout->addWidget(m_list);

    m_addButton = new QPushButton(QStringLiteral("+ Add to my list\u2026"), this);
    m_addButton->setObjectName(QStringLiteral("rail-add-todo"));
    m_addButton->setAccessibleName(QStringLiteral("Add to my list"));
    m_addButton->setFont(DesignFont::system(13.5));
    m_addButton->setMinimumHeight(40);
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; color: %1;"
                                              " border: 1px dashed %2; border-radius: 10px; background: transparent; }")
                                   .arg(RedesignPalette::muted.resolve(this).name(), RedesignPalette::line2.resolve(this).name()));
    layout->addWidget(m_addButton);
    // Shares the place with the add button: `setAdding()` shows one and hides the other.
    m_addRow = new QWidget(this);
    auto* addLayout = new QHBoxLayout(m_addRow);
    addLayout->setContentsMargins(0, 4, 0, 0);
    addLayout->setSpacing(8);
    m_field = new QLineEdit(m_addRow);
    m_field->setObjectName(QStringLiteral("rail-todo-add-field"));
    m_field->setAccessibleName(QStringLiteral("Add to my list"));
    m_field->setPlaceholderText(QStringLiteral("Add to my list\u2026"));
    m_field->setFont(DesignFont::system(14));
    m_field->setMinimumHeight(38);
    m_field->installEventFilter(this);
    m_send = new QPushButton(QStringLiteral("Send"), m_addRow);
    m_send->setObjectName(QStringLiteral("rail-todo-add-send"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setMinimumHeight(36);
    m_send->setFont(DesignFont::system(13, QFont::DemiBold));
    m_send->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 8px; padding: 0 12px; }")
                              .arg(RedesignPalette::accentInk.resolve(this).name(), RedesignPalette::accent.resolve(this).name()));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_addRow);
    m_cancel->setObjectName(QStringLiteral("rail-todo-add-cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    m_cancel->setMinimumHeight(36);
    m_cancel->setFont(DesignFont::system(13, QFont::Medium));
    addLayout->addWidget(m_field, 1);
    addLayout->addWidget(m_send);
    addLayout->addWidget(m_cancel);
    layout->addWidget(m_addRow);
    m_addRow->hide();
    layout->addStretch(1);

    // The hit travels as an int because the header only forward-declares the delegate and so
    // cannot name its nested enum; `onHit()` casts it back.
    connect(m_delegate, &RailTodoDelegate::hit, this,
            [this](const QString& key, RailTodoDelegate::Hit what) { onHit(key, int(what)); });
    // The key is cleared at once, but the refresh is queued: it may close the open row, and this
    // way that happens after the signal's handlers have returned.
    connect(m_delegate, &RailTodoDelegate::collapseRequested, this, [this] {
        m_expandedKey.clear();
        QMetaObject::invokeMethod(this, &RailTodoView::refresh, Qt::QueuedConnection);
    });
    connect(m_delegate, &RailTodoDelegate::noteStateChanged, this, &RailTodoView::refresh);
    connect(m_delegate, &RailTodoDelegate::answerRequested, this,
            [this](const RailTest& test, const QString& result, const std::optional<QString>& note) {
                // `send` calls the callback at once and perhaps a second time after a refused
                // note, so each call checks that the view still exists and queues its own refresh.
                QPointer<RailTodoView> self(this);
                RailTodoAnswers::send(m_store, &m_noteState, test, result, note, this, [self] {
                    if (self) QMetaObject::invokeMethod(self, &RailTodoView::refresh, Qt::QueuedConnection);
                });
            });
    connect(m_showCrossedOff, &QCheckBox::toggled, this, [this](bool on) {
        Preferences().setValue(showCrossedOffKey, on);
        refresh();
    });
    connect(m_addButton, &QPushButton::clicked, this, [this] { setAdding(true); });
    connect(m_send, &QPushButton::clicked, this, &RailTodoView::submit);
    connect(m_field, &QLineEdit::returnPressed, this, &RailTodoView::submit);
    connect(m_cancel, &QPushButton::clicked, this, [this] { setAdding(false); });
    connect(store, &RailStore::snapshotChanged, this, &RailTodoView::refresh);
    connect(store, &RailStore::statusChanged, this, &RailTodoView::refresh);
    refresh();
}

// Reads the model, so the ids match the rows as of the last `refresh()`, with the filter and sort
// order already applied.
QStringList RailTodoView::entryIds() const
{
    QStringList ids;
    ids.reserve(m_model->rowCount());
    for (int i = 0; i < m_model->rowCount(); ++i) ids.append(m_model->rowValue(i)->key);
    return ids;
}

QWidget* RailTodoView::openRow() const
{
    return m_delegate->editor();
}

// Empty when no row is open. The delegate's key is read only while it has an editor.
QString RailTodoView::openRowId() const
{
    return m_delegate->editor() ? m_delegate->editorKey() : QString();
}

// Rebuilds the whole list from the current snapshot. It can be called at any time after
// construction and as often as needed, since the open row is matched by key and not by position.
void RailTodoView::refresh()
{
    const RailSnapshot& snapshot = m_store->snapshot();
    QList<RailTodoListEntry> entries = RailTodoListBuilder::entries(
        snapshot.todos, snapshot.tests, m_showCrossedOff->isChecked(), RailTodoListBuilder::sortOrder(m_sortRaw));
    // An empty list alone is not enough: the store must also agree that the tab may show its empty
    // text, so that nothing is claimed too early.
    m_empty->setVisible(entries.isEmpty() && m_store->showsEmpty(RailTab::todo));
    // One clock reading serves the whole pass, so all rows are worked out against the same moment.
    const QDateTime now = m_store->clock().now();
    QList<RailTodoRowValue> rows;
    // Row value i describes entry i. Both lists go to the model together, and the values must be
    // made before `entries` is moved away.
    rows.reserve(entries.size());
    for (const RailTodoListEntry& entry : std::as_const(entries))
        rows.append(RailTodoRows::value(entry, now, m_noteState.changingAnswerTestIds));
    m_model->setEntries(std::move(entries), std::move(rows));
    // Comes after `setEntries`, because it looks up rows by key in the new contents.
    syncOpenRow();
}

void RailTodoView::syncOpenRow()
{
    // At most one row is a widget: the test whose note box is open, else the
    // expanded to-do (or a test opened from the keyboard).
    QString wanted = m_noteState.activeNoteTestId ? QStringLiteral("test-") + *m_noteState.activeNoteTestId : m_expandedKey;
    // A wanted row may have left the list, for example a to-do ticked off while crossed-off ones
    // are hidden. An expanded key is then forgotten, but an active note is left in the state, so
    // its box opens again if the test comes back.
    if (m_model->rowOf(wanted) < 0) {
        if (wanted == m_expandedKey) m_expandedKey.clear();
        wanted.clear();
    }
    const QString open = openRowId();
    if (!open.isEmpty() && open != wanted) {
        // The old row is looked up afresh, as its number may have changed. If it is no longer in
        // the model there is no index to close it by.
        const int row = m_model->rowOf(open);
        if (row >= 0) m_list->closePersistentEditor(m_model->index(row));
    }
    if (wanted.isEmpty()) return;
    const QModelIndex index = m_model->index(m_model->rowOf(wanted));
    // A row that is already open gets new data in the same widget instead of being reopened, which
    // is what keeps focus and typed text through a refresh.
    if (!m_list->isPersistentEditorOpen(index)) m_list->openPersistentEditor(index);
    else if (QWidget* editor = m_delegate->editor()) m_delegate->setEditorData(editor, index);
    // The widget's height follows its content (a note box, the detail line).
    Q_EMIT m_delegate->sizeHintChanged(index);
}

// Carries out a click on a painted row, or Space from the keyboard. `entry` and what it yields
// come from the model, which `refresh()` refills, so they must not be used after that call.
void RailTodoView::onHit(const QString& key, int what)
{
    const int row = m_model->rowOf(key);
    const RailTodoListEntry* entry = m_model->entry(row);
    // The row may be gone by the time the hit arrives; the hit is then dropped.
    if (!entry) return;
    switch (RailTodoDelegate::Hit(what)) {
    case RailTodoDelegate::Hit::check:
        // A done to-do goes back to `needsYou`; one in any other state becomes `done`. The row
        // itself is not touched here: it is redrawn when the store reports a change.
        if (const RailTodo* todo = entry->todo())
            m_store->startSetState(*todo, todo->state == RailTodoState::done ? RailTodoState::needsYou : RailTodoState::done);
        return;
    case RailTodoDelegate::Hit::expand:
        // A second hit on the same row collapses it, and a hit on another row moves the expansion
        // there.
        m_expandedKey = m_expandedKey == key ? QString() : key;
        refresh();
        return;
    case RailTodoDelegate::Hit::working:
        if (const RailTest* test = entry->test()) {
            // Ends a running "Change" for this test, so that the next redraw no longer treats its
            // answer as being changed.
            m_noteState.changingAnswerTestIds.remove(test->id);
            QPointer<RailTodoView> self(this);
            RailTodoAnswers::send(m_store, &m_noteState, *test, QStringLiteral("ok"), std::nullopt, this, [self] {
                // Queued for a second reason here: `send` is still using `*test`, and a direct
                // refresh would replace the model's entries under it.
                if (self) QMetaObject::invokeMethod(self, &RailTodoView::refresh, Qt::QueuedConnection);
            });
        }
        return;
    case RailTodoDelegate::Hit::notWorking:
    case RailTodoDelegate::Hit::cantTest:
        // Nothing is sent yet. Both answers open the note box, and the mode records which of the
        // two the note will belong to.
        if (const RailTest* test = entry->test()) {
            m_noteState.activeNoteMode = RailTodoDelegate::Hit(what) == RailTodoDelegate::Hit::notWorking ? RailTestResult::problem
                                                                                                         : RailTestResult::cantTest;
            // There is one note text for all tests, so a draft left from another test must not
            // show up in this box.
            m_noteState.noteText.clear();
            m_noteState.activeNoteTestId = test->id;
            // One open row at a time: the note box takes the place of an expanded to-do.
            m_expandedKey.clear();
            // Runs directly, not queued, so that the row widget already exists when the next line
            // gives its note field the focus.
            refresh();
            if (auto* open = qobject_cast<RailTodoTestRow*>(openRow())) open->noteField()->setFocus();
        }
        return;
    case RailTodoDelegate::Hit::change:
        if (const RailTest* test = entry->test()) {
            // Only marks the answer as being changed so that the row redraws; the store hears
            // nothing until a new answer is given.
            m_noteState.changingAnswerTestIds.insert(test->id);
            refresh();
        }
        return;
    case RailTodoDelegate::Hit::none:
        return;
    }
}

// Opens or closes the current row from the keyboard. Unlike the expand hit it also moves the focus
// into an opened test, whose buttons would otherwise be out of reach.
void RailTodoView::activate(const QModelIndex& index)
{
    const RailTodoRowValue* row = m_model->rowValue(index.row());
    if (!row) return;
    // `row` points into the model's values, so the key is copied here, before `refresh()` replaces
    // them.
    m_expandedKey = m_expandedKey == row->key ? QString() : row->key;
    refresh();
    // A test opened from the keyboard hands the focus to its first button.
    if (auto* open = qobject_cast<RailTodoTestRow*>(openRow())) {
        QPushButton* first = open->button(QStringLiteral("rail-test-ok"));
        // `isVisibleTo(open)` asks whether the button is hidden within the row, whether or not the
        // row itself is on screen yet. An answered test hides "rail-test-ok", so the focus goes to
        // "rail-test-change".
        if (!first || !first->isVisibleTo(open)) first = open->button(QStringLiteral("rail-test-change"));
        if (first) first->setFocus();
    }
}

// Switches between the add button and the add row. The typed text is not cleared, so a draft
// dropped with Cancel or Escape is there again the next time.
void RailTodoView::setAdding(bool adding)
{
    // The row cannot be closed while a request runs. `submit()` therefore has to call
    // `setBusy(false)` before `setAdding(false)`.
    if (m_busy && !adding) return;
    m_isAdding = adding;
    m_addButton->setVisible(!adding);
    m_addRow->setVisible(adding);
    if (adding) m_field->setFocus();
}

void RailTodoView::setBusy(bool busy)
{
    m_busy = busy;
    m_field->setEnabled(!busy);
    m_send->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_send->setText(busy ? QStringLiteral("Sending\u2026") : QStringLiteral("Send"));
}

// Sends the trimmed draft: "  buy milk " goes out as "buy milk", while a draft of spaces only puts
// the focus back in the field.
void RailTodoView::submit()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) {
        m_field->setFocus();
        return;
    }
    // The disabled controls do not cover direct calls of this public method, so a second request
    // is stopped here too.
    if (m_busy) return;
    setBusy(true);
    // The task is started on the store and may outlast this view, so both are held through guarded
    // pointers.
    QPointer<RailTodoView> self(this);
    QPointer<RailStore> store(m_store);
    OwnedTask::start(m_store, QStringLiteral("rail add to-do"), [self, store, text](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        QCoro::Task<bool> adding = store->add(text);
        const bool added = co_await std::move(adding);
        // Closing the tab during the request does not undo the add; only the update of the add row
        // is skipped.
        if (!self) co_return;
        if (added) {
            self->m_field->clear();
            self->setBusy(false);
            self->setAdding(false);
        } else {
            // After a failure the row stays open with the text untouched, ready to be sent again.
            self->setBusy(false);
        }
    });
}

// Returning true keeps the key from the watched widget; whatever is not handled here goes on as
// usual.
bool RailTodoView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            activate(current);
            return true;
        }
        if (current.isValid() && key == Qt::Key_Space) {
            // Space ticks to-dos only. On a test it is swallowed without effect, so it can never
            // send an answer by accident.
            if (const RailTodoRowValue* row = m_model->rowValue(current.row()); row && row->kind == RailTodoRowValue::Kind::todo)
                onHit(row->key, int(RailTodoDelegate::Hit::check));
            return true;
        }
    }
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        // While a request runs, Escape is not taken here and passes on to the field.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_busy) {
            setAdding(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
