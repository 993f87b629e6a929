/*
 * Shows the review queue and passes each button press on to the store. `refresh()` is the one way
 * in for new data: it compares the ids on show with the store's list, lets `rebuildRows()` make
 * new widgets only when they differ, then has `fillRow()` write the current texts and button
 * states. The buttons hold an id instead of a row and look the row up when pressed. A deletion
 * takes two steps, `askToDelete()` and then the confirmation box, whose closing leads to either
 * `confirmDelete()` or `cancelDelete()`.
 */
#include "TolvaneKit/views/settings/cleanup/CleanupReviewSection.h"

#include "TolvaneKit/networking/EndpointContract.h"
#include "TolvaneKit/stores/settings/CleanupRetentionStore.h"
#include "TolvaneKit/views/chat/TolvaneLinkRouter.h"
#include "TolvaneKit/views/settings/cleanup/CleanupLook.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

CleanupReviewSection::CleanupReviewSection(CleanupRetentionStore* store, RouterProvider router, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_router(std::move(router))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_heading = CleanupLook::heading(QString(), this);
    m_heading->setObjectName(QStringLiteral("cleanup-review-heading"));
    column->addWidget(m_heading);
    column->addWidget(CleanupLook::label(QStringLiteral("These helpers need a person to choose. Keep pins one helper. Delete "
                                                        "now backs up and removes one saved conversation."),
                                         FilterableLook::subheadline(), this, true));
    m_empty = CleanupLook::label(QStringLiteral("Nothing waiting for your review."), FilterableLook::subheadline(), this, true);
    m_empty->setObjectName(QStringLiteral("cleanup-review-empty"));
    column->addWidget(m_empty);
    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    column->addWidget(m_rowsBox);
    // Comes last because it uses the heading, the empty line and the rows box created above; until
    // then the heading has no text.
    refresh();
}

// Makes one box per review row, in the store's order, so that `m_rows.at(i)` belongs to
// `reviewRows().at(i)`. `refresh()` relies on that match when it fills the rows by index.
void CleanupReviewSection::rebuildRows()
{
    for (const RowWidgets& old : std::as_const(m_rows)) {
        // A widget without a parent is a window of its own, so the box is hidden before it is
        // detached. `deleteLater()` rather than `delete`: if the store changes during a click,
        // this can run while one of these buttons is still emitting its signal.
        old.box->hide();
        old.box->setParent(nullptr);
        old.box->deleteLater();
    }
    m_rows.clear();
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) delete item;
    const QList<CleanupAgent>& rows = m_store->reviewRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        RowWidgets w;
        w.box = new QWidget(m_rowsBox);
        w.box->setObjectName(QStringLiteral("cleanup-review-row"));
        w.box->setProperty("rowId", rows.at(i).id());
        auto* column = new QVBoxLayout(w.box);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(8);
        // The texts stay empty here. `fillRow()` sets them, so a change of status or reason needs
        // no new widgets.
        w.title = CleanupLook::label(QString(), FilterableLook::withWeight(FilterableLook::subheadline(), QFont::DemiBold), w.box, false);
        w.detail = CleanupLook::label(QString(), FilterableLook::caption(), w.box, true);
        w.reason = CleanupLook::label(QString(), FilterableLook::caption(), w.box, true);
        column->addWidget(w.title);
        column->addWidget(w.detail);
        column->addWidget(w.reason);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        w.keep = new QPushButton(w.box);
        w.keep->setObjectName(QStringLiteral("cleanup-keep"));
        w.remove = new QPushButton(QStringLiteral("Delete now\u2026"), w.box);
        w.remove->setObjectName(QStringLiteral("cleanup-delete-now"));
        w.parent = new QPushButton(QStringLiteral("Open parent"), w.box);
        w.parent->setObjectName(QStringLiteral("cleanup-open-parent"));
        buttons->addWidget(w.keep);
        buttons->addWidget(w.remove);
        buttons->addWidget(w.parent);
        buttons->addStretch(1);
        column->addLayout(buttons);
        w.status = CleanupLook::label(QString(), FilterableLook::caption(), w.box, true);
        w.status->setObjectName(QStringLiteral("cleanup-row-status"));
        column->addWidget(w.status);
        m_rowsLayout->addWidget(w.box);
        auto* divider = new QFrame(m_rowsBox);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        QPalette line = divider->palette();
        line.setColor(QPalette::WindowText, FilterableLook::withAlpha(FilterableLook::secondary(this), 0.3));
        divider->setPalette(line);
        m_rowsLayout->addWidget(divider);
        // The row is found again by its id when pressed: the store's list may
        // have been replaced by then.
        const QString id = rows.at(i).id();
        // Returns a copy, which stays valid if the store replaces its list during the call that
        // follows. It is empty when the store is gone or the row has left the queue, and the press
        // then does nothing. A value also proves that `m_store` is not null, so the handlers below
        // don't check it again.
        const auto rowNow = [this, id]() -> std::optional<CleanupAgent> {
            if (!m_store) return std::nullopt;
            for (const CleanupAgent& r : m_store->reviewRows())
                if (r.id() == id) return r;
            return std::nullopt;
        };
        connect(w.keep, &QPushButton::clicked, this, [this, rowNow] {
            if (const auto row = rowNow()) m_store->keep(*row);
        });
        connect(w.remove, &QPushButton::clicked, this, [this, rowNow] {
            if (const auto row = rowNow()) {
                // The order matters: `showConfirmation()` opens nothing unless the store already
                // has a row to delete.
                m_store->askToDelete(*row);
                showConfirmation();
            }
        });
        connect(w.parent, &QPushButton::clicked, this, [this, rowNow] {
            if (const auto row = rowNow()) openParent(*row);
        });
        m_rows.append(w);
    }
}

