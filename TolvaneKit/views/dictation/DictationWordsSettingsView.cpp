/*
 * Builds an editable list of heard/written word pairs and syncs it with a words store. The row
 * widgets themselves hold the draft: `draft` reads them back when saving, and `setRows` rebuilds
 * them from the store after a load or a successful save. Showing the pane starts a load, and an
 * edit counter decides whether its result may replace the rows. `refresh` brings the buttons and
 * error text in line with the row count, the saving flag and the store, so it has to follow a
 * change to any of them.
 */
#include "TolvaneKit/views/dictation/DictationWordsSettingsView.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/dictation/DictationWordsStore.h"

#include <QtCore/QPointer>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Object name shared by the row widgets.
const char* const kRowClass = "dictation-word-row";

QLabel* secondaryLabel(const QString& text, int pointSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #6e6e73;"));
    return label;
}

} // namespace

DictationWordsSettingsView::DictationWordsSettingsView(APIClient client, DictationWordsCache* cache, QWidget* parent)
    : QWidget(parent), m_store(new DictationWordsStore(std::move(client), cache, this))
{
    setObjectName(QStringLiteral("settings-dictation-words"));
    setAccessibleName(QStringLiteral("Dictation words"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(secondaryLabel(
        QStringLiteral("Add words that speech often hears the wrong way. The corrected words appear while you speak."), 12,
        this));
    // Holds only row widgets, so its count is the number of rows that `refresh` compares with the
    // limit.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(14);
    column->addLayout(m_rows);
    m_add = new QPushButton(QStringLiteral("Add word"), this);
    m_add->setObjectName(QStringLiteral("dictation-words-add"));
    // Keeps Enter in a line edit from pressing this button when the pane sits in a dialog, where
    // push buttons are auto-default otherwise.
    m_add->setAutoDefault(false);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("dictation-words-error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #d70015;"));
    m_error->hide();
    column->addWidget(m_error);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("dictation-words-save"));
    m_save->setAutoDefault(false);
    column->addWidget(m_save);
    // Takes up spare height so the controls stay together at the top.
    column->addStretch(1);

    connect(m_add, &QPushButton::clicked, this, [this] {
        // Adding a blank row counts as an edit; without this a load still under way would remove
        // the new row when it ends.
        ++m_editGeneration;
        addRow(DictationWord{});
        refresh();
    });
    connect(m_save, &QPushButton::clicked, this, &DictationWordsSettingsView::save);
    connect(m_store, &DictationWordsStore::changed, this, &DictationWordsSettingsView::refresh);
    refresh();
}

// Walks the layout, so the words come out in display order. Blank or half-filled rows are included
// as they stand.
QList<DictationWord> DictationWordsSettingsView::draft() const
{
    QList<DictationWord> words;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* row = m_rows->itemAt(i)->widget();
        if (!row) continue;
        const auto edits = row->findChildren<QLineEdit*>();
        DictationWord word;
        for (QLineEdit* edit : edits) {
            // The two edits are told apart by object name alone, and whatever is not the heard
            // edit counts as the written one. Another line edit in the row would overwrite
            // `write`, and renaming the heard edit in `addRow` must be matched here.
            if (edit->objectName() == QLatin1String("dictation-word-heard")) word.heard = edit->text();
            else word.write = edit->text();
        }
        words.append(word);
    }
    return words;
}

