/*
 * Supplies shared fonts and applies them to sheet rows and section headers. The fonts are handed
 * out as references to statics that live until the program ends. The two styling functions change
 * the widget given and ignore null; a header also stays subscribed to Appearance so that its
 * colour follows later changes.
 */
#include "TolvaneKit/design/TitleSheetType.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace tolvane::TitleSheetType {

// Created once on first use (thread-safe statics) and only read afterwards.
const QFont& title()
{
    static const QFont font = DesignFont::system(17, QFont::DemiBold);
    return font;
}

const QFont& header()
{
    static const QFont font = DesignFont::system(11, QFont::DemiBold);
    return font;
}

const QFont& row()
{
    static const QFont font = DesignFont::system(15);
    return font;
}

const QFont& icon()
{
    static const QFont font = DesignFont::system(17);
    return font;
}

const QFont& small()
{
    static const QFont font = DesignFont::system(13);
    return font;
}

const QFont& secondary()
{
    static const QFont font = DesignFont::system(12);
    return font;
}

void titleSheetRow(QWidget* row)
{
    if (!row) return;
    row->setFont(TitleSheetType::row());
    // Only a layout already installed gets the padding, so set it before this call; top and bottom
    // margins are kept.
    if (QLayout* layout = row->layout()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(rowPadding, m.top(), rowPadding, m.bottom());
    }
    row->setMinimumHeight(rowHeight);
}

void titleSheetHeader(QLabel* label)
{
    if (!label) return;
    label->setFont(TitleSheetType::header());
    label->setTextFormat(Qt::PlainText);
    // Done once, here: text set on the label later is not converted, nor is the accessible name
    // updated.
    label->setText(label->text().toUpper());
    label->setAccessibleName(label->text());
    label->setProperty("accessibleHeading", true);
    QPointer<QLabel> guard(label);
    Appearance::follow(label, [guard] {
        if (!guard) return;
        // Starts from the label's current palette so that only the text colour changes. `follow`
        // also runs this immediately, which sets the first colour.
        QPalette p = guard->palette();
        p.setColor(QPalette::WindowText, RedesignPalette::muted.resolve(guard.data()));
        guard->setPalette(p);
    });
}

} // namespace tolvane::TitleSheetType
