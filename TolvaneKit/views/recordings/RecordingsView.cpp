/*
 * Shows what a recordings store holds and passes the user's presses back to it. The constructor
 * builds the fixed widgets once and connects the store's signals; after that listChanged leads to
 * rebuildRows(), changed leads to updateView(), and the output signals write straight into the
 * editor. Buttons call only the store, so the view changes when the store reports back and keeps
 * no playback state of its own. The one thing it remembers is a key for each row on display, which
 * lets it leave unchanged rows alone.
 */
#include "TolvaneKit/views/recordings/RecordingsView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/views/settings/workspace/WorkspaceTabParts.h"
#include "TolvaneKit/stores/recordings/RecordingsStore.h"

#include <QtCore/QLocale>
#include <QtGui/QTextCursor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

QString RecordingsView::counterText(qsizetype events, int played)
{
    return QString::number(events) + QStringLiteral(" events \u00b7 ") + QString::number(played) + QStringLiteral(" played");
}

QString RecordingsView::detailText(qint64 size, const QString& modified)
{
    // No decimals and steps of 1000: 12,345 bytes come out as 12 kilobytes. The number follows the
    // default locale, while the time is passed on unformatted.
    return QLocale().formattedDataSize(size, 0, QLocale::DataSizeSIFormat) + QStringLiteral(" \u00b7 ") + modified;
}

