/*
 * Shows a terminal's attachments as a row of chips above two text labels, rebuilt whole from the
 * store each time. The constructor makes the fixed parts, listens to the store and runs the first
 * `rebuild`; after that the chips' buttons only call the store, and the view catches up when the
 * store signals. No attachment data is kept here, and the store must outlive the widget, which
 * holds it by reference.
 */
#include "TolvaneKit/components/attachments/TerminalAttachmentChips.h"

#include "TolvaneKit/stores/attachments/TerminalAttachmentStore.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QToolButton* terminalChipButton(QWidget* parent, const QString& text, const QString& objectName, const QString& accessible)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(objectName);
    button->setAccessibleName(accessible);
    button->setAutoRaise(true);
    return button;
}

QLabel* terminalChipLabel(QWidget* parent, const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

TerminalAttachmentChips::TerminalAttachmentChips(TerminalAttachmentStore& store, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("terminal-attachment-chips"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_rows = new QWidget(this);
    auto* rows = new QHBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_error = terminalChipLabel(this, {}, QStringLiteral("terminal-attachment-error"));
    m_error->setStyleSheet(QStringLiteral("color: #d33;"));
    m_notice = terminalChipLabel(this, {}, QStringLiteral("terminal-attachment-notice"));
    layout->addWidget(m_error);
    layout->addWidget(m_notice);
    connect(&m_store, &TerminalAttachmentStore::changed, this, &TerminalAttachmentChips::rebuild);
    // The rows widget and both labels must exist by now, as `rebuild` uses them without a null
    // check. This call shows what the store already holds, since the signal reports only changes
    // from here on.
    rebuild();
}

void TerminalAttachmentChips::rebuild()
{
    // Few chips at a time (staged files of one message): plain widgets suffice.
    // Old chips go later: this may run inside one of their buttons' clicks.
    auto* rows = static_cast<QHBoxLayout*>(m_rows->layout());
    while (rows->count() > 0) delete rows->takeAt(0);
    // Deleting a layout item leaves its widget alive as a child of `m_rows`, so the widgets are
    // gathered from the child list. Direct children are enough: labels and buttons go with the
    // chip that owns them.
    for (QWidget* old : m_rows->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        // The old chip stays a child of `m_rows` until the event loop deletes it. An empty name
        // makes the loop at the end pass over it; otherwise it would be shown again beside the new
        // chips.
        old->setObjectName(QString());
        old->deleteLater();
    }
    // Read once, so the removing buttons of one pass agree. Retry is not tied to it.
    const bool busy = m_store.inserting();

    if (!m_store.failedSelections().isEmpty()) {
        auto* box = new QWidget(m_rows);
        box->setObjectName(QStringLiteral("terminal-attachment-failures"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        for (const QString& line : m_store.failedSelections())
            column->addWidget(terminalChipLabel(box, line, QStringLiteral("terminal-attachment-failed-selection")));
        auto* remove = new QPushButton(QStringLiteral("Remove failed attachment(s)"), box);
        remove->setObjectName(QStringLiteral("remove-failed-attachments"));
        remove->setAccessibleName(remove->text());
        remove->setEnabled(!busy);
        connect(remove, &QPushButton::clicked, this, [this] { m_store.removeFailedSelections(); });
        column->addWidget(remove);
        rows->addWidget(box);
    }
    for (const auto& upload : m_store.uploads()) {
        auto* chip = new QWidget(m_rows);
        chip->setObjectName(QStringLiteral("terminal-attachment-upload"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(4, 2, 4, 2);
        // An upload that has not failed reads as uploading, whatever its state; a failed one adds
        // its message, as in "plan.txt (failed: timeout)".
        const QString state = upload->isFailed() ? QStringLiteral(" (failed: ") + upload->state().message + QLatin1Char(')')
                                                 : QStringLiteral(" (uploading…)");
        row->addWidget(new QLabel(upload->displayName() + state, chip));
        // The click handlers run after this loop has ended, so they capture a copy of the id, not
        // the loop's reference to the upload.
        const QString id = upload->id();
        if (upload->isFailed()) {
            auto* retry = terminalChipButton(chip, QStringLiteral("Retry"), QStringLiteral("retry-upload"),
                                             QStringLiteral("Retry ") + upload->displayName());
            connect(retry, &QToolButton::clicked, this, [this, id] { m_store.retryUpload(id); });
            row->addWidget(retry);
        }
        auto* remove = terminalChipButton(chip, QStringLiteral("✕"), QStringLiteral("remove-upload"),
                                          QStringLiteral("Remove ") + upload->displayName());
        remove->setEnabled(!busy);
        connect(remove, &QToolButton::clicked, this, [this, id] { m_store.removeUpload(id); });
        row->addWidget(remove);
        rows->addWidget(chip);
    }
    for (const SessionAttachment& attachment : m_store.attachments()) {
        auto* chip = new QWidget(m_rows);
        chip->setObjectName(QStringLiteral("terminal-attachment-staged"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(4, 2, 4, 2);
        row->addWidget(new QLabel(attachment.name, chip));
        const QString id = attachment.attachmentId;
        auto* remove = terminalChipButton(chip, QStringLiteral("✕"), QStringLiteral("remove-staged"),
                                          QStringLiteral("Remove ") + attachment.name);
        remove->setEnabled(!busy);
        // A staged file goes by its attachment id through `removeReference`, while an upload goes
        // by its own id through `removeUpload`.
        connect(remove, &QToolButton::clicked, this, [this, id] { m_store.removeReference(id); });
        row->addWidget(remove);
        rows->addWidget(chip);
    }
    rows->addStretch(1);
    // Chips made after the row was shown are shown explicitly.
    for (QWidget* chip : m_rows->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!chip->objectName().isEmpty()) chip->show();
    // The stretch counts as one layout item: with no chips the count is 1 and the row is hidden,
    // with one chip it is 2 and the row shows.
    m_rows->setVisible(rows->count() > 1);
    m_error->setText(m_store.error().value_or(QString()));
    m_error->setVisible(m_store.error().has_value());
    m_notice->setText(m_store.notice().value_or(QString()));
    m_notice->setVisible(m_store.notice().has_value());
}

} // namespace tolvane
