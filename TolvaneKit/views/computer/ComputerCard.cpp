/*
 * Builds a rounded panel holding a centred column: a symbol, a wrapping title, a wrapping line and
 * a row for buttons that starts empty. The constructor creates all the labels once, and the
 * setters then only replace their contents. The capsule helper makes a button in the card's style
 * but does not add it to the row, so the caller has to place it.
 */
#include "TolvaneKit/views/computer/ComputerCard.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// QLabel draws plain text in the WindowText role; starting from the label's own palette leaves its
// other roles as they were.
void computerCardInk(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

ComputerCard::ComputerCard(const QString& symbol, int maxWidth, QWidget* parent)
    : QWidget(parent)
{
    setMaximumWidth(maxWidth);
    // The Maximum policy makes the size hint the upper limit on height, so spare vertical space
    // does not stretch the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignHCenter);
    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("computer-card-title"));
    // Without this QLabel guesses the format, and a title containing markup would be rendered
    // instead of shown literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(DesignFont::system(16.5, QFont::DemiBold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    computerCardInk(m_title, RedesignPalette::text.resolve(this));
    // Added without an alignment so the label fills the column's width and wraps there; its text
    // is centred by the label itself.
    column->addWidget(m_title);
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("computer-card-line"));
    m_line->setTextFormat(Qt::PlainText);
    m_line->setFont(DesignFont::system(14));
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setWordWrap(true);
    computerCardInk(m_line, RedesignPalette::text2.resolve(this));
    column->addWidget(m_line);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(10);
    m_actions->setAlignment(Qt::AlignHCenter);
    column->addLayout(m_actions);
    // Has to follow the creation of m_symbol, which it writes to.
    setSymbol(symbol);
}

void ComputerCard::setSymbol(const QString& symbol)
{
    m_symbol->setPixmap(QPixmap::fromImage(SymbolIcon::symbolImage(symbol, 30, RedesignPalette::muted.resolve(this))));
}

void ComputerCard::setTitle(const QString& title) { m_title->setText(title); }
void ComputerCard::setLine(const QString& line) { m_line->setText(line); }
QString ComputerCard::title() const { return m_title->text(); }
QString ComputerCard::line() const { return m_line->text(); }

ComputerCapsuleButton* ComputerCard::capsule(const QString& text, const QString& symbol, bool primary, QWidget* parent)
{
    ComputerCapsuleButton::Look look;
    look.font = DesignFont::system(14, QFont::DemiBold);
    // Colours are resolved against the parent because the button does not exist yet.
    look.ink = (primary ? RedesignPalette::accentInk : RedesignPalette::text).resolve(parent);
    look.fill = (primary ? RedesignPalette::accent : RedesignPalette::surface3).resolve(parent);
    look.height = buttonHeight;
    look.padding = 18;
    look.symbolSide = 15;
    look.spacing = 8;
    // The look's fixedWidth stays 0, so the width follows the content: a 50-wide label with a
    // symbol gives 50 + 2 + 15 + 8 + 36 = 111.
    return new ComputerCapsuleButton(text, symbol, look, parent);
}

void ComputerCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1-wide outline on whole pixels and keeps it inside the
    // widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(shape, RedesignPalette::group.resolve(this));
    p.setPen(QPen(RedesignPalette::line.resolve(this), 1));
    p.drawPath(shape);
}

} // namespace tolvane
