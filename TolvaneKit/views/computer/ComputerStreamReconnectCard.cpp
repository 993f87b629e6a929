/*
 * Lays out the spinner, status, error and Retry button in one column and keeps them in step with
 * the followed stream. The stream's signals and the motion setting all lead to refresh, which
 * works out every label and visibility again from current state, so no signal needs to carry
 * details. Changing the stream swaps the connections first and then refreshes.
 */
#include "TolvaneKit/views/computer/ComputerStreamReconnectCard.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/platform/ReduceMotionSetting.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/views/computer/ComputerStreamModel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ComputerStreamReconnectCard::ComputerStreamReconnectCard(ReduceMotionSetting* reduceMotion, QWidget* parent)
    : QFrame(parent)
    , m_reduceMotion(reduceMotion)
{
    setObjectName(QStringLiteral("computer-stream-reconnect-card"));
    setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    m_spinner = new ActivitySpinner(this, 20);
    m_spinner->setObjectName(QStringLiteral("computer-stream-spinner"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("computer-stream-status"));
    m_status->setFont(DesignFont::system(14, QFont::DemiBold));
    m_status->setAlignment(Qt::AlignCenter);
    column->addWidget(m_status);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("computer-stream-error"));
    // Plain text shows any markup in an error message literally instead of rendering it.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(DesignFont::system(12));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // With a line spacing of 15 this gives 47 pixels; longer text is clipped rather than making
    // the card taller.
    m_error->setMaximumHeight(QFontMetrics(m_error->font()).lineSpacing() * 3 + 2);
    column->addWidget(m_error);
    ComputerCapsuleButton::Look look;
    look.font = DesignFont::system(13, QFont::DemiBold);
    look.fill = RedesignPalette::accent.resolve(this);
    look.ink = RedesignPalette::accentInk.resolve(this);
    look.padding = 14;
    look.height = 31;
    m_retry = new ComputerCapsuleButton(QStringLiteral("Retry"), QString(), look, this);
    m_retry->setObjectName(QStringLiteral("computer-stream-retry"));
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    // The stream is looked up at the moment of the click, so this one connection serves whichever
    // stream is set then and does nothing when there is none.
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (m_stream) m_stream->retry();
    });
    if (reduceMotion) connect(reduceMotion, &ReduceMotionSetting::changed, this, [this] { refresh(); });
    refresh();
}

void ComputerStreamReconnectCard::setStream(ComputerStreamModel* stream)
{
    if (stream == m_stream) return;
    // Without this the card would go on refreshing for the former stream. On the first call both
    // handles are empty and disconnecting them has no effect.
    disconnect(m_changed);
    disconnect(m_image);
    m_stream = stream;
    if (stream) {
        m_changed = connect(stream, &ComputerStreamModel::changed, this, [this] { refresh(); });
        m_image = connect(stream, &ComputerStreamModel::imageChanged, this, [this] { refresh(); });
    }
    refresh();
}

void ComputerStreamReconnectCard::refresh()
{
    // Without a setting object the spinner is shown.
    m_spinner->setVisible(!(m_reduceMotion && m_reduceMotion->enabled()));
    // The model keeps its last image when the connection drops, so after one decoded frame the
    // wording stays "Reconnecting…" for that stream.
    const bool shown = m_stream && !m_stream->currentImage().isNull();
    m_status->setText(shown ? QStringLiteral("Reconnecting\u2026") : QStringLiteral("Connecting\u2026"));
    const QString error = m_stream && m_stream->errorText() ? *m_stream->errorText() : QString();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // Showing or hiding the error changes the height the column needs, so the card takes its new
    // size here.
    adjustSize();
}

void ComputerStreamReconnectCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(box, QColor(0, 0, 0, 194));
}

} // namespace tolvane
