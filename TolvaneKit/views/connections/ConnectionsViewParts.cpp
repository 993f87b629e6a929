/*
 * Builds the page's small widgets under a parent widget, which then owns them through Qt. Message
 * lines start hidden and without text, and showOptional later fills and reveals or hides them. A
 * section stacks header, framed body and footer; callers add their content through its row layout,
 * and header and footer stay hidden until they are given text.
 */
#include "TolvaneKit/views/connections/ConnectionsViewParts.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolLabel.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane::ConnectionsViewParts {

QLabel* text(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // QLabel otherwise guesses the format, and text that looks like markup would be rendered
    // instead of shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color.resolve(parent));
    label->setPalette(p);
    return label;
}

SymbolLabel* failureLine(const QString& id, QWidget* parent)
{
    auto* line = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), ConsolePalette::danger, QString(), parent);
    line->setCaption(true);
    line->setSelectable(true);
    line->setObjectName(id);
    line->hide();
    return line;
}

SymbolLabel* noticeLine(const QString& id, QWidget* parent)
{
    auto* line = new SymbolLabel(QStringLiteral("checkmark.circle.fill"), SystemColors::green, QString(), parent);
    line->setCaption(true);
    line->setObjectName(id);
    line->hide();
    return line;
}

TNPillButton* pill(TNPillButton::Kind kind, const QString& text, const QString& symbol, const QString& id, QWidget* parent)
{
    auto* button = new TNPillButton(kind, text, parent);
    if (!symbol.isEmpty()) button->setSymbol(symbol);
    if (!id.isEmpty()) button->setObjectName(id);
    button->setAccessibleName(text);
    return button;
}

// No value and an empty value both hide the line. The text and accessible name are cleared as
// well, so an earlier message does not linger in the hidden widget.
void showOptional(SymbolLabel* line, const std::optional<QString>& value)
{
    line->setText(value.value_or(QString()));
    line->setAccessibleName(value.value_or(QString()));
    line->setVisible(value.has_value() && !value->isEmpty());
}

Section::Section(const QString& id, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_header = text(QString(), DesignFont::system(12, QFont::DemiBold), SystemColors::secondary, this);
    m_header->setObjectName(id + QStringLiteral("-header"));
    m_header->hide();
    column->addWidget(m_header);
    auto* body = new QWidget(this);
    body->setObjectName(id + QStringLiteral("-rows"));
    body->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the body, so the frame does not spread to the widgets inside it. For the
    // id "google" it reads "#google-rows", which is why the object name is set first and why an id
    // must be usable in a style sheet selector. The colour is written with its alpha.
    body->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                            .arg(body->objectName(), RedesignPalette::surface2.resolve(this).name(QColor::HexArgb)));
    m_rows = new QVBoxLayout(body);
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setSpacing(8);
    column->addWidget(body);
    m_footer = text(QString(), DesignFont::system(11), SystemColors::secondary, this);
    m_footer->setObjectName(id + QStringLiteral("-footer"));
    m_footer->hide();
    column->addWidget(m_footer);
}

void Section::setHeader(const QString& value)
{
    m_header->setText(value);
    m_header->setVisible(!value.isEmpty());
}

void Section::setFooter(const QString& value)
{
    m_footer->setText(value);
    m_footer->setVisible(!value.isEmpty());
}

} // namespace tolvane::ConnectionsViewParts
