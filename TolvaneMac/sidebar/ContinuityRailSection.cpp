/*
 * Shows restore progress, a dismissible notice and the failed sessions, all read from the
 * continuity store. While active, a poll task refreshes the store, and the store's `changed`
 * signal leads to `rebuild`, the one place that turns its state into widgets. `rebuild` compares
 * new lists with those last shown and replaces only what differs. The section is visible only
 * while it is active and has something to show.
 */
#include "TolvaneMac/sidebar/ContinuityRailSection.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/rail/CompactSessionRailRowPainter.h"
#include "TolvaneKit/components/rail/ContinuityBadge.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"
#include "TolvaneKit/views/continuity/ContinuityFailedRow.h"

#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// `store` may be null: the section then has no content and stays hidden. The clock is kept by
// reference and must outlive the section.
ContinuityRailSection::ContinuityRailSection(LiveContinuityStore* store, Clock& clock, QWidget* parent)
    : QWidget(parent), m_store(store), m_clock(clock)
{
    setObjectName(QStringLiteral("rail-restore-section"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(4);
    auto* heading = new QLabel(QStringLiteral("SESSION RESTORE"), this);
    heading->setObjectName(QStringLiteral("rail-restore-heading"));
    QFont bold = heading->font();
    bold.setPixelSize(11);
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    heading->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(heading);
    // Banners and failed rows have layouts of their own, so `rebuild` can empty one without
    // touching the other.
    m_bannerBox = new QVBoxLayout();
    m_bannerBox->setSpacing(2);
    layout->addLayout(m_bannerBox);
    m_notice = new QPushButton(this);
    m_notice->setObjectName(QStringLiteral("rail-restore-notice"));
    m_notice->setAccessibleName(QStringLiteral("Continuity failure, click to dismiss"));
    m_notice->setFlat(true);
    m_notice->setCursor(Qt::PointingHandCursor);
    const QColor danger = ContinuityBadge::toneColor(ContinuityRowPresentation::Tone::error, ColorScheme::light);
    m_notice->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; font-size: 11px; color: %1; }")
                                .arg(danger.name()));
    m_notice->hide();
    layout->addWidget(m_notice);
    // A click only clears the notice in the store; the button itself is updated by `rebuild`.
    connect(m_notice, &QPushButton::clicked, this, [this] {
        if (m_store) m_store->setNotice(std::nullopt);
    });
    m_rowBox = new QVBoxLayout();
    m_rowBox->setSpacing(8);
    layout->addLayout(m_rowBox);
    if (m_store) connect(m_store, &ContinuityStore::changed, this, &ContinuityRailSection::rebuild);
    // Starts hidden; `rebuild` shows it once `setActive(true)` was called and there is content.
    hide();
}

// Cancels the poll while the members it writes to still exist.
ContinuityRailSection::~ContinuityRailSection()
{
    stopPoll();
}

// The flag filters the failed sessions, so the rows are worked out again at once from the status
// the store already holds.
void ContinuityRailSection::setIncludeWorkersAndAutomation(bool include)
{
    if (include == m_include) return;
    m_include = include;
    rebuild();
}

// Starts or stops polling, then rebuilds so that visibility follows immediately: a store that
// already has a status is shown without waiting for the first refresh.
void ContinuityRailSection::setActive(bool active)
{
    if (active == m_active) return;
    m_active = active;
    if (active) startPoll();
    else stopPoll();
    rebuild();
}

bool ContinuityRailSection::hasContent() const
{
    return !m_banners.isEmpty() || !m_failed.isEmpty() || (m_store && m_store->notice());
}

// Reads the rows from the layout, in display order. Rows that `rebuild` has taken out but that
// still await deletion are therefore not returned.
QList<ContinuityFailedRow*> ContinuityRailSection::failedRows() const
{
    QList<ContinuityFailedRow*> rows;
    for (int i = 0; i < m_rowBox->count(); ++i)
        if (auto* row = qobject_cast<ContinuityFailedRow*>(m_rowBox->itemAt(i)->widget())) rows.append(row);
    return rows;
}

