/*
 * Builds a row with a small, muted, wrapping text and, when a second text is given, a button that
 * hands that text to the clipboard helper. All of it is set up in the constructor.
 */
#include "TolvaneKit/views/chat/ClearedInputNote.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/RichClipboard.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {

ClearedInputNote::ClearedInputNote(const QString& text, const std::optional<QString>& copy, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cleared-input-note"));
    setAccessibleName(text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* label = new QLabel(text, this);
    // Markup characters in the text are shown as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(this));
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    label->setPalette(palette);
    row->addWidget(label, 1, Qt::AlignTop);
    // Tests whether a value was given, not whether it has content, so an empty string also gets a
    // button.
    if (copy) {
        auto* button = new QPushButton(QStringLiteral("Copy"), this);
        button->setObjectName(QStringLiteral("cleared-input-copy"));
        button->setFont(font);
        // The handler keeps its own copy, because the caller's optional may be gone by the time of
        // a click.
        connect(button, &QPushButton::clicked, this, [value = *copy] { RichClipboard::copy(value); });
        row->addWidget(button, 0, Qt::AlignTop);
    }
}

} // namespace tolvane
