/*
 * Shows a command as wrapped, selectable text and cuts it by making the label shorter than its
 * text needs. A new width or a new line limit ends in measure(), which sizes the label and works
 * out again whether text is hidden. The height offered to layouts comes from the same calculation
 * as the height drawn, so the two agree for a given width.
 */
#include "TolvaneKit/views/interaction/SessionInteractionCommandText.h"

#include "TolvaneKit/components/DesignFont.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QLabel>

namespace tolvane {

SessionInteractionCommandText::SessionInteractionCommandText(QString text, std::optional<int> lines, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_lines(lines)
{
    setObjectName(QStringLiteral("session-interaction-command-text"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label = new QLabel(m_text, this);
    m_label->setObjectName(QStringLiteral("session-interaction-command-label"));
    m_label->setAccessibleName(m_text);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setFont(DesignFont::monospaced(11));
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A cutChanged emitted here reaches no listener, because a creator can connect only after
    // construction; it has to read cut() once itself.
    measure();
}

void SessionInteractionCommandText::setLines(std::optional<int> lines)
{
    if (lines == m_lines) return;
    m_lines = lines;
    updateGeometry();
    measure();
}

int SessionInteractionCommandText::fullHeight(int width) const
{
    return m_label->heightForWidth(std::max(1, width));
}

// With 3 lines of 14 points the limit is 42: a full height of 70 is shown as 42, while one of 28
// stays 28.
int SessionInteractionCommandText::shownHeight(int width) const
{
    const int full = fullHeight(width);
    if (!m_lines) return full;
    const int limit = *m_lines * m_label->fontMetrics().lineSpacing();
    return std::min(full, limit);
}

QSize SessionInteractionCommandText::sizeHint() const
{
    const int w = width() > 0 ? width() : 320;
    return {w, shownHeight(w)};
}

QSize SessionInteractionCommandText::minimumSizeHint() const
{
    return {40, m_label->fontMetrics().lineSpacing()};
}

void SessionInteractionCommandText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    measure();
}

void SessionInteractionCommandText::measure()
{
    const int w = width() > 0 ? width() : 320;
    const int shown = shownHeight(w);
    m_label->setGeometry(0, 0, w, shown);
    const bool cut = m_lines && hidesText(fullHeight(w), shown);
    // Only a change is reported, so repeated resizes with the same outcome stay silent.
    if (cut == m_cut) return;
    m_cut = cut;
    Q_EMIT cutChanged(cut);
}

} // namespace tolvane
