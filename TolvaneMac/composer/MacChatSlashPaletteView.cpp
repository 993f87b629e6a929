/*
 * Shows the commands matching a typed slash word in a rounded panel, with a note in place of the
 * list when there is nothing to list. `setContent` is the single entry for data: it picks the
 * state, rebuilds the rows only if they differ from those last built, and writes the footer from
 * the catalog's provenance. Clicks leave as signals, `picked` with the command and `dismissed` for
 * the close button; the panel neither hides itself nor edits the draft. Row building and height
 * measuring depend on each other, since a row's fixed height is what the list's height is summed
 * from.
 */
#include "TolvaneMac/composer/MacChatSlashPaletteView.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Shared by the note and the footer. Plain text format matters because both show outside text,
// such as the query or a failure reason, which must not be read as markup.
QLabel* slashPaletteNote(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(12, 2, 12, 2);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    label->setFont(small);
    return label;
}

// Builds a button whose visible content is labels in a layout; the button itself has no text, so
// its name for accessibility is set by hand.
QWidget* slashPaletteRow(const CLICommand& command, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("slash-row-") + command.name);
    button->setAccessibleName(command.name);
    // Holds the full description, while the visible label may be cut short.
    button->setAccessibleDescription(command.description.value_or(QString()));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"
                                         "QPushButton:hover { background: rgba(128,128,128,0.12); }"));
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(12, 5, 12, 5);
    column->setSpacing(1);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    auto* name = new QLabel(command.name, button);
    name->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    name->setFont(mono);
    line->addWidget(name);
    if (const std::optional<QString> badge = command.badge()) {
        auto* tag = new QLabel(*badge, button);
        tag->setStyleSheet(QStringLiteral("QLabel { background: rgba(245,197,66,0.22); border-radius: 7px; padding: 1px 5px; font-size: 9pt; font-weight: 600; }"));
        line->addWidget(tag);
    }
    line->addStretch(1);
    if (command.interactive) {
        auto* where = new QLabel(QStringLiteral("in Terminal"), button);
        where->setStyleSheet(QStringLiteral("QLabel { color: palette(mid); font-size: 9pt; }"));
        line->addWidget(where);
    }
    column->addLayout(line);
    if (command.description && !command.description->isEmpty()) {
        auto* description = new QLabel(button);
        description->setTextFormat(Qt::PlainText);
        // Cut with an ellipsis at 520 pixels, measured in the button's font, so a long description
        // stays on one line and can't widen the row without limit.
        description->setText(button->fontMetrics().elidedText(*command.description, Qt::ElideRight, 520));
        description->setStyleSheet(QStringLiteral("QLabel { color: palette(mid); font-size: 9pt; }"));
        column->addWidget(description);
    }
    // Lets clicks and hovering pass through the labels to the button. It must follow the creation
    // of all labels, since it reaches those that exist at this point.
    for (QLabel* label : button->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A button sizes itself by its text; this one is as tall as its rows of labels.
    button->setFixedHeight(column->sizeHint().height());
    return button;
}

} // namespace

