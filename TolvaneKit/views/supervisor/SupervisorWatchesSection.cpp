/*
 * Mirrors the store's watches as a column of cards. The constructor builds the fixed widgets once,
 * ties the store's change signal to apply() and calls it; apply() rewrites texts, visibility and
 * cards from the store's present state. Clicks do not alter the widgets themselves: they start a
 * task on the store, and the display follows when apply() runs again. Showing the section starts a
 * poll, and hiding or destroying it cancels that poll through m_poll, which is null while none is
 * wanted.
 */
#include "TolvaneKit/views/supervisor/SupervisorWatchesSection.h"

#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/supervisor/SupervisorWatchStore.h"
#include "TolvaneKit/views/supervisor/SupervisorWatchCard.h"

#include <QtGui/QShowEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SupervisorWatchesSection::SupervisorWatchesSection(SupervisorWatchStore& store, std::optional<SupervisorSession> target,
                                                   Clock& clock, QWidget* parent)
    : QGroupBox(QStringLiteral("Persistent live watches"), parent)
    , m_store(&store)
    , m_target(std::move(target))
    , m_clock(clock)
{
    setObjectName(QStringLiteral("supervisor-watches"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    m_explanation = new QLabel(this);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    // The target is fixed at construction. Without one m_targetButton stays null, which apply()
    // tests before it reads m_target.
    if (m_target) {
        m_targetButton = new QPushButton(this);
        m_targetButton->setObjectName(QStringLiteral("supervisor-watch-target"));
        m_targetButton->setMinimumHeight(44);
        column->addWidget(m_targetButton);
        SupervisorWatchStore* s = &store;
        const SupervisorSession session = *m_target;
        connect(m_targetButton, &QPushButton::clicked, this, [s, session] {
            // The task captures the store and a copy of the session, nothing of the section, so it
            // can go on after the section is destroyed.
            OwnedTask::start(s, QStringLiteral("watch a session"), [s, session](CancellationToken token) -> QCoro::Task<void> {
                auto change = s->setEnabled(true, session, token);
                co_await std::move(change);
            });
        });
    } else {
        auto* hint = new QLabel(QStringLiteral("Choose a target session to add a watch."), this);
        hint->setObjectName(QStringLiteral("supervisor-watch-no-target"));
        column->addWidget(hint);
    }
    m_error = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), SystemColors::red, QString(), this);
    m_error->setObjectName(QStringLiteral("supervisor-watch-error"));
    column->addWidget(m_error);
    m_loading = new QLabel(QStringLiteral("Loading watches\u2026"), this);
    column->addWidget(m_loading);
    m_empty = new QLabel(QStringLiteral("No persistent watches yet."), this);
    m_empty->setObjectName(QStringLiteral("supervisor-watch-empty"));
    column->addWidget(m_empty);
    m_cards = new QVBoxLayout();
    m_cards->setSpacing(8);
    column->addLayout(m_cards);
    connect(&store, &SupervisorWatchStore::changed, this, &SupervisorWatchesSection::apply);
    // The first fill, without which the labels would stay blank until the store next changes. It
    // needs m_cards, so it comes last.
    apply();
}

// The poll task belongs to the store and would outlive the section if it were not cancelled here.
SupervisorWatchesSection::~SupervisorWatchesSection()
{
    stopPolling();
}

// Reads the cards back from the layout, in display order, so there is no second list to keep in
// step.
QList<SupervisorWatchCard*> SupervisorWatchesSection::cards() const
{
    QList<SupervisorWatchCard*> out;
    for (int i = 0; i < m_cards->count(); ++i)
        if (auto* card = qobject_cast<SupervisorWatchCard*>(m_cards->itemAt(i)->widget())) out.append(card);
    return out;
}

void SupervisorWatchesSection::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    // Spontaneous events come from the window system, as when a minimized window is restored; the
    // poll was not stopped for those. A set m_poll means one is already running.
    if (event->spontaneous() || m_poll || !m_store) return;
    m_poll = std::make_unique<CancellationToken>();
    SupervisorWatchStore* s = m_store.data();
    OwnedTask::start(
        s, QStringLiteral("watch list poll"),
        [s](CancellationToken token) -> QCoro::Task<void> {
            auto polling = s->poll(pollPeriodMs, token);
            co_await std::move(polling);
        },
        *m_poll);
}

