/*
 * Loads the restore history from the continuity store and shows it as a state line above a column
 * of cards. The first show starts `reload`, whose task stores either the items or an error text
 * and then calls `rebuild`. `rebuild` draws everything again from `m_error`, `m_loaded` and
 * `m_items`, so these must be set before it is called. `loadEnded` follows once the widgets match
 * the result.
 */
#include "TolvaneKit/views/continuity/ContinuityHistoryView.h"

#include "TolvaneKit/components/rail/ContinuityBadge.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"

#include <QtCore/QLocale>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Plain text keeps names and messages in the history from being read as markup.
QLabel* historyLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace

// An embedded view has no margins or window title of its own, leaving both to the widget around
// it.
ContinuityHistoryView::ContinuityHistoryView(LiveContinuityStore* store, bool embedded, QWidget* parent)
    : QWidget(parent), m_store(store), m_embedded(embedded)
{
    setObjectName(QStringLiteral("continuity-history"));
    if (!embedded) setWindowTitle(QStringLiteral("Restore history"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(embedded ? 0 : 16, embedded ? 0 : 16, embedded ? 0 : 16, embedded ? 0 : 16);
    layout->setSpacing(10);
    QLabel* heading = historyLabel(QStringLiteral("Restore history"), 14, this);
    heading->setObjectName(QStringLiteral("continuity-history-heading"));
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_state = historyLabel(QString(), 11, this);
    m_state->setObjectName(QStringLiteral("continuity-history-state"));
    m_state->setWordWrap(true);
    layout->addWidget(m_state);
    m_cards = new QVBoxLayout();
    m_cards->setSpacing(10);
    layout->addLayout(m_cards);
    // Takes the spare height, so a few cards stay at the top instead of spreading out.
    layout->addStretch(1);
    // Must come last: it uses the state label and the card layout made above.
    rebuild();
}

void ContinuityHistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show loads. Hiding and showing the view again keeps what it has; fresh data
    // takes another call to `reload`.
    if (m_shownOnce) return;
    m_shownOnce = true;
    reload();
}

QString ContinuityHistoryView::stateText() const
{
    // `isHidden` is true only for a label hidden on purpose, so the text is also reported while
    // the view itself is not on screen.
    return m_state->isHidden() ? QString() : m_state->text();
}

// The task belongs to the view, unlike a failed row's action, which belongs to the store: a load
// has no use once the view is gone.
void ContinuityHistoryView::reload()
{
    if (!m_store) return;
    QPointer<ContinuityHistoryView> self(this);
    QPointer<LiveContinuityStore> store = m_store;
    OwnedTask::start(this, QStringLiteral("restore history load"), [self, store](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        QList<ContinuityHistoryEvent> events;
        // Carries the exception out of the catch block, so that success and failure share the
        // closing steps below.
        std::exception_ptr failure;
        try {
            QCoro::Task<QList<ContinuityHistoryEvent>> loading = store->history(eventLimit);
            events = co_await std::move(loading);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const QString text = ErrorUserText::of(failure);
            // Logged before the check of `self`, so a failure is recorded even if the view has
            // gone in the meantime.
            Log::failure(QStringLiteral("continuity history failed: %1").arg(text));
            if (!self) co_return;
            // The earlier items are left alone: if three events were loaded and a later load
            // fails, the error stands above the three old cards.
            self->m_error = text;
        } else {
            if (!self) co_return;
            QList<ContinuityHistoryItem> items;
            for (const ContinuityHistoryEvent& e : events) items.append(ContinuityHistoryItem::make(e));
            self->m_items = items;
            self->m_error.reset();
        }
        // Set after a failure too, as it means that a load has ended, not that it succeeded.
        self->m_loaded = true;
        self->rebuild();
        Q_EMIT self->loadEnded();
    });
}

// The error is tested first, then loading, then the empty list; the state line is hidden only when
// there are cards and no error.
void ContinuityHistoryView::rebuild()
{
    QPalette red = m_state->palette();
    if (m_error) {
        m_state->setText(QStringLiteral("Couldn't load restore history: ") + *m_error);
        red.setColor(QPalette::WindowText, ContinuityBadge::toneColor(ContinuityRowPresentation::Tone::error, ColorScheme::light));
        m_state->setPalette(red);
        m_state->show();
    } else if (!m_loaded) {
        m_state->setText(QStringLiteral("Loading restore history…"));
        // An empty palette lets the label inherit its colours again, removing the red a previous
        // failure may have left.
        m_state->setPalette(QPalette());
        m_state->show();
    } else if (m_items.isEmpty()) {
        m_state->setText(QStringLiteral("No restores yet. After a machine or CLI restarts, what came back shows here."));
        m_state->setPalette(QPalette());
        m_state->show();
    } else {
        m_state->clear();
        m_state->hide();
    }
    // `takeAt` hands over the layout item but not its widget, so both are deleted. The labels
    // inside a card go with it.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const ContinuityHistoryItem& item = m_items.at(i);
        auto* card = new QFrame(this);
        // Numbered by position from 0 at each rebuild, so a name marks a place in the list and not
        // a certain event.
        card->setObjectName(QStringLiteral("continuity-history-card-%1").arg(i));
        card->setFrameShape(QFrame::StyledPanel);
        card->setAutoFillBackground(true);
        card->setBackgroundRole(QPalette::Window);
        auto* v = new QVBoxLayout(card);
        v->setContentsMargins(12, 12, 12, 12);
        v->setSpacing(7);
        v->addWidget(historyLabel(item.title, 13, card));
        // An event without a time gets no time line. Otherwise it is shown in local time without
        // the year, for example "Mar 5, 2:07 PM" in English.
        if (item.at) {
            const QString when = QLocale::system().toString(item.at->toLocalTime(), QStringLiteral("MMM d, h:mm AP"));
            v->addWidget(historyLabel(when, 10, card));
        }
        for (const ContinuityHistoryItem::Row& r : item.rows) {
            auto* line = new QHBoxLayout();
            line->addWidget(historyLabel(r.name, 13, card));
            line->addSpacing(8);
            // Pushes the outcome to the right edge, away from the name.
            line->addStretch(1);
            QLabel* what = historyLabel(r.text, 11, card);
            what->setWordWrap(true);
            what->setAlignment(Qt::AlignRight | Qt::AlignTop);
            QPalette tone = what->palette();
            // Only the text colour of this label's palette changes, by the row's own tone, so one
            // card can mix tones.
            tone.setColor(QPalette::WindowText, ContinuityBadge::toneColor(r.tone, ColorScheme::light));
            what->setPalette(tone);
            line->addWidget(what);
            v->addLayout(line);
        }
        if (item.notice) {
            QLabel* notice = historyLabel(*item.notice, 10, card);
            notice->setWordWrap(true);
            notice->setForegroundRole(QPalette::PlaceholderText);
            v->addWidget(notice);
        }
        m_cards->addWidget(card);
    }
}

} // namespace tolvane
