/*
 * Shows up to four caption lines in the rail: the Tailscale connection, the last tmux error, a
 * degraded state and a toast. Each line is a hidden row with a symbol and a label, built once in
 * the constructor. Change signals from the two stores lead to one refresh, which reads the current
 * values again and shows or hides each row. A click on the toast goes the other way and clears it
 * in the store.
 */
#include "TolvaneMac/sidebar/FleetSidebarNotices.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/terminal/TmuxStore.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// One caption line with its symbol in front; the label holds the text.
QLabel* fleetSidebarNoticeLine(QVBoxLayout* layout, const QString& name, const QString& symbol, const QColor& color,
                               bool wraps)
{
    // Returns the inner label, not the row. The row is reached later as the label's parent, so the
    // label must stay a direct child of it.
    auto* row = new QWidget;
    row->setObjectName(name + QStringLiteral("-row"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 3, 12, 3);
    h->setSpacing(6);
    auto* mark = new QLabel(row);
    const int side = 12;
    // Drawn at 24 pixels and scaled down smoothly to 12.
    mark->setPixmap(QPixmap::fromImage(SymbolIcon::symbolImage(symbol, side * 2, color)).scaled(
        side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    mark->setAlignment(Qt::AlignTop);
    h->addWidget(mark, 0, Qt::AlignTop);
    auto* text = new QLabel(row);
    text->setObjectName(name);
    text->setWordWrap(wraps);
    // Messages come from outside this widget, so they are shown literally and any markup in them
    // is not interpreted.
    text->setTextFormat(Qt::PlainText);
    QFont caption = text->font();
    caption.setPixelSize(11);
    text->setFont(caption);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    h->addWidget(text, 1);
    layout->addWidget(row);
    // The row stays hidden until a refresh finds a text for it.
    row->hide();
    return text;
}

void fleetSidebarShowLine(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setAccessibleName(text.value_or(QString()));
    // Hides the whole row, symbol included. Visibility follows whether a value is present, so a
    // present but empty text still shows the row.
    label->parentWidget()->setVisible(text.has_value());
}

} // namespace

FleetSidebarNotices::FleetSidebarNotices(TmuxStore& tmux, FleetSidebarStore& store, QWidget* parent)
    : QWidget(parent), m_tmux(tmux), m_store(store)
{
    setObjectName(QStringLiteral("rail-notices"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QColor red(0xE5, 0x48, 0x4D);
    m_tailscale = fleetSidebarNoticeLine(layout, QStringLiteral("rail-tailscale"), QStringLiteral("network.slash"), red, true);
    // Limits the label to three lines plus 2 pixels: a line spacing of 14 gives 44. The font must
    // already be set, as the metrics come from it.
    m_tailscale->setMaximumHeight(m_tailscale->fontMetrics().lineSpacing() * 3 + 2);
    m_lastError = fleetSidebarNoticeLine(layout, QStringLiteral("rail-tmux-error"),
                                         QStringLiteral("exclamationmark.triangle.fill"), red, true);
    m_degraded = fleetSidebarNoticeLine(layout, QStringLiteral("rail-tmux-degraded"), QStringLiteral("text.badge.xmark"),
                                        palette().color(QPalette::PlaceholderText), true);
    m_degraded->setMaximumHeight(m_degraded->fontMetrics().lineSpacing() * 3 + 2);
    m_toast = fleetSidebarNoticeLine(layout, QStringLiteral("rail-toast"), QStringLiteral("info.circle.fill"),
                                     QColor(0x0A, 0x84, 0xFF), true);
    m_toast->parentWidget()->setCursor(Qt::PointingHandCursor);
    // The filter sits on the row as well as the label, so clicks beside the text count too.
    m_toast->parentWidget()->installEventFilter(this);
    m_toast->installEventFilter(this);

    connect(&tmux, &TmuxStore::tailscaleChanged, this, &FleetSidebarNotices::refresh);
    connect(&tmux, &TmuxStore::lastErrorChanged, this, &FleetSidebarNotices::refresh);
    connect(&tmux, &TmuxStore::degradedChanged, this, &FleetSidebarNotices::refresh);
    connect(&store, &FleetSidebarStore::toastChanged, this, &FleetSidebarNotices::refresh);
    // Picks up values the stores already held before the signals were connected.
    refresh();
}

std::optional<QString> FleetSidebarNotices::tailscaleLine(const TmuxStore& tmux)
{
    const std::optional<TailscaleStatus>& status = tmux.tailscale();
    // No status yet is treated like a connected one: the warning needs a status that says
    // otherwise.
    if (!status || status->connected) return std::nullopt;
    return QStringLiteral("Tailscale disconnected (") + status->backendState +
           QStringLiteral(") — remote sessions and titles will fail.");
}

void FleetSidebarNotices::refresh()
{
    fleetSidebarShowLine(m_tailscale, tailscaleLine(m_tmux));
    fleetSidebarShowLine(m_lastError, m_tmux.lastError());
    fleetSidebarShowLine(m_degraded, m_tmux.degraded());
    fleetSidebarShowLine(m_toast, m_store.toast());
}

bool FleetSidebarNotices::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed only on the toast's row and label, so the watched object needs no
    // check. The type is tested before the cast, which is valid only for mouse events.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A single click on the toast clears it.
        m_store.setToast(std::nullopt);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