// Appends one row and wires its edits and delete button. It neither bumps the edit counter nor
// calls `refresh`; callers do that, because rows are also added when a load fills the pane.
void DictationWordsSettingsView::addRow(const DictationWord& word)
{
    auto* row = new QWidget(this);
    row->setObjectName(QLatin1String(kRowClass));
    auto* block = new QVBoxLayout(row);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* heard = new QLineEdit(word.heard, row);
    heard->setObjectName(QStringLiteral("dictation-word-heard"));
    heard->setPlaceholderText(QStringLiteral("When I say"));
    heard->setAccessibleName(QStringLiteral("When I say"));
    auto* write = new QLineEdit(word.write, row);
    write->setObjectName(QStringLiteral("dictation-word-write"));
    write->setPlaceholderText(QStringLiteral("Write"));
    write->setAccessibleName(QStringLiteral("Write"));
    auto* arrow = secondaryLabel(QStringLiteral("\u2192"), 13, row);
    arrow->setWordWrap(false);
    auto* remove = new QPushButton(QStringLiteral("\u2715"), row);
    remove->setObjectName(QStringLiteral("dictation-word-delete"));
    remove->setAccessibleName(QStringLiteral("Delete dictation word"));
    remove->setToolTip(QStringLiteral("Delete dictation word"));
    remove->setFlat(true);
    remove->setAutoDefault(false);
    remove->setStyleSheet(QStringLiteral("color: #d70015;"));
    line->addWidget(heard, 1);
    line->addWidget(arrow);
    line->addWidget(write, 1);
    line->addWidget(remove);
    block->addLayout(line);
    block->addWidget(secondaryLabel(QStringLiteral("When I say \u2026 \u2192 Write \u2026"), 10, row));
    m_rows->addWidget(row);

    // `textEdited` fires for the user's typing but not for `setText`, so changes made by code do
    // not count as edits.
    const auto edited = [this] { ++m_editGeneration; };
    connect(heard, &QLineEdit::textEdited, this, edited);
    connect(write, &QLineEdit::textEdited, this, edited);
    connect(remove, &QPushButton::clicked, this, [this, row] {
        ++m_editGeneration;
        // Leaves the layout at once so that `draft` and the row count no longer see the row. Going
        // from 200 rows to 199 makes the `refresh` below enable "Add word" again.
        m_rows->removeWidget(row);
        // Deletion waits for the event loop because the clicked button, whose signal is still
        // being delivered, is a child of this row. Hiding it removes it from view in the meantime.
        row->deleteLater();
        row->hide();
        refresh();
    });
}

// Replaces the rows without touching the edit counter, so filling the pane from the store is not
// taken for an edit by the owner.
void DictationWordsSettingsView::setRows(const QList<DictationWord>& words)
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so the two are released separately.
        if (QWidget* row = item->widget()) row->deleteLater();
        delete item;
    }
    for (const DictationWord& word : words) addRow(word);
    refresh();
}

void DictationWordsSettingsView::refresh()
{
    // At 199 rows one more can be added; at 200 the button is off. Rows from the store are not cut
    // to this limit, they only keep the button disabled.
    m_add->setEnabled(m_rows->count() < maxRows);
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
    if (const auto& error = m_store->errorMessage()) {
        m_error->setText(*error);
        m_error->setAccessibleName(QStringLiteral("Dictation words error: ") + *error);
        m_error->show();
    } else {
        m_error->hide();
    }
}

void DictationWordsSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

// Remembers the edit counter before loading and compares it afterwards. If it was 4 at the start
// and one keystroke made it 5, the loaded words are not put into the rows and only the buttons and
// error are refreshed.
void DictationWordsSettingsView::reload()
{
    const quint64 generation = m_editGeneration;
    QPointer<DictationWordsSettingsView> self(this);
    OwnedTask::start(this, QStringLiteral("dictation words load"), [self, generation](CancellationToken token) -> QCoro::Task<void> {
        co_await self->m_store->load();
        token.throwIfCancelled();
        if (!self) co_return;
        // The owner edited or saved meanwhile: their rows win over the load.
        if (self->m_editGeneration == generation) self->setRows(self->m_store->words());
        else self->refresh();
    });
}

// Sends the rows as they are at the click. The saving flag blocks a second save until this one has
// ended.
void DictationWordsSettingsView::save()
{
    if (m_saving) return;
    // Makes a load already under way out of date, so it cannot put the older list back over the
    // rows being saved.
    ++m_editGeneration;
    m_saving = true;
    refresh();
    const QList<DictationWord> words = draft();
    QPointer<DictationWordsSettingsView> self(this);
    OwnedTask::start(this, QStringLiteral("dictation words save"), [self, words](CancellationToken token) -> QCoro::Task<void> {
        const bool saved = co_await self->m_store->save(words);
        token.throwIfCancelled();
        if (!self) co_return;
        // Cleared before either branch, since both run `refresh`, which reads the flag to enable
        // "Save" again.
        self->m_saving = false;
        // After success the rows show the store's list, which may differ from what was typed.
        // After a failure the rows stay, so the owner can try again.
        if (saved) self->setRows(self->m_store->words());
        else self->refresh();
    });
}

} // namespace tolvane