RecordingsView::RecordingsView(RecordingsStore* store, QWidget* parent)
    : QScrollArea(parent)
    , m_store(store)
{
    // Only a store without a parent is adopted and so deleted with the view; one that already has
    // an owner stays with it and must outlive the view, which keeps a plain pointer.
    if (!m_store->parent()) m_store->setParent(this);
    setObjectName(QStringLiteral("settings-recordings"));
    setAccessibleName(QStringLiteral("Recordings"));
    setWindowTitle(QStringLiteral("Recordings"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("recordings-page"));
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(WorkspaceTabParts::plainLine(QStringLiteral("Replay saved terminal sessions without leaving Settings."), DesignFont::footnote(),
                                     SystemColors::secondary, QStringLiteral("recordings-description"), page));
    m_refresh = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Refresh"), page);
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    m_refresh->setObjectName(QStringLiteral("recordings-refresh"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_store->load(); });
    column->addWidget(m_refresh, 0, Qt::AlignLeft);

    m_loading = WorkspaceTabParts::loadingLine(QStringLiteral("Loading recordings…"), QStringLiteral("recordings-loading"), page);
    column->addWidget(m_loading);
    m_error = WorkspaceTabParts::plainLine(QString(), DesignFont::footnote(), SystemColors::red, QStringLiteral("recordings-error"), page);
    column->addWidget(m_error);
    m_empty = WorkspaceTabParts::plainLine(QStringLiteral("No saved recordings yet."), DesignFont::footnote(), SystemColors::secondary,
                             QStringLiteral("recordings-empty"), page);
    column->addWidget(m_empty);
    m_rows = new QWidget(page);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rows);

    m_player = new QWidget(page);
    m_player->setObjectName(QStringLiteral("recording-player"));
    auto* player = new QVBoxLayout(m_player);
    player->setContentsMargins(0, 8, 0, 0);
    player->setSpacing(8);
    m_playerTitle = WorkspaceTabParts::plainLine(QString(), DesignFont::headline(), SystemColors::primary, QStringLiteral("recording-player-title"), m_player);
    player->addWidget(m_playerTitle);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    m_play = new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Play"), m_player);
    m_play->setObjectName(QStringLiteral("recording-play"));
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_store->togglePlayback(); });
    controls->addWidget(m_play);
    m_restart = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Restart"), m_player);
    m_restart->setObjectName(QStringLiteral("recording-restart"));
    m_restart->setAccessibleName(QStringLiteral("Restart"));
    connect(m_restart, &QAbstractButton::clicked, this, [this] { m_store->restartPlayback(); });
    controls->addWidget(m_restart);
    m_counter = WorkspaceTabParts::plainLine(QString(), DesignFont::system(10), SystemColors::secondary, QStringLiteral("recording-counter"), m_player);
    // Keeps the counter on one line beside the buttons instead of letting it wrap as its numbers
    // grow.
    m_counter->setWordWrap(false);
    controls->addWidget(m_counter);
    controls->addStretch(1);
    player->addLayout(controls);
    m_output = new QPlainTextEdit(m_player);
    m_output->setObjectName(QStringLiteral("recording-output"));
    m_output->setAccessibleName(QStringLiteral("Recording output"));
    m_output->setReadOnly(true);
    // Must follow setReadOnly(), which sets interaction flags of its own and would replace these.
    // Keyboard selection is added so that the output can be selected and copied without a mouse.
    m_output->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_output->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Without this, every appended event would also be recorded in the document's undo history,
    // which a read-only view has no use for.
    m_output->setUndoRedoEnabled(false);
    m_output->setFont(DesignFont::monospaced(10));
    m_output->setPlaceholderText(QStringLiteral("Press Play to start this recording."));
    m_output->setMinimumHeight(180);
    m_output->setMaximumHeight(420);
    m_output->setFrameShape(QFrame::NoFrame);
    m_output->document()->setDocumentMargin(12);
    player->addWidget(m_output);
    column->addWidget(m_player);
    column->addStretch(1);
    setWidget(page);

    // A palette holds resolved colours, so they have to be worked out again for each appearance.
    // The editor's base takes the page's own sheet colour, which makes the output blend into the
    // page.
    Appearance::follow(page, [this, page] {
        QPalette p = page->palette();
        p.setColor(QPalette::Window, RedesignPalette::sheet.resolve(page));
        page->setPalette(p);
        QPalette out = m_output->palette();
        out.setColor(QPalette::Base, RedesignPalette::sheet.resolve(page));
        out.setColor(QPalette::Text, SystemColors::primary.resolve(page));
        m_output->setPalette(out);
    });
    // The two signals are kept apart so that changes such as playback progress refresh only texts
    // and visibility and do not touch the rows.
    connect(m_store, &RecordingsStore::listChanged, this, [this] { rebuildRows(); });
    connect(m_store, &RecordingsStore::changed, this, [this] { updateView(); });
    connect(m_store, &RecordingsStore::outputCleared, m_output, &QPlainTextEdit::clear);
    // One event at a time at the end, as plain text; the view is not scrolled.
    connect(m_store, &RecordingsStore::appended, m_output, [this](const QString& text) {
        // A cursor of its own inserts the text, so the editor's cursor is not used and a passage
        // the user has selected is not replaced.
        QTextCursor end(m_output->document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
    });
    // The signals report only later changes, so a store that already holds recordings or an open
    // file needs this first fill. Both calls use widgets created above and have to stay at the
    // end.
    rebuildRows();
    updateView();
}

QSize RecordingsView::sizeHint() const
{
    // Asks for the full height of the page plus the frame on both sides, in place of the scroll
    // area's own limited hint. While no page is set, the invalid QSize() stands in for it.
    const QSize content = widget() ? widget()->sizeHint() : QSize();
    return {content.width() + 2 * frameWidth(), content.height() + 2 * frameWidth()};
}

void RecordingsView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // Loading starts here and not in the constructor, so a view that is built but never shown asks
    // the store for nothing, and a return to the pane brings the list up to date.
    m_store->load();
}

