/*
 * Keeps the whole string in m_full and gives QLabel only a shortened copy to show. Setting the
 * text and resizing both end in elide(), which cuts afresh from m_full, so widening the label
 * brings characters back. Ctrl+C, the menu's Copy and the preferred size also work from m_full,
 * not from the displayed text.
 */
#include "TolvaneKit/views/sharing/ElidedAddressLabel.h"

#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>

namespace tolvane {

ElidedAddressLabel::ElidedAddressLabel(QString text, Qt::TextElideMode mode, const QFont& font, const DynamicColor& color,
                                       QWidget* parent)
    : QLabel(parent)
    , m_full(std::move(text))
    , m_mode(mode)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFocusPolicy(Qt::ClickFocus);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An ignored horizontal policy lets a layout make the label narrower than its text, leaving
    // elide() to fit the string.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Held by value because the callback outlives the constructor, while color is only a reference
    // to the caller's object.
    const DynamicColor ink = color;
    Appearance::follow(this, [this, ink] {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, ink.resolve(this));
        setPalette(p);
    });
    setFullText(m_full);
}

void ElidedAddressLabel::setFullText(const QString& text)
{
    m_full = text;
    setToolTip(text);
    setAccessibleName(text);
    elide();
}

QSize ElidedAddressLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4, fontMetrics().height()};
}

QSize ElidedAddressLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_full) + 2, fontMetrics().height()};
}

void ElidedAddressLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedAddressLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(m_full);
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ElidedAddressLabel::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const QString full = m_full;
    menu.addAction(QStringLiteral("Copy"), [full] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(full);
    });
    menu.exec(event->globalPos());
}

void ElidedAddressLabel::elide()
{
    // At zero width the text's own advance is used, so nothing is cut; a 300-pixel text in a
    // 120-pixel label is shortened to fit 120.
    const int available = width() > 0 ? width() : fontMetrics().horizontalAdvance(m_full);
    setText(fontMetrics().elidedText(m_full, m_mode, available));
}

} // namespace tolvane
