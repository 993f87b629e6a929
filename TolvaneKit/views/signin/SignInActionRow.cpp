/*
 * Holds two widgets whose shape follows the width they get. The button row keeps its buttons in
 * one box layout and flips its direction when a button is added or the row is resized. The text
 * widget wraps a read-only editor without scroll bars and reports the height its document needs,
 * so the surrounding layout has to give it that room.
 */
#include "TolvaneKit/views/signin/SignInActionRow.h"

#include "TolvaneKit/components/SheetWindow.h"

#include <QtGui/QFontDatabase>

#include <algorithm>
#include <cmath>
#include <QtGui/QTextDocument>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace tolvane {

SignInActionRow::SignInActionRow(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // The layout sets no size limits of its own; minimumSizeHint() states how narrow the row may
    // get.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->addStretch(1);
}

QSize SignInActionRow::minimumSizeHint() const
{
    int width = 0;
    int height = 0;
    for (QWidget* b : m_buttons) {
        width = std::max(width, b->sizeHint().width());
        // Spacing is added only between buttons. Two buttons of 80x30 and 120x30 with spacing 8
        // give width 120 and stacked height 30 + 8 + 30 = 68.
        height += b->sizeHint().height() + (height ? m_layout->spacing() : 0);
    }
    return {width, isHorizontal() ? m_layout->minimumSize().height() : height};
}

void SignInActionRow::addButton(QWidget* button)
{
    m_buttons.append(button);
    // The stretch from the constructor must stay the last item, so each button goes in just before
    // it. The first one lands at index 0.
    m_layout->insertWidget(m_layout->count() - 1, button, 0, Qt::AlignLeft);
    arrange(width());
}

bool SignInActionRow::isHorizontal() const
{
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

int SignInActionRow::rowWidth() const
{
    int total = 0;
    for (QWidget* b : m_buttons) total += b->sizeHint().width();
    // The max keeps an empty row at 0 instead of a negative spacing. Widths 80 and 120 with
    // spacing 8 need 208.
    return total + int(std::max<qsizetype>(m_buttons.size() - 1, 0)) * m_layout->spacing();
}

void SignInActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width());
}

void SignInActionRow::arrange(int width)
{
    // An exact fit stays side by side: buttons that need 208 stand in a row at width 208 and stack
    // at 207.
    const QBoxLayout::Direction wanted = rowWidth() <= width ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Without this return every resize would ask the parent for a new layout, even when the
    // direction stays the same.
    if (m_layout->direction() == wanted) return;
    m_layout->setDirection(wanted);
    updateGeometry();
}

SignInMonoText::SignInMonoText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_view(new QTextEdit(this))
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.8);
    m_view->setFont(mono);
    m_view->setReadOnly(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAcceptRichText(false);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    m_view->document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void SignInMonoText::setText(const QString& text)
{
    m_view->setPlainText(text);
    updateGeometry();
}

QString SignInMonoText::text() const
{
    return m_view->toPlainText();
}

int SignInMonoText::heightForWidth(int width) const
{
    QTextDocument* doc = m_view->document();
    const qreal old = doc->textWidth();
    // The document is measured at the asked width, with at least 40, and then gets its old width
    // back, so measuring leaves the shown wrapping alone. The height is rounded up, 57.2 to 58, so
    // the last line isn't cut.
    doc->setTextWidth(std::max(width, 40));
    const int h = int(std::ceil(doc->size().height()));
    doc->setTextWidth(old);
    return h;
}

QSize SignInMonoText::sizeHint() const
{
    return {240, heightForWidth(240)};
}

void SignInMonoText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
    // The document wraps at the widget's own width, the same basis heightForWidth() measures with.
    m_view->document()->setTextWidth(width());
}

} // namespace tolvane
