/*
 * Builds the one-line sender row and the flat button that can carry it. The row is put together
 * once in its constructor, as a mark, a text and an optional trailing widget in a horizontal
 * layout. The button holds one replaceable content widget, turns off mouse handling inside it so
 * that clicks land on the button, and answers size questions from its own layout, so wrapping
 * content can still grow in height.
 */
#include "TolvaneKit/views/chat/AgentSenderLine.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {
/// Every widget inside a button label lets the clicks through to the button.
void agentLetClicksThrough(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
}
} // namespace

int agentLayoutHeight(const QLayout* layout, int width)
{
    // A widget without a layout counts as zero height, so callers need no null check of their own.
    if (!layout) return 0;
    if (layout->hasHeightForWidth()) return layout->totalHeightForWidth(width);
    return layout->totalSizeHint().height();
}

AgentSenderLine::AgentSenderLine(const AgentMessageInfo& info, const AgentBadgeBuilder& badge, bool preview,
                                 QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("agent-sender-line"));
    setMinimumHeight(minimumLineHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    // The badge needs both a CLI and a builder. A builder that returns null falls through to the
    // symbol below, so m_mark is set either way before it joins the layout.
    if (info.cli && badge) m_mark = badge(*info.cli, badgeSize);
    if (m_mark) {
        m_mark->setParent(this);
        m_mark->setFixedSize(int(badgeSize), int(badgeSize));
    } else {
        auto* symbol = new SymbolView(symbolFor(info.isSystem), markPoints, RedesignPalette::muted, this);
        symbol->setObjectName(QStringLiteral("agent-sender-mark"));
        m_mark = symbol;
    }
    row->addWidget(m_mark, 0, Qt::AlignVCenter);

    m_text = new FittedLabel(preview ? info.line() : info.sender, DesignFont::footnote(), RedesignPalette::muted, 1.0,
                             this);
    m_text->setObjectName(QStringLiteral("agent-sender-text"));
    // Names and previews come from message data, so markup in them must show as typed characters
    // and not be read as rich text.
    m_text->setTextFormat(Qt::PlainText);
    // Ignored drops the text's own width from the layout's reckoning; otherwise a long preview
    // would force the whole row wider.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    // The spacer: the text takes what it needs, the rest stays empty.
    row->addStretch(0);

    m_trailing = trailing;
    if (m_trailing) {
        m_trailing->setParent(this);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
}

QString AgentSenderLine::emojiFor(bool isSystem)
{
    return isSystem ? QStringLiteral("\u2699\uFE0F") : QStringLiteral("\U0001F916");
}

QString AgentSenderLine::symbolFor(bool isSystem)
{
    return isSystem ? QStringLiteral("gearshape") : QStringLiteral("bot");
}

QString AgentSenderLine::markSymbol() const
{
    const auto* symbol = qobject_cast<const SymbolView*>(m_mark);
    // A badge builder may itself return a SymbolView, so the type alone proves nothing; the object
    // name set in the constructor tells the drawn mark apart.
    return symbol && symbol->objectName() == QLatin1String("agent-sender-mark") ? symbol->symbol() : QString();
}

QString AgentSenderLine::text() const
{
    return m_text->text();
}

// ---- AgentPlainButton ---------------------------------------------------------

AgentPlainButton::AgentPlainButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by click, so the ring drawn in paintEvent does not appear after a
    // mouse press.
    setFocusPolicy(Qt::TabFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void AgentPlainButton::setContent(QWidget* content)
{
    // The old content is destroyed before the new one is taken, so never pass the widget that is
    // already inside. Null just empties the button.
    delete m_content;
    m_content = content;
    if (!m_content) return;
    m_content->setParent(this);
    agentLetClicksThrough(m_content);
    layout()->addWidget(m_content);
}

QSize AgentPlainButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize AgentPlainButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

bool AgentPlainButton::hasHeightForWidth() const
{
    return layout()->hasHeightForWidth();
}

int AgentPlainButton::heightForWidth(int width) const
{
    return agentLayoutHeight(layout(), width);
}

void AgentPlainButton::paintEvent(QPaintEvent*)
{
    // Plain style: the content draws itself; only keyboard focus is shown.
    if (!hasFocus()) return;
    QPainter painter(this);
    QColor ring = palette().color(QPalette::Highlight);
    ring.setAlphaF(0.5);
    painter.setPen(QPen(ring, 1));
    // The half-pixel inset keeps the 1-wide stroke inside the widget: at width 100 the line runs
    // from 0.5 to 99.5 and covers 0 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

} // namespace tolvane
