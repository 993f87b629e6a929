/*
 * Builds the manual clean-up controls and keeps them in step with the store. Buttons and the check
 * box only call the store; what they show is written by refresh(), which the pane calls on the
 * store's changed signal. Row choices take a second path, from the store's choicesChanged signal
 * straight to the model, so one click does not reset the list. The list is rebuilt only when the
 * store's preview generation moves on.
 */
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewSection.h"

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"
#include "TolvaneKit/views/settings/cleanup/CleanupLook.h"
#include "TolvaneKit/views/settings/cleanup/CleanupPreviewList.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tolvane {

namespace {

/// Rows shown at once before the list scrolls on its own.
constexpr int kPreviewVisibleRows = 4;

} // namespace

// The store must not be null: the signal connection near the end uses it directly. Later calls go
// through the QPointer and do nothing once the store is gone.
CleanupPreviewSection::CleanupPreviewSection(CleanupRetentionStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(CleanupLook::heading(QStringLiteral("Clean up now"), this));
    column->addWidget(CleanupLook::label(
        QStringLiteral("Review each helper. Choose Delete or Skip. The confirmed action deletes only selected saved "
                       "conversations and writes a receipt."),
        FilterableLook::subheadline(), this, true));
    m_preview = new QPushButton(QStringLiteral("Preview cleanup"), this);
    m_preview->setObjectName(QStringLiteral("cleanup-preview"));
    column->addWidget(m_preview, 0, Qt::AlignLeft);

    // Whatever depends on a preview lives in this one widget, so refresh() can hide or show it in
    // a single call.
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    m_firstNotice = CleanupLook::label(
        QStringLiteral("First clean-up: nothing has been removed automatically. Approve this list to record permission for "
                       "auto-clean."),
        FilterableLook::caption(), m_body, false);
    m_firstNotice->setObjectName(QStringLiteral("cleanup-first-notice"));
    CleanupLook::setTextColour(m_firstNotice, CleanupLook::orange());
    body->addWidget(m_firstNotice);
    m_counts = CleanupLook::label(QString(), FilterableLook::subheadline(), m_body, false);
    m_counts->setObjectName(QStringLiteral("cleanup-counts"));
    body->addWidget(m_counts);
    auto* selection = new QHBoxLayout;
    selection->setSpacing(12);
    m_selectAll = new QPushButton(QStringLiteral("Select all eligible"), m_body);
    m_selectAll->setObjectName(QStringLiteral("cleanup-select-all"));
    m_clear = new QPushButton(QStringLiteral("Clear"), m_body);
    m_clear->setObjectName(QStringLiteral("cleanup-clear"));
    selection->addWidget(m_selectAll);
    selection->addWidget(m_clear);
    selection->addStretch(1);
    body->addLayout(selection);

    // setModel() and setItemDelegate() take no ownership, so the section is the parent of both
    // objects.
    m_model = new CleanupPreviewModel(store, this);
    m_delegate = new CleanupPreviewDelegate(this);
    // Held as a plain QListView, but it has to be this subclass: its dataChanged() override keeps
    // a choice change to a repaint of the affected row.
    m_rows = new CleanupPreviewRowsView(m_body);
    m_rows->setObjectName(QStringLiteral("cleanup-preview-rows"));
    m_rows->setModel(m_model);
    m_rows->setItemDelegate(m_delegate);
    m_rows->setUniformItemSizes(true);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setFocusPolicy(Qt::NoFocus);
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows sit on the pane's own background.
    m_rows->viewport()->setAutoFillBackground(false);
    QPalette clear = m_rows->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_rows->setPalette(clear);
    body->addWidget(m_rows);

    m_confirm = new QCheckBox(QStringLiteral("I reviewed this list. Back up and delete the selected helpers."), m_body);
    m_confirm->setObjectName(QStringLiteral("cleanup-confirm"));
    body->addWidget(m_confirm);
    m_apply = new TNPillButton(TNPillButton::Kind::destructive, QString(), m_body);
    m_apply->setObjectName(QStringLiteral("cleanup-apply"));
    body->addWidget(m_apply, 0, Qt::AlignLeft);
    m_digest = CleanupLook::label(QString(), FilterableLook::caption(), m_body, true);
    m_digest->setObjectName(QStringLiteral("cleanup-digest"));
    body->addWidget(m_digest);
    column->addWidget(m_body);

    connect(m_preview, &QPushButton::clicked, this, [this] {
        if (m_store) m_store->loadPreview();
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        if (m_store) m_store->selectAllEligible();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_store) m_store->clearChoices();
    });
    // toggled also fires when code changes the box, not just on a click, which is why refresh()
    // blocks signals before it calls setChecked().
    connect(m_confirm, &QCheckBox::toggled, this, [this](bool on) {
        if (m_store) m_store->setConfirmed(on);
    });
    connect(m_apply, &QAbstractButton::clicked, this, [this] {
        if (m_store) m_store->applyCleanup();
    });
    connect(store, &CleanupRetentionStore::choicesChanged, m_model, &CleanupPreviewModel::choicesChanged);
    // The model has already read the store's rows in its constructor. If the store's generation is
    // still 0, equal to m_shownGeneration, refresh() skips its own fitRows(), so the height has to
    // be set here.
    fitRows();
    refresh();
}

