/*
 * Lays out a sheet as a header row above its content and leaves background and palette to
 * TNSheetStyle. A click on the close button only runs the stored callback, so dismissing the sheet
 * is up to whoever supplied it.
 */
#include "TolvaneKit/components/TNSheet.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/FittedLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SheetCloseButton.h"
#include "TolvaneKit/components/TNSheetStyle.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

TNSheet::TNSheet(const QString& title, std::function<void()> onClose, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_title(new FittedLabel(title, DesignFont::system(22, QFont::DemiBold), RedesignPalette::text, 0.8, this))
    , m_content(content)
    , m_onClose(std::move(onClose))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(18, 18, 18, 24);
    stack->setSpacing(14);

    auto* header = new QHBoxLayout;
    // The stretch gives the title the row's spare width and pushes the button to the end.
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    header->addSpacing(8);
    if (m_onClose) {
        m_close = new SheetCloseButton(SheetCloseButton::Look::circle, tr("Close"), this);
        m_close->setObjectName(QStringLiteral("tn-sheet-close"));
        connect(m_close, &QAbstractButton::clicked, this, [this] {
            if (m_onClose) m_onClose();
        });
        header->addWidget(m_close, 0, Qt::AlignVCenter);
    }
    stack->addLayout(header);
    // The content takes the height left under the header; without content a stretch does, which
    // keeps the header at the top.
    if (m_content) stack->addWidget(m_content, 1);
    else stack->addStretch(1);
    // By now the layout has made the content a child of the sheet, so the style can reach scroll
    // areas inside it.
    TNSheetStyle::apply(this);
}

} // namespace tolvane