// Writes one row's state into existing widgets. The caller must have checked `m_store`, as it is
// dereferenced at once.
void CleanupReviewSection::fillRow(const RowWidgets& w, const CleanupAgent& row)
{
    const CleanupRetentionStore& store = *m_store;
    w.title->setText(row.displayTitle());
    w.detail->setText(row.detailLine());
    w.reason->setText(row.reason.value_or(QString()));
    w.reason->setVisible(row.reason.has_value());
    w.keep->setText(row.keep ? QStringLiteral("Kept") : QStringLiteral("Keep"));
    // Keeping goes one way here: a kept row shows "Kept" and its button stays disabled. While the
    // store saves, both Keep and Delete now are disabled on each row.
    w.keep->setEnabled(!row.keep && !store.saving());
    w.remove->setEnabled(row.deletable() && !store.saving());
    w.parent->setVisible(row.parent.has_value());
    const auto status = store.rowStatuses().constFind(row.id());
    if (status == store.rowStatuses().constEnd()) {
        w.status->hide();
        return;
    }
    w.status->setText(*status);
    // The colour follows the wording: only a text that begins with exactly "Failed" is shown in
    // the danger colour. `parentFailureText()` begins with "Parent" and so gets the secondary
    // colour. Rewording a status can change its colour.
    CleanupLook::setTextColour(w.status, status->startsWith(QLatin1String("Failed")) ? FilterableLook::danger(this)
                                                                                      : FilterableLook::secondary(this));
    w.status->show();
}

void CleanupReviewSection::refresh()
{
    if (!m_store) return;
    const QList<CleanupAgent>& rows = m_store->reviewRows();
    m_heading->setText(CleanupText::reviewHeading(rows.size()));
    m_empty->setVisible(rows.isEmpty());
    m_rowsBox->setVisible(!rows.isEmpty());
    // The ids in order, each ended by a newline: rows a and b give "a\nb\n", and swapping them
    // gives "b\na\n", which forces a rebuild because rows are matched by index. With the same ids
    // in the same order the buttons survive, along with their keyboard focus.
    QString key;
    for (const CleanupAgent& row : rows) key += row.id() + QLatin1Char('\n');
    if (key != m_shownRowsKey || m_rows.size() != rows.size()) {
        m_shownRowsKey = key;
        rebuildRows();
    }
    for (qsizetype i = 0; i < rows.size() && i < m_rows.size(); ++i) fillRow(m_rows.at(i), rows.at(i));
}

void CleanupReviewSection::showConfirmation()
{
    if (!m_store || !m_store->deleteRow()) return;
    // One box at a time. The pointer is a `QPointer`, so it becomes null once `WA_DeleteOnClose`
    // has destroyed the box, and the next press can open a new one.
    if (m_confirmation) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete this saved conversation?"),
                                QStringLiteral("Delete this saved conversation?"), QMessageBox::NoButton, window());
    box->setObjectName(QStringLiteral("cleanup-delete-confirmation"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("This removes one saved conversation. Tolvane makes a backup first."));
    QPushButton* confirm = box->addButton(QStringLiteral("Back up and delete"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("cleanup-delete-confirm"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cleanup-delete-cancel"));
    // Enter activates the default button, so a hasty key press cancels instead of deleting.
    box->setDefaultButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation = box;
    // Any way the box closes other than "Back up and delete" sends nothing.
    connect(box, &QMessageBox::finished, this, [this, box, confirm] {
        // The button itself is compared, because the number `finished` carries is not a dependable
        // answer for custom buttons. The store is checked afterwards since it can be destroyed
        // while the box is open.
        const bool confirmed = box->clickedButton() == confirm;
        if (!m_store) return;
        if (confirmed) m_store->confirmDelete();
        else m_store->cancelDelete();
    });
    // `open()` returns at once; the answer arrives through `finished`.
    box->open();
}

void CleanupReviewSection::openParent(const CleanupAgent& row)
{
    if (!m_store || !row.parent) return;
    const QUrl address = CleanupText::parentAddress(EndpointContract::newAppOrigin(), *row.parent);
    // The router is asked for at each press, not kept, so the provider can return a different one
    // or null later.
    TolvaneLinkRouter* router = m_router ? m_router() : nullptr;
    // Success removes the row's status, so an earlier failure text does not linger. An empty
    // address, no router and a router that declines the address all end in the same failure text.
    if (!address.isEmpty() && router && router->open(address)) m_store->setRowStatus(row.id(), std::nullopt);
    else m_store->setRowStatus(row.id(), parentFailureText());
}

} // namespace tolvane
