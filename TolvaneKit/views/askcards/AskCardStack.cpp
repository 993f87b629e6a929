/*
 * Keeps one conversation's question cards on screen and up to date. A poll refreshes the store,
 * the store's changed signal runs render(), and render() matches the views to the tray's layout,
 * then sizes the scroll area and sets a timer for the tray's next change. What a card view reports
 * goes back into the store, so the widgets are not the record of a card's state. Three flags, for
 * a touched card, an opened bar and an opened list, carry the user's choices from one render to
 * the next.
 */
#include "TolvaneKit/views/askcards/AskCardStack.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/askcards/AskCardStore.h"
#include "TolvaneKit/stores/header/SceneKeyedPoll.h"
#include "TolvaneKit/stores/interaction/TabSceneActivity.h"
#include "TolvaneKit/views/askcards/AskCardView.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

AskCardStack::AskCardStack(APIClient client, SessionConversationTarget target, Services services, QWidget* parent)
    : QWidget(parent)
    , m_api(client)
    , m_client(AskCardClient::live(client))
    , m_target(std::move(target))
    , m_services(services)
{
    setObjectName(QStringLiteral("ask-card-stack-view"));
    setAccessibleName(QStringLiteral("Questions for you"));
    // The fallback must be set before the store is made, because the store, the poll loop and the
    // tray timer all use this clock.
    if (!m_services.clock) m_services.clock = Clock::system();
    m_store = new AskCardStore(m_services.clock, m_services.records, this);
    m_activity = new TabSceneActivity(m_services.scene, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_compact = new QPushButton(this);
    m_compact->setObjectName(QStringLiteral("ask-card-compact-bar"));
    m_compact->setFixedHeight(44);
    m_compact->setFlat(true);
    m_compact->setFont(DesignFont::system(14, QFont::DemiBold));
    m_compact->hide();
    outer->addWidget(m_compact);

    m_area = new QWidget();
    m_area->setObjectName(QStringLiteral("ask-card-area"));
    m_area->setAccessibleName(QStringLiteral("Questions for you"));
    m_cardsLayout = new QVBoxLayout(m_area);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(10);
    m_more = new QPushButton(m_area);
    m_more->setObjectName(QStringLiteral("ask-card-more-bar"));
    m_more->setFlat(true);
    m_more->setFixedHeight(36);
    m_more->setFont(DesignFont::system(12, QFont::DemiBold));
    m_more->hide();
    m_cardsLayout->addWidget(m_more);
    m_error = new QLabel(m_area);
    m_error->setObjectName(QStringLiteral("ask-card-load-error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(DesignFont::system(11));
    QPalette danger = m_error->palette();
    danger.setColor(QPalette::WindowText, RedesignPalette::danger.resolve(this));
    m_error->setPalette(danger);
    m_error->hide();
    m_cardsLayout->addWidget(m_error);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ask-card-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_area);
    m_area->setAutoFillBackground(false);
    m_scroll->hide();
    outer->addWidget(m_scroll);

    connect(m_compact, &QPushButton::clicked, this, [this] {
        m_barExpanded = true;
        m_touchedCard = true;
        render();
    });
    connect(m_more, &QPushButton::clicked, this, [this] {
        m_listExpanded = !m_listExpanded;
        render();
    });
    connect(m_store, &AskCardStore::changed, this, &AskCardStack::render);

    QPointer<AskCardStack> self(this);
    m_poll = new SceneKeyedPoll(
        m_target, m_activity, QStringLiteral("ask card poll"),
        [self](SessionConversationTarget polled, CancellationToken token) -> QCoro::Task<void> {
            if (!self) co_return;
            QCoro::Task<void> loop = self->pollLoop(std::move(polled), token);
            co_await std::move(loop);
        },
        // An inactive window or tab keeps the cards; the next run polls at once.
        [] {}, this);
    m_poll->start();
    // Draws once without waiting for a store change; with nothing to show this hides the whole
    // widget.
    render();
}

AskCardStack::~AskCardStack()
{
    m_poll->stop();
    if (m_trayTimer) m_trayTimer->cancel();
}

void AskCardStack::setTarget(SessionConversationTarget target)
{
    if (target == m_target) return;
    m_target = std::move(target);
    m_poll->setTarget(m_target);
}

void AskCardStack::setTabActive(bool active)
{
    m_activity->setTabActive(active);
}

void AskCardStack::setMaxHeight(std::optional<double> height)
{
    m_maxHeight = height;
    placeScroll();
}

QString AskCardStack::pollKey() const
{
    return m_poll->key();
}

// Walks the layout rather than the hash, which has no order, so the list runs from top to bottom;
// the more bar and the error label fail the cast and drop out.
QList<AskCardView*> AskCardStack::cardViews() const
{
    QList<AskCardView*> views;
    for (int i = 0; i < m_cardsLayout->count(); ++i)
        if (auto* view = qobject_cast<AskCardView*>(m_cardsLayout->itemAt(i)->widget())) views.append(view);
    return views;
}

QCoro::Task<void> AskCardStack::pollLoop(SessionConversationTarget target, CancellationToken token)
{
    const QString key = target.workspaceKey();
    // A run for the same key, as after the tab was in the background, keeps the cards; only
    // another key empties the store, and it does so before the first refresh.
    if (m_resetTracker.activeKey != key) {
        m_resetTracker.activeKey = key;
        m_store->reset();
    }
    // From here on the loop uses only locals and a guarded store pointer, so nothing is read from
    // this widget after a suspension.
    QPointer<AskCardStore> store(m_store);
    Clock* clock = m_services.clock;
    const AskCardClient client = m_client;
    while (!token.isCancelled() && store) {
        auto refreshing = store->refresh(client, target, token);
        co_await std::move(refreshing);
        if (token.isCancelled()) co_return;
        // The pause starts when a refresh has ended: if one takes 400 ms, the next begins about
        // 3400 ms after it did.
        auto sleeping = clock->sleepFor(pollMs, token);
        co_await std::move(sleeping);
    }
}

void AskCardStack::render()
{
    const AskCardTray::Layout layout =
        m_store->tray().layout(m_store->now(), false, m_touchedCard, m_barExpanded, m_listExpanded);
    if (layout.compactTitle) {
        const QString text = QStringLiteral("Tolvane asks: ") + *layout.compactTitle;
        m_compact->setText(text);
        m_compact->setAccessibleName(text + QStringLiteral(". Tap to open."));
    }
    m_compact->setVisible(layout.compactTitle.has_value());

    // The shown cards keep their views by card id; others go.
    QSet<QString> wanted;
    for (const AskCard& card : layout.shown) wanted.insert(card.cardId);
    // A view holds what the user has typed, so it is kept as long as its card id is shown. When
    // the compact bar is up, all views go.
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (wanted.contains(it.key()) && !layout.compactTitle) {
            ++it;
            continue;
        }
        AskCardView* gone = it.value();
        it = m_views.erase(it);
        // Hidden and taken out at once, but deleted later: a signal from this very view can lead
        // to this render while its handler is still running.
        gone->hide();
        m_cardsLayout->removeWidget(gone);
        gone->deleteLater();
    }
    if (!layout.compactTitle) {
        int index = 0;
        for (const AskCard& card : layout.shown) {
            const bool removable = card.effectiveState(m_store->now()) != AskCardState::waiting;
            AskCardView* view = m_views.value(card.cardId);
            if (!view) {
                view = new AskCardView(card, m_client, m_store->now(), removable, m_services.clipboard, m_area);
                m_views.insert(card.cardId, view);
                const QString cardId = card.cardId;
                connect(view, &AskCardView::updated, this, [this](const AskCard& updated) { m_store->apply(updated); });
                connect(view, &AskCardView::removeRequested, this, [this, cardId] { m_store->remove(cardId); });
                connect(view, &AskCardView::touched, this, [this] { m_touchedCard = true; });
                connect(view, &AskCardView::refreshRequested, this, [this] {
                    QPointer<AskCardStore> store(m_store);
                    OwnedTask::start(m_store, QStringLiteral("ask card reload"),
                                     [store, client = m_client, target = m_target](CancellationToken token) -> QCoro::Task<void> {
                                         if (!store) co_return;
                                         auto refreshing = store->refresh(client, target, token);
                                         co_await std::move(refreshing);
                                     });
                });
            } else {
                view->setCard(card, m_store->now(), removable);
            }
            // Cards fill the slots from 0 up, which keeps the more bar and the error below them.
            // Only a misplaced view moves: with B already at slot 0 and A, B to show, A is
            // inserted at 0 and B, now at 1, stays.
            if (m_cardsLayout->indexOf(view) != index) {
                m_cardsLayout->removeWidget(view);
                m_cardsLayout->insertWidget(index, view);
            }
            view->show();
            ++index;
        }
    }
    // With no cards left over and no fewer bar the old text stays, but the bar is then hidden
    // below.
    if (layout.moreCount == 1) m_more->setText(QStringLiteral("1 more card"));
    else if (layout.moreCount > 1) m_more->setText(QString::number(layout.moreCount) + QStringLiteral(" more cards"));
    else if (layout.showsFewerBar) m_more->setText(QStringLiteral("Show fewer"));
    m_more->setAccessibleName(m_more->text());
    m_more->setVisible(!layout.compactTitle && (layout.moreCount > 0 || layout.showsFewerBar));
    const std::optional<QString>& error = m_store->loadError();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(!layout.compactTitle && error.has_value());
    const bool area = !layout.compactTitle && (!layout.shown.isEmpty() || error.has_value());
    m_scroll->setVisible(area);
    setVisible(area || layout.compactTitle.has_value());
    // This must follow the visibility changes above, which placeScroll() reads.
    placeScroll();
    followTray();
}

void AskCardStack::placeScroll()
{
    // isHidden() tells a scroll area hidden by render() from one that is merely not on screen
    // because its window is not shown yet; the latter is still measured.
    if (!m_scroll->isVisible() && m_scroll->isHidden()) {
        if (m_lastHeight != 0) {
            m_lastHeight = 0;
            Q_EMIT heightChanged(0);
        }
        return;
    }
    // Applies pending layout changes now, so that the heights read next count the cards just added
    // or removed.
    m_area->layout()->activate();
    const int width = std::max(1, m_scroll->viewport()->width());
    const int natural = m_area->hasHeightForWidth() ? m_area->heightForWidth(width) : m_area->sizeHint().height();
    // With a limit of 320.5, a natural height of 500 gives 320 and a scroll bar if needed; 200
    // stays 200 with the bar off.
    const int shown = m_maxHeight ? std::min(natural, int(*m_maxHeight)) : natural;
    m_scroll->setVerticalScrollBarPolicy(m_maxHeight && natural > *m_maxHeight ? Qt::ScrollBarAsNeeded
                                                                                : Qt::ScrollBarAlwaysOff);
    if (m_scroll->height() != shown) m_scroll->setFixedHeight(std::max(0, shown));
    // Reported only when it differs from the last report, since this also runs on every resize.
    if (shown != m_lastHeight) {
        m_lastHeight = shown;
        Q_EMIT heightChanged(shown);
    }
}

void AskCardStack::followTray()
{
    const std::optional<QDateTime> next = m_store->tray().nextChange(m_store->now());
    // Each render comes through here; a timer already set for the same moment is left to run.
    if (next == m_trayWake && m_trayTimer) return;
    if (m_trayTimer) m_trayTimer->cancel();
    m_trayTimer.reset();
    m_trayWake = next;
    if (!next) return;
    QPointer<AskCardStore> store(m_store);
    Clock* clock = m_services.clock;
    const QDateTime due = *next;
    m_trayTimer = OwnedTask::start(this, QStringLiteral("ask card tray timer"),
                                   [store, clock, due](CancellationToken token) -> QCoro::Task<void> {
                                       // Waits until 50 ms past the change, so the tray has moved
                                       // on when asked again. A change 1200 ms ahead gives 1250;
                                       // one 300 ms past gives -250, raised to 50.
                                       const qint64 wait = std::max(trayWakeMs, clock->now().msecsTo(due) + trayWakeMs);
                                       auto sleeping = clock->sleepFor(wait, token);
                                       co_await std::move(sleeping);
                                       // A timer cancelled by a newer moment or by the destructor
                                       // must not tick.
                                       if (token.isCancelled() || !store) co_return;
                                       store->tick();
                                   });
}

void AskCardStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width rewraps labels and answer chips, so the natural height has to be measured again.
    placeScroll();
}

} // namespace tolvane