// Builds the fixed frame once, top to bottom: header with close button, note, scrolling rows,
// footer. Texts and visibility are left to `setContent`.
MacChatSlashPaletteView::MacChatSlashPaletteView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("chat-slash-palette"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(4);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(12, 0, 6, 0);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("chat-slash-palette-header"));
    QFont bold = m_header->font();
    bold.setWeight(QFont::DemiBold);
    bold.setPointSizeF(bold.pointSizeF() * 0.9);
    m_header->setFont(bold);
    header->addWidget(m_header, 1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("composer-close-slash-palette"));
    m_close->setAccessibleName(QStringLiteral("Close command list"));
    m_close->setToolTip(QStringLiteral("Close (Esc)"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(24, 24);
    // Signal joined to signal: the owner decides what closing means.
    connect(m_close, &QToolButton::clicked, this, &MacChatSlashPaletteView::dismissed);
    header->addWidget(m_close);
    layout->addLayout(header);

    m_note = slashPaletteNote(this, QStringLiteral("chat-slash-palette-note"));
    layout->addWidget(m_note);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("chat-slash-palette-rows"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The host follows the viewport's width, so rows fill the list and need no horizontal
    // scrolling.
    m_scroll->setWidgetResizable(true);
    m_scroll->setMaximumHeight(220);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsHost = new QWidget(m_scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch stays last, as rows are inserted by index before it; it takes up spare height
    // so that rows gather at the top.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsHost);
    m_scroll->viewport()->setAutoFillBackground(false);
    // `QScrollArea::setWidget` turns background filling on for its widget, so this has to come
    // after that call for the painted panel to show through.
    m_rowsHost->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    m_footer = slashPaletteNote(this, QStringLiteral("chat-slash-palette-footer"));
    layout->addWidget(m_footer);
}

// Words the origin of the list. A name listed twice counts once: three entries with two sharing a
// name give "2 commands", and a single one drops the "s".
QString MacChatSlashPaletteView::footer(const QString& cliName, const CommandCatalog::Result& catalog)
{
    const qsizetype n = CLICommand::uniqueByName(catalog.commands).size();
    const QString count = QString::number(n) + QStringLiteral(" command") + (n == 1 ? QString() : QStringLiteral("s"));
    if (const auto* live = std::get_if<CommandCatalog::Live>(&catalog.provenance)) {
        // Checked before `borrowedFrom`, so a curated list is described as curated even when both
        // are set.
        if (live->curated) return count + QStringLiteral(" · curated list, may be incomplete");
        if (live->borrowedFrom)
            return count + QStringLiteral(" · read from ") + cliName + QStringLiteral(" on ") + *live->borrowedFrom +
                   QStringLiteral(" (this machine has no scanner yet)");
        return count + QStringLiteral(" · read from ") + cliName;
    }
    if (const auto* cached = std::get_if<CommandCatalog::Cached>(&catalog.provenance)) {
        QString text = QStringLiteral("Offline — ") + count + QStringLiteral(" from the last list read from ") + cliName;
        // Keeps the first ten characters, which in an ISO timestamp are the date without the time;
        // without a scan time the brackets are left out.
        if (cached->scannedAt) text += QStringLiteral(" (") + cached->scannedAt->left(10) + QStringLiteral(")");
        return text + QStringLiteral(".");
    }
    // `std::get` throws if the variant holds something else, so a new kind of provenance needs its
    // own branch above this line.
    const auto& fallback = std::get<CommandCatalog::Fallback>(catalog.provenance);
    return QStringLiteral("Couldn’t reach the server (") + fallback.reason + QStringLiteral(") — showing the app’s built-in list.");
}

// The built-in list alone is a warning; a cached list, though read offline, keeps the quiet
// colour.
bool MacChatSlashPaletteView::footerIsWarning(const CommandCatalog::Result& catalog)
{
    return std::holds_alternative<CommandCatalog::Fallback>(catalog.provenance);
}

// Returns the rows in display order, skipping the stretch, whose layout item has no widget. The
// list is a copy, so a caller can delete rows while walking it even though each deletion changes
// the layout.
QList<QWidget*> MacChatSlashPaletteView::rowWidgets() const
{
    QList<QWidget*> rows;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (QWidget* w = m_rowsLayout->itemAt(i)->widget()) rows.append(w);
    return rows;
}

// Three states follow from the arguments: no catalog means still reading, a catalog without rows
// means no match, and otherwise the list is shown. Note and list are never visible together.
void MacChatSlashPaletteView::setContent(const QString& cliName, const QList<CLICommand>& rows, const QString& query,
                                         const std::optional<CommandCatalog::Result>& catalog)
{
    m_header->setText(cliName + QStringLiteral(" commands"));
    const bool showRows = catalog && !rows.isEmpty();
    if (!catalog) m_note->setText(QStringLiteral("Reading ") + cliName + QStringLiteral("’s commands…"));
    else if (rows.isEmpty())
        m_note->setText(QStringLiteral("No command matches “/") + query + QStringLiteral("” — Send delivers it as typed."));
    m_note->setVisible(!showRows);
    m_scroll->setVisible(showRows);
    // Rows are kept while hidden, so a query that matches nothing and then returns to the same
    // matches shows the old widgets again without a rebuild.
    if (showRows && (!m_hasRows || rows != m_shownRows)) {
        for (QWidget* old : rowWidgets()) delete old;
        int index = 0;
        for (const CLICommand& command : rows) {
            QWidget* row = slashPaletteRow(command, m_rowsHost);
            // The command is captured by value because the caller's list may be gone when the
            // click comes. The cast holds because `slashPaletteRow` creates a `QPushButton`.
            connect(static_cast<QPushButton*>(row), &QPushButton::clicked, this, [this, command] { Q_EMIT picked(command); });
            m_rowsLayout->insertWidget(index++, row);
            // A child added to a parent that is already visible stays hidden until it is shown.
            row->show();
        }
        m_shownRows = rows;
        m_hasRows = true;
        int total = 0;
        // Takes the fixed height where a row has one and the size hint otherwise. The rows' layout
        // has no margins or spacing, so the plain sum is the height of the content.
        for (QWidget* row : rowWidgets()) total += row->height() > 0 && row->minimumHeight() == row->maximumHeight() ? row->minimumHeight() : row->sizeHint().height();
        // Three rows of 40 give 122; ten would give 402 and are held at 220, where the list
        // scrolls.
        m_scroll->setFixedHeight(std::min(220, total + 2));
    }
    // Without a catalog the old footer text stays in the label, but the label is hidden below.
    if (catalog) {
        m_footer->setText(footer(cliName, *catalog));
        m_footer->setStyleSheet(footerIsWarning(*catalog) ? QStringLiteral("QLabel { color: #d93a2b; padding: 2px 12px; }")
                                                          : QStringLiteral("QLabel { color: palette(mid); padding: 2px 12px; }"));
    }
    m_footer->setVisible(catalog.has_value());
}

// Draws the panel in place of the frame's own painting.
void MacChatSlashPaletteView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixels centre the one-pixel outline on whole pixels, and the further 10 at each
    // side match the layout's side margins: at a width of 400 the box runs from 10.5 to 389.5.
    const QRectF box = QRectF(rect()).adjusted(10.5, 0.5, -10.5, -0.5);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.10f);
    p.setPen(QPen(outline, 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(box, 14, 14);
}

} // namespace tolvane
