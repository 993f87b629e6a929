/*
 * Mirrors the model store in a small control, either as text with a status line or as an icon with
 * an error dot. The store's changed signal leads to refresh(), which rewrites text, colours and
 * the enabled state; its stateChanged signal leads to scheduleClear(), which times the removal of
 * a confirmed status. The first non-spontaneous show asks the store to load, and a click is only
 * passed on as tapped(), so the host decides what opens.
 */
#include "TolvaneKit/views/sessionmodels/SessionModelChipButton.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionModelChipButton::SessionModelChipButton(SessionModelStore& store, SessionConversationTarget target, bool iconOnly,
                                               QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_target(std::move(target))
    , m_iconOnly(iconOnly)
{
    setObjectName(QStringLiteral("session-model-chip-stack"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("session-model-chip"));
    m_button->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_button, 0, Qt::AlignLeft);
    if (iconOnly) {
        m_button->setFixedSize(36, 36);
        m_button->setFlat(true);
    } else {
        QFont f = TitleSheetType::secondary();
        f.setWeight(QFont::DemiBold);
        m_button->setFont(f);
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("session-model-status"));
        m_status->setTextFormat(Qt::PlainText);
        m_status->setWordWrap(true);
        m_status->setFont(TitleSheetType::secondary());
        // Caps the wrapped text at two lines: with a line spacing of 15 px the label may grow to
        // 32 px, and anything beyond is cut off.
        m_status->setMaximumHeight(m_status->fontMetrics().lineSpacing() * 2 + 2);
        column->addWidget(m_status);
    }
    connect(m_button, &QPushButton::clicked, this, &SessionModelChipButton::tapped);
    connect(&m_store, &SessionModelStore::changed, this, [this] { refresh(); });
    connect(&m_store, &SessionModelStore::stateChanged, this, [this] { scheduleClear(); });
    Appearance::follow(this, [this] { refresh(); });
    refresh();
}

QString SessionModelChipButton::chipLabel() const
{
    // The effort is appended even when no model is set, so "Choose" can be followed by an effort
    // as well.
    const QString base = m_store.currentLabel().value_or(QStringLiteral("Choose"));
    if (const std::optional<QString> effort = m_store.effortChipLabel()) return base + QStringLiteral(" \u00B7 ") + *effort;
    return base;
}

QString SessionModelChipButton::accessibilityLabel() const
{
    // A failed load replaces the whole text, so no model or effort is read out in that state.
    if (m_store.state().is(SessionModelStore::State::Case::error)) return QStringLiteral("Model, could not load. Change model");
    QString text = QStringLiteral("Model, ") + m_store.currentLabel().value_or(QStringLiteral("not chosen"));
    if (const std::optional<QString> effort = m_store.effortChipLabel()) text += QStringLiteral(", effort ") + *effort;
    return text + QStringLiteral(". Change model");
}

void SessionModelChipButton::refresh()
{
    using C = SessionModelStore::State::Case;
    const SessionModelStore::State& state = m_store.state();
    m_button->setEnabled(!m_store.isBusy());
    m_button->setAccessibleName(accessibilityLabel());
    // Only the icon form needs the dot; the text form shows the error message in its status line.
    // paintEvent() reads this flag, hence the update() below.
    m_errorDot = m_iconOnly && state.is(C::error);
    if (m_iconOnly) {
        m_button->setIcon(QIcon(QPixmap::fromImage(
            SymbolIcon::symbolImage(QStringLiteral("cpu"), 20 * devicePixelRatio(), RedesignPalette::accent.resolve(this)))));
        m_button->setIconSize(QSize(20, 20));
        update();
    } else {
        const QString full = QStringLiteral("Model \u00B7 ") + chipLabel();
        // Long labels lose their middle so that the text stays within 320 px, while the tooltip
        // keeps the full text.
        m_button->setText(m_button->fontMetrics().elidedText(full, Qt::ElideMiddle, 320));
        m_button->setToolTip(full);
        const QColor fill = RedesignPalette::muted.resolve(this);
        // The fill reuses the muted colour at alpha 38 of 255, about 15 %, so the background shows
        // through.
        m_button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px; padding: 3px 8px; "
                                               "background: rgba(%1,%2,%3,38); color: %4; }")
                                    .arg(fill.red()).arg(fill.green()).arg(fill.blue())
                                    .arg(RedesignPalette::text.resolve(this).name()));
        // A load error takes precedence over the switch status; without either, the label is
        // hidden and takes no room.
        std::optional<QString> status = state.is(C::error) ? std::optional<QString>(state.message) : m_store.switchStatusText();
        m_status->setText(status.value_or(QString()));
        m_status->setVisible(status.has_value());
        const bool red = state.is(C::error) || state.is(C::switchFailed);
        QPalette p = m_status->palette();
        p.setColor(QPalette::WindowText, (red ? RedesignPalette::danger : RedesignPalette::muted).resolve(this));
        m_status->setPalette(p);
    }
    const QString label = m_store.currentLabel().value_or(QString());
    // refresh() runs for many reasons, so the signal goes out only when the label differs from the
    // last one sent. No label and an empty label compare equal here.
    if (label != m_publishedLabel) {
        m_publishedLabel = label;
        Q_EMIT modelLabelChanged(label);
    }
}

// If a switch is confirmed at 0 s and another state follows at 4 s, the first wait is cancelled
// and cannot wipe the newer status at 6 s.
void SessionModelChipButton::scheduleClear()
{
    // Every state change restarts the wait; only a confirmed state is cleared.
    m_clear.cancel();
    m_clear = CancellationToken();
    if (!m_store.state().is(SessionModelStore::State::Case::confirmed)) return;
    // The task captures a guarded pointer instead of the reference, because the store may be
    // destroyed during the wait.
    QPointer<SessionModelStore> store = &m_store;
    Clock* clock = m_store.clock();
    OwnedTask::start(this, QStringLiteral("model status clear"),
                     [store, clock](CancellationToken token) -> QCoro::Task<void> {
                         QCoro::Task<void> wait = clock->sleepFor(confirmedClearMs, token);
                         co_await std::move(wait);
                         // Checked again after the sleep, so a cancellation that arrives just as
                         // the wait ends still keeps the status.
                         token.throwIfCancelled();
                         if (store) store->dismissStatus();
                     },
                     m_clear);
}

void SessionModelChipButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and do not trigger a load.
    if (!event->spontaneous()) m_store.startLoadIfNeeded(m_target);
}

void SessionModelChipButton::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_errorDot) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect b = m_button->geometry();
    p.setBrush(RedesignPalette::danger.resolve(this));
    p.setPen(Qt::NoPen);
    // QRect::right() is left + width - 1, so for the 36 px button at x 0 it is 35 and the dot
    // spans x 27 to 35. It starts 3 px above the button's top edge.
    p.drawEllipse(QRectF(b.right() - 4 + 4 - 8, b.top() - 3, 8, 8));
}

} // namespace tolvane