// Refreshes the store and then sleeps for the delay it asks for, until the task is cancelled or
// the section or store is gone. The first refresh comes before any wait.
void ContinuityRailSection::startPoll()
{
    // Ends an earlier poll first, so at most one is left uncancelled.
    stopPoll();
    // The task is suspended at each `co_await`, and either object may be destroyed meanwhile, so
    // it holds guarded pointers instead of capturing `this`.
    QPointer<ContinuityRailSection> self(this);
    QPointer<LiveContinuityStore> store = m_store;
    Clock* clock = &m_clock;
    m_poll = OwnedTask::start(this, QStringLiteral("continuity status poll"),
                              [self, store, clock](CancellationToken token) -> QCoro::Task<void> {
                                  while (!token.isCancelled() && store) {
                                      // `m_delay` is empty during a refresh and set only while the
                                      // poll waits for the next one.
                                      if (self) self->m_delay.reset();
                                      co_await store->refresh();
                                      // Everything is checked again after the wait, before `self`
                                      // or `store` is used.
                                      if (token.isCancelled() || !self || !store) co_return;
                                      const double delay = store->pollDelay();
                                      self->m_delay = delay;
                                      // The delay is in seconds and the clock takes milliseconds:
                                      // 2.5 becomes 2500. The token goes along so that the sleep
                                      // belongs to the same cancellation as the loop.
                                      co_await clock->sleepFor(qint64(delay * 1000), token);
                                  }
                              });
}

// Can be called with no poll running, as `startPoll` and the destructor may do.
void ContinuityRailSection::stopPoll()
{
    if (m_poll) m_poll->cancel();
    m_poll.reset();
    m_delay.reset();
}

// Compares before replacing, because polling can report the same state again and again: unchanged
// banners keep their spinners running and unchanged rows keep their widgets.
void ContinuityRailSection::rebuild()
{
    // Without a store or a status both lists stay empty, which clears whatever was shown before.
    QStringList banners;
    QList<ContinuitySessionState> failed;
    if (m_store && m_store->status()) {
        for (const ContinuityMachine& m : m_store->status()->machines)
            if (const std::optional<QString> line = ContinuityRowPresentation::banner(m)) banners.append(*line);
        failed = m_store->status()->failedRows(std::nullopt, m_include);
    }
    if (banners != m_banners) {
        m_banners = banners;
        // Removing a layout item does not delete its widget, so both are deleted. Banners hold
        // only a spinner and a label and can go at once.
        while (QLayoutItem* item = m_bannerBox->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& line : std::as_const(m_banners)) {
            auto* row = new QWidget(this);
            row->setObjectName(QStringLiteral("rail-restore-banner"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            // A paced spinner at the rail's beat (eight steps a second, still
            // while the window is inactive): a busy progress bar animates at
            // the style's full rate.
            auto* spinner = new ActivitySpinner(row, 12, CompactSessionRailRowPainter::spinnerFrameMs);
            spinner->setObjectName(QStringLiteral("rail-restore-spinner"));
            spinner->setAccessibleName(QStringLiteral("Restoring"));
            h->addWidget(spinner, 0, Qt::AlignTop);
            auto* text = new QLabel(line, row);
            // Shows the line literally, so characters that look like markup are not interpreted.
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            QFont callout = text->font();
            callout.setPixelSize(12);
            text->setFont(callout);
            h->addWidget(text, 1);
            m_bannerBox->addWidget(row);
        }
    }
    if (failed != m_failed) {
        m_failed = failed;
        while (QLayoutItem* item = m_rowBox->takeAt(0)) {
            // Deletion is deferred because a row is given the store and may itself have caused
            // this change; it must survive until its own code has returned.
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        for (const ContinuitySessionState& entry : std::as_const(m_failed))
            m_rowBox->addWidget(new ContinuityFailedRow(entry, m_store, this));
    }
    const std::optional<QString> notice = m_store ? m_store->notice() : std::nullopt;
    m_notice->setText(notice.value_or(QString()));
    // The icon is made when the first notice appears and kept from then on; if the symbol is not
    // available, the notice shows text alone.
    if (notice && m_notice->icon().isNull() && SymbolIcon::hasSymbol(QStringLiteral("exclamationmark.triangle.fill")))
        m_notice->setIcon(QIcon(QPixmap::fromImage(
            SymbolIcon::symbolImage(QStringLiteral("exclamationmark.triangle.fill"), 24,
                                    ContinuityBadge::toneColor(ContinuityRowPresentation::Tone::error, ColorScheme::light)))));
    m_notice->setToolTip(notice.value_or(QString()));
    m_notice->setVisible(notice.has_value());
    // Comes last because `hasContent` reads the lists updated above. While inactive, the widgets
    // are still brought up to date but stay hidden.
    setVisible(m_active && hasContent());
}

} // namespace tolvane
