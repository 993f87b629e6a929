/*
 * Builds the settings pane once and then keeps it in step with its store: a user action calls the
 * store, the store signals a change, and refresh() copies the new state into the widgets. Removing
 * a model takes two steps. A hold, reported by the list or timed here for a hidden model's line,
 * puts the row in m_pendingRemove and opens a message box; the box's finished handler takes the
 * row out again and removes it if asked to. The hidden lines are rebuilt on their own, from a copy
 * that the press handling indexes into.
 */
#include "TolvaneKit/views/settings/helpermodels/HelperModelsSettingsView.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/models/helpermodels/HelperModelRules.h"
#include "TolvaneKit/stores/settings/HelperModelsStore.h"
#include "TolvaneKit/views/settings/InlineSettingsError.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelAddSheet.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelList.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Plain text format shows markup characters in a model's line as they are instead of formatting
// them. The font and colour are fixed at creation; a label whose colour depends on state goes
// through helperPaneColour() afterwards.
QLabel* helperPaneLabel(const QString& text, const QFont& font, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, FilterableLook::secondary(parent));
        label->setPalette(p);
    }
    return label;
}

void helperPaneColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

HelperModelsSettingsView::HelperModelsSettingsView(HelperModelsStore* store, Clock* clock, InteractionRecorder* recorder,
                                                   std::optional<QString> highlightedSetting, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_clock(clock)
    , m_recorder(recorder)
{
    setObjectName(QStringLiteral("helper-models-pane"));
    store->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    header->addStretch(1);
    m_reload = new QPushButton(QStringLiteral("Reload"), this);
    m_reload->setObjectName(QStringLiteral("helper-models-reload"));
    header->addWidget(m_reload);
    column->addLayout(header);

    m_loading = helperPaneLabel(QStringLiteral("Loading models\u2026"), FilterableLook::body(), this, true);
    m_loading->setObjectName(QStringLiteral("helper-models-loading"));
    column->addWidget(m_loading);
    m_error = new InlineSettingsError(this);
    m_error->setObjectName(QStringLiteral("helper-models-error"));
    m_error->hide();
    column->addWidget(m_error);

    auto* section = new QVBoxLayout;
    section->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = helperPaneLabel(QStringLiteral("Allowed helper models"),
                                    FilterableLook::withWeight(FilterableLook::body(), QFont::DemiBold), this, false);
    // Turns off the wrapping set by the helper, so the title stays on one line beside the stretch.
    title->setWordWrap(false);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    m_add = new QPushButton(QStringLiteral("+"), this);
    m_add->setObjectName(QStringLiteral("helper-model-add"));
    m_add->setAccessibleName(QStringLiteral("Add a helper model"));
    m_add->setFixedSize(36, 36);
    m_add->setFlat(true);
    m_add->setFont(FilterableLook::withWeight(QFont(m_add->font().family(), 17), QFont::DemiBold));
    titleRow->addWidget(m_add);
    section->addLayout(titleRow);
    section->addWidget(helperPaneLabel(
        QStringLiteral("Helper agents use the first enabled model in this list. Drag \u2261 to change the order. Models at usage "
                       "limits are skipped for 30 minutes. Strong models are used only when named."),
        FilterableLook::subheadline(), this, true));
    m_empty = helperPaneLabel(QStringLiteral("No helper models are available."), FilterableLook::body(), this, true);
    m_empty->setObjectName(QStringLiteral("helper-models-empty"));
    section->addWidget(m_empty);
    // The list gets the same clock as the pane, so its hold timing and the time kept in m_lastHold
    // follow one time source.
    m_list = new HelperModelList(clock, std::move(highlightedSetting), this);
    section->addWidget(m_list);
    m_hiddenBox = new QWidget(this);
    m_hiddenColumn = new QVBoxLayout(m_hiddenBox);
    m_hiddenColumn->setContentsMargins(0, 0, 0, 0);
    m_hiddenColumn->setSpacing(4);
    section->addWidget(m_hiddenBox);
    m_status = helperPaneLabel(QString(), FilterableLook::caption(), this, true);
    m_status->setObjectName(QStringLiteral("helper-models-status"));
    section->addWidget(m_status);
    column->addLayout(section);
    column->addStretch(1);

    connect(m_reload, &QPushButton::clicked, this, [this] { m_store->load(); });
    connect(m_add, &QPushButton::clicked, this, &HelperModelsSettingsView::openAddSheet);
    connect(m_list, &HelperModelList::reorderRequested, this, [this](const QList<HelperModelRow>& rows) { m_store->reorder(rows); });
    connect(m_list, &HelperModelList::toggleRequested, this, &HelperModelsSettingsView::toggle);
    connect(m_list, &HelperModelList::holdRequested, this, &HelperModelsSettingsView::startRemoval);
    connect(store, &HelperModelsStore::changed, this, &HelperModelsSettingsView::refresh);
    // Gives the widgets their first state from the store; until then the labels and the error box
    // have not been matched to it.
    refresh();
}

void HelperModelsSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; skipping them avoids a reload each time.
    if (!event->spontaneous()) m_store->load();
}

