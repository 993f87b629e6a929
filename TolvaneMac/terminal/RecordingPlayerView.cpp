/*
 * Builds the recording tab and connects a player to a terminal emulator. Button clicks go to the
 * player; event data comes back through `onFeed` into the emulator, and state changes come back
 * through `changed`, which runs `refresh`. Showing the widget starts the load and hiding it pauses
 * playback. The player is a plain pointer used unchecked, so it must stay alive as long as the
 * view is in use.
 */
#include "TolvaneMac/terminal/RecordingPlayerView.h"

#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneMac/terminal/RecordingPlayer.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Lets `showEvent` start the load without awaiting it. The QPointer covers a player that is
// already gone, and the catch keeps exceptions out of the discarded task.
QCoro::Task<void> loadQuietly(QPointer<RecordingPlayer> player)
{
    try {
        if (player) {
            QCoro::Task<void> load = player->load();
            co_await load;
        }
    } catch (...) {
        // load() keeps its failures in the player.
    }
}

} // namespace

RecordingPlayerView::RecordingPlayerView(RecordingPlayer* player, Clock* clock, QWidget* parent)
    : QWidget(parent), m_player(player)
{
    // Starts at the same 24 by 80 that `Asciicast` defaults to; `refresh` applies the recorded
    // size once the cast is loaded.
    m_emulator = new TerminalEmulator(24, 80, TerminalScrollback::defaultCapacity, this);
    m_view = new TerminalView(m_emulator, clock, this);
    m_view->setColors(TerminalView::defaultBackground, Qt::white);
    m_view->setReadOnly(true);
    // Replies to the recording's queries go nowhere: `output` stays unconnected.

    m_play = new QPushButton(this);
    m_restart = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Restart"), this);
    m_status = new QLabel(this);
    m_status->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: #e5484d; font-size: 11px;"));
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setWordWrap(true);
    // Caps the wrapped error at two lines: a line spacing of 14 gives 30 pixels.
    m_error->setMaximumHeight(m_error->fontMetrics().lineSpacing() * 2 + 2);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(10);
    bar->addWidget(m_play);
    bar->addWidget(m_restart);
    bar->addWidget(m_status);
    bar->addStretch(1);
    bar->addWidget(m_error);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_player->playing())
            m_player->pause();
        else
            m_player->play();
    });
    connect(m_restart, &QPushButton::clicked, this, [this] { m_player->restart(); });
    connect(m_player, &RecordingPlayer::changed, this, &RecordingPlayerView::refresh);

    // The player keeps these callbacks after the view is destroyed, as no connection removes them.
    // The guarded pointers then turn them into no-ops.
    const QPointer<TerminalEmulator> emulator(m_emulator);
    const QPointer<TerminalView> view(m_view);
    // The player has a single `onFeed` slot, so a second view on the same player would take the
    // output away from this one.
    m_player->onFeed = [emulator](const QString& data) {
        if (emulator) emulator->feed(data.toUtf8());
    };
    // Resetting the emulator drops the text a selection referred to, so the selection is cleared
    // with it.
    m_player->onClear = [emulator, view] {
        if (!emulator) return;
        emulator->reset();
        if (view) {
            view->clearSelection();
            view->update();
        }
    };
    setWindowTitle(m_player->recording().shortName());
    // `changed` reports only later changes; a player that is already loaded must be shown now.
    refresh();
}

void RecordingPlayerView::refresh()
{
    const bool loaded = m_player->cast().has_value();
    m_play->setText(m_player->playing() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_play->setIcon(style()->standardIcon(m_player->playing() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    // Both buttons stay disabled until a cast exists, so a failed load leaves only the error to
    // see.
    m_play->setEnabled(loaded);
    m_restart->setEnabled(loaded);
    m_status->setText(m_player->status());
    m_error->setVisible(m_player->error().has_value());
    m_error->setText(m_player->error().value_or(QString()));
    if (loaded) {
        const QString size = QStringLiteral("%1x%2").arg(m_player->cast()->width).arg(m_player->cast()->height);
        // `refresh` runs after every fed event, so the size is compared first and the terminal is
        // resized once per size, not once per event.
        if (size != m_appliedSize) {
            m_appliedSize = size;
            ++m_sizeChanges;
            m_view->setFixedTerminalSize(m_player->cast()->height, m_player->cast()->width);
        }
    }
}

void RecordingPlayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Safe to repeat on each show: `load` returns at once when loaded or loading, and showing the
    // tab again after a failure retries.
    loadQuietly(QPointer<RecordingPlayer>(m_player));
}

void RecordingPlayerView::hideEvent(QHideEvent* event)
{
    // The position is kept, but showing the tab again does not resume playback; that takes another
    // click on Play.
    m_player->pause();
    QWidget::hideEvent(event);
}

} // namespace tolvane
