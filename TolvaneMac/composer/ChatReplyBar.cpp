/*
 * Lays out and paints the quote shown above the composer. Two static functions turn a reply target
 * into heading and snippet text, and setTarget puts both into the labels, so the bar keeps no copy
 * of the target. The card and its stripe are painted on the bar itself, beneath the child labels
 * and button.
 */
#include "TolvaneMac/composer/ChatReplyBar.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/models/chat/ChatReplyQuote.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ChatReplyBar::ChatReplyBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("chat-reply-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12 + 3 + 8, 8, 6, 8);
    row->setSpacing(8);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("chat-reply-heading"));
    // Plain text here and on the snippet stops QLabel from reading markup in a label or quoted
    // message as rich text.
    m_heading->setTextFormat(Qt::PlainText);
    QFont bold = m_heading->font();
    bold.setWeight(QFont::DemiBold);
    bold.setPointSizeF(bold.pointSizeF() * 0.9);
    m_heading->setFont(bold);
    m_snippet = new QLabel(this);
    m_snippet->setObjectName(QStringLiteral("chat-reply-snippet"));
    m_snippet->setTextFormat(Qt::PlainText);
    m_snippet->setWordWrap(true);
    // Caps the wrapped text at two lines: a line spacing of 16 allows 34 pixels, and anything
    // further is cut off.
    m_snippet->setMaximumHeight(m_snippet->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(m_heading);
    column->addWidget(m_snippet);
    row->addLayout(column, 1);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("composer-cancel-reply"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel reply"));
    m_cancel->setText(QStringLiteral("✕"));
    m_cancel->setAutoRaise(true);
    m_cancel->setFixedSize(32, 32);
    // Signal to signal: the bar only reports the click and neither hides nor clears itself.
    connect(m_cancel, &QToolButton::clicked, this, &ChatReplyBar::cancelled);
    row->addWidget(m_cancel, 0, Qt::AlignTop);
}

QString ChatReplyBar::heading(const ReplyTarget& target)
{
    if (target.role == QLatin1String("user")) return QStringLiteral("Replying to yourself");
    return QStringLiteral("Replying to ") + ChatReplyQuote::label(target.role, target.cliLabel);
}

QString ChatReplyBar::snippetLine(const ReplyTarget& target)
{
    if (target.role == QLatin1String("image")) return QStringLiteral("Image: ") + target.snippet;
    return target.snippet;
}

void ChatReplyBar::setTarget(const ReplyTarget& target)
{
    m_heading->setText(heading(target));
    m_snippet->setText(snippetLine(target));
}

void ChatReplyBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel outline on whole pixels, which keeps it sharp under
    // antialiasing.
    const QRectF box = QRectF(rect()).adjusted(12.5, 0.5, -12.5, -0.5);
    p.setPen(QPen(RedesignPalette::line.resolve(this), 1));
    p.setBrush(RedesignPalette::surface2.resolve(this));
    p.drawRoundedRect(box, 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Highlight));
    // The stripe stops 8 pixels short of the card at both ends: a bar 60 high has a card of 59 and
    // a stripe of 43.
    p.drawRect(QRectF(box.left() + 12, box.top() + 8, 3, box.height() - 16));
}

} // namespace tolvane