void SupervisorWatchesSection::hideEvent(QHideEvent* event)
{
    QGroupBox::hideEvent(event);
    if (!event->spontaneous()) stopPolling();
}

// May be called repeatedly, as when a hide is followed by destruction. Clearing m_poll is what
// lets the next showEvent() start a new poll.
void SupervisorWatchesSection::stopPolling()
{
    if (!m_poll) return;
    m_poll->cancel();
    m_poll.reset();
}

void SupervisorWatchesSection::apply()
{
    SupervisorWatchStore* s = m_store.data();
    if (!s) return;
    m_explanation->setText(QStringLiteral("Read-only checks every ") + QString::number(s->intervalSeconds())
                           + QStringLiteral(" seconds. Watches continue with Tolvane closed until you turn them off. No messages or notifications are sent."));
    if (m_targetButton) {
        const bool watched = s->isWatched(*m_target);
        const QString text = watched ? QStringLiteral("Selected session is watched") : QStringLiteral("Watch selected session persistently");
        m_targetButton->setText(text);
        m_targetButton->setAccessibleName(text);
        // Clickable only for an unwatched session, once the list has loaded and while the store is
        // not updating.
        m_targetButton->setEnabled(!watched && !s->isUpdating() && s->hasLoaded());
    }
    m_error->setText(s->error().value_or(QString()));
    m_error->setVisible(s->error().has_value());
    // An error before the first load replaces the loading line. After a load, the error and the
    // empty line can show together.
    m_loading->setVisible(!s->hasLoaded() && !s->error());
    m_empty->setVisible(s->hasLoaded() && s->watches().isEmpty());

    // Cards keyed by session keep their confirmation state across updates.
    QHash<QString, SupervisorWatchCard*> existing;
    for (SupervisorWatchCard* card : cards()) {
        const SupervisorSession& key = card->watch().session;
        existing.insert(key.machine.rawValue + QLatin1Char('|') + key.cli.rawValue + QLatin1Char('|') + key.id, card);
    }
    int index = 0;
    for (const SupervisorWatch& watch : s->watches()) {
        // Must be built exactly like the key above, or no card would be found again and an open
        // confirmation would be lost. Machine "a", tool "b" and id "7" give "a|b|7", so equal ids
        // on two machines stay apart.
        const QString key = watch.session.machine.rawValue + QLatin1Char('|') + watch.session.cli.rawValue + QLatin1Char('|') + watch.session.id;
        SupervisorWatchCard* card = existing.take(key);
        if (card) {
            card->setInputs(watch, s->intervalSeconds(), s->isUpdating());
            // Takes the card out of the layout without deleting it, so that it can go back in at
            // its new place.
            m_cards->removeWidget(card);
        } else {
            card = new SupervisorWatchCard(watch, s->intervalSeconds(), s->isUpdating(), m_clock, this);
            const SupervisorSession session = watch.session;
            connect(card, &SupervisorWatchCard::toggleRequested, this, [s, card, session] {
                // Read from the card at click time: a reused card gets newer watches through
                // setInputs(), while this connection is made only once.
                const bool enable = !card->watch().enabled;
                OwnedTask::start(s, QStringLiteral("turn a watch on or off"), [s, session, enable](CancellationToken token) -> QCoro::Task<void> {
                    auto change = s->setEnabled(enable, session, token);
                    co_await std::move(change);
                });
            });
            connect(card, &SupervisorWatchCard::removeRequested, this, [s, session] {
                OwnedTask::start(s, QStringLiteral("remove a watch"), [s, session](CancellationToken token) -> QCoro::Task<void> {
                    auto change = s->remove(session, token);
                    co_await std::move(change);
                });
            });
        }
        // With cards A, B, C and watches C, A, the layout becomes C, A, B; B was never taken from
        // `existing` and is removed below.
        m_cards->insertWidget(index++, card);
    }
    for (SupervisorWatchCard* gone : std::as_const(existing)) gone->deleteLater();
    // deleteLater() waits for the event loop; hiding takes the card out of sight at once.
    for (SupervisorWatchCard* gone : std::as_const(existing)) gone->hide();
}

} // namespace tolvane
