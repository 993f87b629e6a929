#include "TolvaneKit/views/sidepanel/RailTodoView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/sidepanel/RailTodoListBuilder.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailEmpty.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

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
    m_sort = new QComboBox(header);
    m_sort->setObjectName(QStringLiteral("rail-todo-sort"));
    m_sort->setAccessibleName(QStringLiteral("Sort To Do"));
    m_sort->setFont(DesignFont::system(12));
    m_sort->addItem(QStringLiteral("Newest first"), QStringLiteral("newest"));
    m_sort->addItem(QStringLiteral("Oldest first"), QStringLiteral("oldest"));
    const QString storedSort = Preferences().string(sortKey).value_or(QStringLiteral("newest"));
    m_sort->setCurrentIndex(RailTodoListBuilder::sortOrder(storedSort) == RailTodoSortOrder::oldest ? 1 : 0);
    m_showCrossedOff = new QCheckBox(QStringLiteral("Show crossed off"), header);
    m_showCrossedOff->setObjectName(QStringLiteral("rail-todo-show-crossed-off"));
    m_showCrossedOff->setAccessibleName(QStringLiteral("Show crossed off"));
    m_showCrossedOff->setFont(DesignFont::system(12));
    m_showCrossedOff->setChecked(Preferences().boolean(showCrossedOffKey, true));
    headerLayout->addWidget(sortTitle);
    headerLayout->addWidget(m_sort);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_showCrossedOff);
    layout->addWidget(header);

    m_empty = new RailEmpty(QStringLiteral("Nothing for you right now."), this);
    layout->addWidget(m_empty);
    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("rail-todo-list"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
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

    connect(m_sort, &QComboBox::currentIndexChanged, this, [this](int index) {
        Preferences().setValue(sortKey, m_sort->itemData(index).toString());
        refresh();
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

QStringList RailTodoView::entryIds() const
{
    return m_order;
}

void RailTodoView::refresh()
{
    const RailSnapshot& snapshot = m_store->snapshot();
    const QList<RailTodoListEntry> entries = RailTodoListBuilder::entries(
        snapshot.todos, snapshot.tests, m_showCrossedOff->isChecked(),
        RailTodoListBuilder::sortOrder(m_sort->currentData().toString()));
    m_empty->setVisible(entries.isEmpty() && m_store->showsEmpty(RailTab::todo));
    QStringList order;
    QHash<QString, QWidget*> kept;
    for (const RailTodoListEntry& entry : entries) {
        const QString id = entry.id();
        order.append(id);
        QWidget* widget = m_rows.take(id);
        if (const RailTodo* todo = entry.todo()) {
            auto* row = qobject_cast<RailTodoEntryRow*>(widget);
            if (!row) {
                delete widget;
                row = new RailTodoEntryRow(m_store, m_list);
                connect(row, &RailTodoEntryRow::toggleExpandRequested, this, [this](const QString& todoId) {
                    if (m_expanded.contains(todoId)) m_expanded.remove(todoId);
                    else m_expanded.insert(todoId);
                    refresh();
                });
            }
            row->setTodo(*todo, m_expanded.contains(todo->id));
            widget = row;
        } else {
            auto* row = qobject_cast<RailTodoTestRow*>(widget);
            if (!row) {
                delete widget;
                row = new RailTodoTestRow(m_store, &m_noteState, m_list);
                connect(row, &RailTodoTestRow::noteStateChanged, this, &RailTodoView::refresh, Qt::QueuedConnection);
            }
            row->setTest(*entry.test());
            widget = row;
        }
        kept.insert(id, widget);
    }
    for (QWidget* gone : std::as_const(m_rows)) gone->deleteLater();
    m_rows = kept;
    if (order != m_order) {
        for (const QString& id : order) {
            QWidget* w = m_rows.value(id);
            m_listLayout->removeWidget(w);
            m_listLayout->addWidget(w);
        }
        m_order = order;
    }
    for (QWidget* w : std::as_const(m_rows)) w->show();
}

void RailTodoView::setAdding(bool adding)
{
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

void RailTodoView::submit()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty()) {
        m_field->setFocus();
        return;
    }
    if (m_busy) return;
    setBusy(true);
    QPointer<RailTodoView> self(this);
    QPointer<RailStore> store(m_store);
    OwnedTask::start(m_store, QStringLiteral("rail add to-do"), [self, store, text](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        QCoro::Task<bool> adding = store->add(text);
        const bool added = co_await std::move(adding);
        if (!self) co_return;
        if (added) {
            self->m_field->clear();
            self->setBusy(false);
            self->setAdding(false);
        } else {
            self->setBusy(false);
        }
    });
}

bool RailTodoView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_busy) {
            setAdding(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