// Sizes the list to its rows, up to the visible limit, plus 2 px. With 124 px rows, 2 rows give
// 250 and 10 rows give 4 * 124 + 2 = 498, with the rest reached by scrolling. An empty list is
// hidden. Must run after the model is reloaded, since it reads the row count.
void CleanupPreviewSection::fitRows()
{
    const int rows = std::min(m_model->rowCount(), kPreviewVisibleRows);
    m_rows->setFixedHeight(rows * CleanupPreviewDelegate::rowHeight() + 2);
    m_rows->setVisible(m_model->rowCount() > 0);
}

// Can be called at any time and repeatedly: the remembered generation and saving flag limit the
// list work to real changes, while the other widgets are simply set again.
void CleanupPreviewSection::refresh()
{
    if (!m_store) return;
    const CleanupRetentionStore& store = *m_store;
    const auto& report = store.report();
    // A new preview (or none) replaces the rows; anything else updates in place.
    if (store.previewGeneration() != m_shownGeneration) {
        m_shownGeneration = store.previewGeneration();
        m_model->reload();
        fitRows();
    } else if (store.saving() != m_wasSaving) {
        // Only the editable state of the rows depends on the saving flag, so they are redrawn
        // without a reset and the scroll position stays. The reload branch does not need this, as
        // a reset makes the view read every role again.
        m_model->busyChanged();
    }
    // Updated after both branches. Otherwise a save that starts together with a new preview would
    // be reported again on the next call.
    m_wasSaving = store.saving();

    m_preview->setEnabled(!store.loading() && !store.saving());
    m_body->setVisible(report.has_value());
    // The lines below read the report, so nothing past this point may run without one. The hidden
    // widgets keep their old values until a preview arrives.
    if (!report) return;
    m_firstNotice->setVisible(!store.policy().firstApplyApprovedAt.has_value());
    m_counts->setText(CleanupText::countsLine(*report, store.chosenCount(), store.ambiguousCount()));
    if (m_confirm->isChecked() != store.confirmed()) {
        // Without the blocker, setChecked() would emit toggled and send the store's own flag back
        // through setConfirmed().
        const QSignalBlocker quiet(m_confirm);
        m_confirm->setChecked(store.confirmed());
    }
    m_confirm->setEnabled(!store.saving());
    m_apply->setText(CleanupText::deleteButton(store.chosenCount()));
    // Confirmation alone is not enough: with the box ticked and a chosen count of 0 the button
    // stays disabled.
    m_apply->setEnabled(!store.saving() && store.confirmed() && store.chosenCount() != 0);
    m_digest->setText(CleanupText::digestLine(report->approvalDigest));
}

} // namespace tolvane
