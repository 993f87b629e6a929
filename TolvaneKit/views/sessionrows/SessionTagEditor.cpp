/*
 * Builds the tag panel for one session and turns its input into changes on the shared tags store.
 * The widgets hold no tag list of their own: store signals lead to rebuild(), which replaces the
 * chips and ends in updateControls(), where help text, button state and error line are worked out
 * again. add() and remove() raise a running count, hand the change to a task owned by the
 * application, and finishChange() lowers the count when the store answers. Weak pointers let that
 * task outlast both the panel and the store.
 */
#include "TolvaneKit/views/sessionrows/SessionTagEditor.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/tags/SessionTagsStore.h"
#include "TolvaneKit/views/sessionrows/SessionTagChip.h"
#include "TolvaneKit/views/sessionrows/SessionTagChipRow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Changes only the text colour in a copy of the label's palette, resolving it against the label
// each time the callback runs. The callback keeps a reference to `color`, so callers pass palette
// constants that outlive the label, not a temporary.
void tagEditorTint(QLabel* label, const DynamicColor& color)
{
    Appearance::follow(label, [label, &color] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color.resolve(label));
        label->setPalette(p);
    });
}

} // namespace

// Wires the signals after all widgets exist, then calls rebuild() once for the first content.
// `store` must not be null, since rebuild() reads from it straight away.
SessionTagEditor::SessionTagEditor(SessionTagsStore* store, SessionTagIdentity session, QString title, QWidget* parent)
    : QWidget(parent), m_store(store), m_session(std::move(session)), m_title(std::move(title))
{
    setObjectName(QStringLiteral("session-tag-editor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* header = new QLabel(this);
    header->setTextFormat(Qt::PlainText);
    header->setFont(DesignFont::headline());
    header->setText(QStringLiteral("Tags \u00B7 ") + m_title);
    header->setWordWrap(false);
    header->setMinimumWidth(0);
    // With an ignored width hint and a minimum of 0, a long session title cannot force the panel
    // wider.
    header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(header);

    // A layout of its own keeps the place between header and entry row, so rebuild() can swap
    // chips for the empty label without touching the rest of the column.
    m_tagsBox = new QVBoxLayout;
    m_tagsBox->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_tagsBox);

    auto* entry = new QHBoxLayout;
    entry->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("session-tag-field"));
    m_field->setAccessibleName(QStringLiteral("New tag"));
    m_field->setPlaceholderText(QStringLiteral("New tag (e.g. keep, review, client-x)"));
    entry->addWidget(m_field, 1);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("session-tag-add"));
    // In a dialog an auto-default button takes over the default role when focused; with this off,
    // "Done" keeps it.
    m_add->setAutoDefault(false);
    entry->addWidget(m_add);
    layout->addLayout(entry);

    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(DesignFont::system(11));
    tagEditorTint(m_error, ConsolePalette::danger);
    m_error->hide();
    layout->addWidget(m_error);

    m_help = new QLabel(this);
    m_help->setTextFormat(Qt::PlainText);
    m_help->setWordWrap(true);
    m_help->setFont(DesignFont::caption2());
    tagEditorTint(m_help, SystemColors::secondary);
    layout->addWidget(m_help);

    auto* doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setObjectName(QStringLiteral("session-tag-done"));
    m_done->setDefault(true);
    doneRow->addWidget(m_done);
    layout->addLayout(doneRow);

    connect(m_field, &QLineEdit::returnPressed, this, [this] { add(); });
    connect(m_field, &QLineEdit::textChanged, this, [this] { updateControls(); });
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    connect(m_done, &QPushButton::clicked, this, [this] { Q_EMIT doneRequested(); });
    connect(m_store, &SessionTagsStore::entriesChanged, this, [this] { rebuild(); });
    connect(m_store, &SessionTagsStore::limitsChanged, this, [this] { rebuild(); });
    rebuild();
}

// Only the ends are trimmed, so inner spaces stay: "  Client X " becomes "client x". Blank input
// gives an empty string, which add() ignores.
QString SessionTagEditor::normalizedName(const QString& text)
{
    // QString::toLower is the Unicode mapping, independent of the locale.
    return text.trimmed().toLower();
}

