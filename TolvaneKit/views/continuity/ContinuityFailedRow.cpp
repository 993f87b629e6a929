/*
 * Builds a fixed row from one session entry and runs its actions on the continuity store.
 * `ContinuityRowPresentation` decides the badge and which of Retry and Start fresh exist; Dismiss
 * is there in each case. A click goes to `run`, which marks the row busy, awaits the store's
 * action and then enables the buttons again if the row still exists. The row does not update its
 * own texts after an action.
 */
#include "TolvaneKit/views/continuity/ContinuityFailedRow.h"

#include "TolvaneKit/components/rail/ContinuityBadge.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Plain text is forced because titles, paths and labels come from data: a title such as "<b>x</b>"
// must show as written, not as markup.
QLabel* failedRowLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace

QString ContinuityFailedRow::rowName(const ContinuitySessionState& entry)
{
    // A title that merely repeats the id says nothing more, so the shorter name below is used.
    if (entry.title && !entry.title->isEmpty() && *entry.title != entry.id) return *entry.title;
    // An id of fewer than 8 characters is used whole.
    return CLIKind(entry.cli).displayName() + QLatin1Char(' ') + entry.id.left(8);
}

// `entry` has been moved from by the time the body runs, so the body must read `m_entry`.
ContinuityFailedRow::ContinuityFailedRow(ContinuitySessionState entry, LiveContinuityStore* store, QWidget* parent)
    : QWidget(parent), m_entry(std::move(entry)), m_store(store)
{
    // Characters outside letters, digits and hyphens become hyphens, so "a/b:1" gives "a-b-1".
    // `replace` edits in place, hence the copy: the store's actions need the entry's id unchanged.
    const QString slug = QString(m_entry.id).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("-"));
    setObjectName(QStringLiteral("continuity-failed-row-") + slug);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(4);
    QLabel* name = failedRowLabel(rowName(m_entry), 13, this);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    layout->addWidget(name);
    QLabel* where = failedRowLabel(
        CLIKind(m_entry.cli).displayName() + QStringLiteral(" · ") + ContinuityRowPresentation::machineName(m_entry.machine), 10, this);
    where->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(where);
    // May hold nothing; then the row has no badge and Dismiss is its only button.
    const std::optional<ContinuityRowPresentation> shown = ContinuityRowPresentation::make(m_entry);
    if (shown) {
        QLabel* badge = failedRowLabel(shown->label, 10, this);
        badge->setObjectName(QStringLiteral("continuity-failed-badge"));
        badge->setWordWrap(true);
        QPalette pal = badge->palette();
        pal.setColor(QPalette::WindowText, ContinuityBadge::toneColor(shown->tone, ColorScheme::light));
        badge->setPalette(pal);
        layout->addWidget(badge);
    }
    if (m_entry.cwd && !m_entry.cwd->isEmpty()) {
        QLabel* folder = failedRowLabel(*m_entry.cwd, 10, this);
        folder->setObjectName(QStringLiteral("continuity-failed-folder"));
        folder->setForegroundRole(QPalette::PlaceholderText);
        folder->setToolTip(*m_entry.cwd);
        folder->setMinimumWidth(0);
        // Needs the label's own font, so the text is set a second time once the label exists.
        // Cutting at the left to 220 pixels keeps the last folders, which tell paths apart; the
        // tooltip has the whole path.
        folder->setText(folder->fontMetrics().elidedText(*m_entry.cwd, Qt::ElideLeft, 220));
        layout->addWidget(folder);
    }
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    // Buttons stand from left to right in the order of the calls to this helper.
    const auto button = [this, buttons](const QString& title, const char* id) {
        auto* b = new QPushButton(title, this);
        b->setObjectName(QString::fromLatin1(id));
        b->setAccessibleName(title);
        b->setProperty("controlSize", QStringLiteral("small"));
        buttons->addWidget(b);
        return b;
    };
    const QList<ContinuityRowPresentation::Action> actions = shown ? shown->actions : QList<ContinuityRowPresentation::Action>();
    if (actions.contains(ContinuityRowPresentation::Action::retry)) m_retry = button(QStringLiteral("Retry"), "continuity-retry");
    if (actions.contains(ContinuityRowPresentation::Action::startFresh))
        m_startFresh = button(QStringLiteral("Start fresh"), "continuity-start-fresh");
    m_dismiss = button(QStringLiteral("Dismiss"), "continuity-dismiss");
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Retry and Start fresh may be null, and the words passed on must be spelled as `run` compares
    // them.
    if (m_retry) connect(m_retry, &QPushButton::clicked, this, [this] { run(QStringLiteral("retry")); });
    if (m_startFresh) connect(m_startFresh, &QPushButton::clicked, this, [this] { run(QStringLiteral("startFresh")); });
    connect(m_dismiss, &QPushButton::clicked, this, [this] { run(QStringLiteral("dismiss")); });
}

// Sets the flag `run` tests as well as the buttons, skipping those that were not made.
void ContinuityFailedRow::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton* b : {m_retry, m_startFresh, m_dismiss})
        if (b) b->setEnabled(!busy);
}

// Starts one action at a time; a call while one is running, or after the store is gone, is
// ignored.
void ContinuityFailedRow::run(const QString& what)
{
    if (m_busy || !m_store) return;
    setBusy(true);
    // The row can be deleted while the action is awaited. The task therefore works with guarded
    // pointers and its own copy of the entry, and never touches `this`.
    QPointer<ContinuityFailedRow> self(this);
    QPointer<LiveContinuityStore> store = m_store;
    const ContinuitySessionState entry = m_entry;
    // Owned by the store: the rail drops this row when the refresh shows it fixed.
    OwnedTask::start(store, QStringLiteral("continuity row action"),
                     [self, store, entry, what](CancellationToken) -> QCoro::Task<void> {
                         if (store) {
                             if (what == QLatin1String("retry")) co_await store->retry(entry);
                             else if (what == QLatin1String("startFresh")) co_await store->startFresh(entry);
                             else co_await store->dismiss(entry);
                         }
                         if (self) self->setBusy(false);
                     });
}

} // namespace tolvane