// Runs on each store change and derives every visibility and enabled state afresh, so no widget
// depends on what the previous call left. The list gets saving() rather than busy, so a reload
// alone does not disable its handles and switches.
void HelperModelsSettingsView::refresh()
{
    const HelperModelsStore& s = *m_store;
    const bool busy = s.loading() || s.saving();
    m_reload->setEnabled(!busy);
    // Shown only while there is nothing else to show; a reload with rows present keeps them in
    // view. Together with the condition on m_empty, this means the loading and empty texts never
    // appear at once.
    m_loading->setVisible(s.loading() && s.rows().isEmpty());
    if (s.error()) {
        m_error->setError(*s.error(), [this] { m_store->load(); });
        m_error->show();
    } else {
        m_error->hide();
    }
    // Without a value for the choices the button is hidden; with an empty list it is visible but
    // disabled.
    m_add->setVisible(s.addChoices().has_value());
    m_add->setEnabled(!busy && s.addChoices() && !s.addChoices()->isEmpty());
    m_empty->setVisible(s.rows().isEmpty() && !s.loading());
    m_list->setRows(s.flashRows(), s.saving());
    // Rebuilding only on a difference keeps the existing labels, and so a press in progress on one
    // of them, across unrelated store changes.
    if (m_shownHidden != s.hidden()) rebuildHidden();
    m_status->setText(s.status().value_or(QString()));
    m_status->setVisible(s.status().has_value());
    helperPaneColour(m_status, s.statusIsError() || s.error() ? FilterableLook::danger(this) : FilterableLook::secondary(this));
}

void HelperModelsSettingsView::rebuildHidden()
{
    // The copy is taken first because the labels carry indexes into it, which eventFilter() looks
    // up later.
    m_shownHidden = m_store->hidden();
    while (QLayoutItem* item = m_hiddenColumn->takeAt(0)) {
        // The layout item does not own its widget, so both are released; deleteLater() leaves a
        // label valid if one of its events is still being handled.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const HelperUnavailableRow& entry : std::as_const(m_shownHidden)) {
        QLabel* line = helperPaneLabel(entry.line(), FilterableLook::caption(), m_hiddenBox, true);
        line->setObjectName(QStringLiteral("helper-model-hidden-") + entry.cli + QLatin1Char(':') + entry.id);
        line->setAccessibleDescription(QStringLiteral("Press and hold to remove"));
        // count() is read before the label is added, so the first line gets 0, the second 1,
        // matching m_shownHidden.
        line->setProperty("helperHiddenIndex", int(m_hiddenColumn->count()));
        line->installEventFilter(this);
        m_hiddenColumn->addWidget(line);
    }
}

// Times a hold on a hidden model's line from press to release, using global positions so a shift
// of the label in the layout does not count as movement. The event is passed on in all cases.
bool HelperModelsSettingsView::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant index = watched->property("helperHiddenIndex");
    if (!index.isValid()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_hiddenPressAt = m_clock->uptimeMs();
        m_hiddenPressPos = static_cast<QMouseEvent*>(event)->globalPosition();
    } else if (event->type() == QEvent::MouseButtonRelease && m_hiddenPressAt) {
        const qint64 held = m_clock->uptimeMs() - *m_hiddenPressAt;
        const QPointF moved = static_cast<QMouseEvent*>(event)->globalPosition() - m_hiddenPressPos;
        m_hiddenPressAt.reset();
        const int at = index.toInt();
        // Both limits are inclusive: 500 ms with a move of 6 across and 4 down (6 + 4 = 10) is a
        // hold, while 499 ms or a move of 6 and 5 is not. The index is checked because the list
        // may have shrunk since the label was made.
        if (held >= HelperModelList::holdMs && moved.manhattanLength() <= HelperModelList::holdSlop && at < m_shownHidden.size())
            startRemoval(m_shownHidden.at(at).asRow());
    }
    return QWidget::eventFilter(watched, event);
}

void HelperModelsSettingsView::toggle(const HelperModelRow& row, bool enabled)
{
    if (m_pendingRemove) return;
    // A hold on a switch ends in a release that may also flip it, so a flip up to and including
    // 1000 ms after the hold is ignored; at 1001 ms it counts.
    if (m_lastHold && m_clock->uptimeMs() - *m_lastHold <= 1000) return;
    m_store->setEnabled(row, enabled);
}

void HelperModelsSettingsView::startRemoval(const HelperModelRow& row)
{
    // Removal is available under the same condition that shows the add button, and not during a
    // save.
    if (!m_store->addChoices() || m_store->saving()) return;
    m_lastHold = m_clock->uptimeMs();
    m_pendingRemove = row;
    QString message = QStringLiteral("Helpers will not use this model. You can add it back with +.");
    if (HelperModelRules::isLastEnabled(row, m_store->rows())) message += QStringLiteral(" No helper model will be left on.");
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove ") + row.label + QLatin1Char('?'), message,
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("helper-model-remove-confirm"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    // The box deletes itself once closed, which clears the QPointer m_confirm.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = box->addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("helper-model-remove-confirm-remove"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("helper-model-remove-confirm-cancel"));
    // Return then picks Cancel, so removal needs a deliberate choice.
    box->setDefaultButton(cancel);
    // finished arrives however the box is closed, so the pending row is always cleared and
    // switches work again. It is cleared before remove(), so a store change signalled during that
    // call finds no removal pending.
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        const std::optional<HelperModelRow> row = m_pendingRemove;
        m_pendingRemove.reset();
        if (row && box->clickedButton() == remove) m_store->remove(*row);
    });
    m_confirm = box;
    box->open();
}

void HelperModelsSettingsView::openAddSheet()
{
    // The QPointer becomes null when the sheet is destroyed, so a second click cannot stack
    // another sheet on a live one.
    if (m_sheet) return;
    m_sheet = new HelperModelAddSheet(m_store->addChoices().value_or(QList<HelperAddChoice>()), m_store, m_recorder, this);
    m_sheet->present();
}

} // namespace tolvane