QString SessionTagEditor::helpText(qint64 userCount, qint64 limit)
{
    // Each arg() fills the lowest marker left, so the count must come first: 3 and 10 give "3 of
    // 10 tags."
    return QStringLiteral("%1 of %2 tags. Lowercase letters, numbers, spaces, . _ -; up to 24 characters. \"keep\" "
                          "protects a helper from cleanup.")
        .arg(userCount)
        .arg(limit);
}

// Deletes whichever of the two widgets is present and creates the other or a new one of the same
// kind. Both pointers are cleared first, so at most one of chipRow() and emptyLabel() is non-null
// afterwards.
void SessionTagEditor::rebuild()
{
    const QList<SessionTag> tags = m_store->tags(m_session.rowKey());
    delete m_chips;
    m_chips = nullptr;
    delete m_empty;
    m_empty = nullptr;
    if (tags.isEmpty()) {
        m_empty = new QLabel(QStringLiteral("No tags yet."), this);
        m_empty->setFont(DesignFont::system(11));
        tagEditorTint(m_empty, SystemColors::secondary);
        m_tagsBox->addWidget(m_empty);
    } else {
        m_chips = new SessionTagChipRow(tags, [this](const SessionTag& tag) { remove(tag.name); }, this);
        m_tagsBox->addWidget(m_chips);
    }
    updateControls();
}

void SessionTagEditor::updateControls()
{
    qint64 userCount = 0;
    // System tags do not count against the limit: two owner tags and one system tag count as 2.
    for (const SessionTag& tag : m_store->tags(m_session.rowKey()))
        if (!tag.system) ++userCount;
    const qint64 limit = m_store->limits().maxUserTags;
    m_help->setText(helpText(userCount, limit));
    // The limit is exclusive here: with a limit of 10, the button is enabled at 9 owner tags and
    // disabled at 10.
    m_add->setEnabled(!working() && !m_field->text().trimmed().isEmpty() && userCount < limit);
    m_error->setVisible(m_errorText.has_value());
    m_error->setText(m_errorText.value_or(QString()));
}

// Common end of both changes. The outcome replaces the earlier one, so a success also removes an
// old failure from view. The text is cleared only after a successful add, which leaves a refused
// name in the field to be corrected.
void SessionTagEditor::finishChange(std::optional<QString> error, bool clearField)
{
    m_errorText = std::move(error);
    // Must come before clear(): clearing emits textChanged, which runs updateControls(), and that
    // reads the count. It is a count because removals may overlap: with two running, the first
    // answer leaves 1 and working() stays true.
    --m_working;
    if (clearField && !m_errorText) m_field->clear();
    updateControls();
}

void SessionTagEditor::add()
{
    const QString name = normalizedName(m_field->text());
    if (name.isEmpty() || working()) return;
    ++m_working;
    updateControls();
    QPointer<SessionTagEditor> self(this);
    QPointer<SessionTagsStore> store(m_store);
    // A copy for the task, which must not reach the session through a panel that may be gone by
    // then.
    const SessionTagIdentity session = m_session;
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("tag add"),
                     [self, store, session, name](CancellationToken) -> QCoro::Task<void> {
                         if (!store) co_return;
                         QCoro::Task<std::optional<QString>> change = store->add(name, session);
                         std::optional<QString> error = co_await std::move(change);
                         // The panel may have been closed during the wait, so it is checked again
                         // here, after the co_await.
                         if (self) self->finishChange(std::move(error), true);
                     });
}

// Unlike add(), this does not stop when another change is running, so several chips can be removed
// in quick succession. `name` is copied into the task because the caller's string belongs to a
// chip that a rebuild may delete. The entry field is left alone, whatever the outcome.
void SessionTagEditor::remove(const QString& name)
{
    ++m_working;
    updateControls();
    QPointer<SessionTagEditor> self(this);
    QPointer<SessionTagsStore> store(m_store);
    const SessionTagIdentity session = m_session;
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("tag remove"),
                     [self, store, session, name](CancellationToken) -> QCoro::Task<void> {
                         if (!store) co_return;
                         QCoro::Task<std::optional<QString>> change = store->remove(name, session);
                         std::optional<QString> error = co_await std::move(change);
                         if (self) self->finishChange(std::move(error), false);
                     });
}

} // namespace tolvane