void RecordingsView::rebuildRows()
{
    // Each key joins all that a row displays: file, size, time and whether it is the open one. The
    // selected mark belongs in it because it decides between "Open" and "Open again". The
    // separators keep neighbouring fields apart; without them size 1 with time "23" would look the
    // same as size 12 with time "3". A field newly shown in a row has to be added here, or its
    // changes will not appear.
    QStringList keys;
    const QString selected = m_store->selectedFile().value_or(QString());
    for (const RecordingsStore::Recording& r : m_store->recordings())
        keys << r.file + QLatin1Char('\n') + QString::number(r.size) + QLatin1Char('\n') + r.modified + QLatin1Char('\n') +
                    (r.file == selected ? QStringLiteral("1") : QStringLiteral("0"));
    // Equal keys leave the widgets in place, which keeps keyboard focus and any selected file
    // name. An empty list on the first call also ends here, with no rows to remove.
    if (keys == m_shownRows) return;
    m_shownRows = keys;
    // takeAt() hands over the layout item but not its widget, which still belongs to m_rows, so
    // the two are deleted separately. The widget's deletion is deferred because a rebuild can
    // start inside the click of one of these Open buttons, and deleting the button at once would
    // destroy it while its signal is still being delivered.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from view now, deleted when the event loop gets to it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<RecordingsStore::Recording>& recordings = m_store->recordings();
    for (qsizetype i = 0; i < recordings.size(); ++i) {
        // A copy, which the click handler below captures in turn: a reference into the store's
        // list could dangle once the list is replaced.
        const RecordingsStore::Recording recording = recordings.at(i);
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("recording-row"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(12);
        auto* text = new QVBoxLayout;
        text->setSpacing(4);
        DesignLabel* name = WorkspaceTabParts::plainLine(recording.file, DesignFont::monospaced(13), SystemColors::primary,
                                           QStringLiteral("recording-file"), row);
        name->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Caps the name at two lines and 2 points of slack: a line spacing of 16 gives 34.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        text->addWidget(name);
        text->addWidget(WorkspaceTabParts::plainLine(detailText(recording.size, recording.modified), DesignFont::system(10), SystemColors::secondary,
                                       QStringLiteral("recording-detail"), row));
        line->addLayout(text, 1);
        line->addSpacing(4);
        auto* open = new TNPillButton(TNPillButton::Kind::secondary,
                                      recording.file == selected ? QStringLiteral("Open again") : QStringLiteral("Open"), row);
        open->setObjectName(QStringLiteral("recording-play-") + recording.file);
        open->setAccessibleName(open->text());
        connect(open, &QAbstractButton::clicked, this, [this, recording] { m_store->open(recording); });
        line->addWidget(open, 0, Qt::AlignVCenter);
        m_rowsLayout->addWidget(row);
        // Dividers go only between rows, so three recordings get two. They sit in the same layout
        // as the rows, and the clearing loop above removes them as well.
        if (i + 1 < recordings.size()) {
            auto* divider = new QFrame(m_rows);
            divider->setObjectName(QStringLiteral("recording-divider"));
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            m_rowsLayout->addWidget(divider);
        }
    }
}

void RecordingsView::updateView()
{
    // The content decides sizeHint(), so the parent's layout is told to ask for it again.
    updateGeometry();
    m_refresh->setEnabled(!m_store->isLoading());
    // The loading line is only for an empty list; during a refresh the existing rows stay in view
    // and the disabled button is the sign of work.
    m_loading->setVisible(m_store->isLoading() && m_store->recordings().isEmpty());
    m_error->setText(m_store->error().value_or(QString()));
    m_error->setVisible(m_store->error().has_value());
    // "No saved recordings yet." needs all three conditions, so it is not claimed while a load is
    // running or after one has failed.
    m_empty->setVisible(m_store->recordings().isEmpty() && !m_store->isLoading() && !m_store->error());
    // The player depends on the open file alone, so it stays up during a refresh or beside an
    // error.
    m_player->setVisible(m_store->selectedFile().has_value());
    m_playerTitle->setText(m_store->selectedFile().value_or(QString()));
    m_play->setText(m_store->isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // The spoken name is set separately from the text and has to follow it, or a screen reader
    // would keep the earlier word.
    m_play->setAccessibleName(m_play->text());
    m_counter->setText(counterText(m_store->events().size(), m_store->eventIndex()));
}

} // namespace tolvane
