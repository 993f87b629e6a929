/*
 * Stacks an optional header, a scroll area around the content and an optional footer in one
 * column. The accent reaches the controls inside through palette inheritance, set by
 * applyAppearance, while paintEvent resolves the background at each paint. The viewport and the
 * content leave their own backgrounds unfilled, or they would cover that material.
 */
#include "TolvaneKit/components/RailSheetContainer.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SheetHeader.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {
/// Where no blurred backdrop exists, a nearly opaque window-background fill stands in.
constexpr double kMaterialOpacity = 0.94;
} // namespace

RailSheetContainer::RailSheetContainer(SheetHeader* header, const QString& scrollID, const QString& sheetID,
    QWidget* content, QWidget* footer, QWidget* parent)
    : QWidget(parent)
    , m_header(header)
    , m_scroll(new QScrollArea(this))
    , m_content(content)
    , m_footer(footer)
{
    setObjectName(sheetID);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);
    if (m_header) {
        stack->addWidget(m_header);
        // The title is copied once here; a later change of the header's label does not rename the
        // sheet.
        setAccessibleName(m_header->titleLabel()->text());
    }

    m_scroll->setObjectName(scrollID);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Content is resized to the viewport's width, so it has to wrap or elide rather than scroll
    // sideways.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_scroll->viewport()->setAutoFillBackground(false);
    if (m_content) {
        m_scroll->setWidget(m_content);
        m_content->setAutoFillBackground(false); // the scroll area turns it on; the material shows through
    }
    // The stretch of 1 gives spare height to the body; header and footer have none.
    stack->addWidget(m_scroll, 1);
    if (m_footer) stack->addWidget(m_footer);

    Appearance::follow(this, [this] { applyAppearance(); });
}

// Starts from the current palette and replaces two roles, so the other roles keep their values.
// Colours are resolved against this widget, so this has to run again when the appearance changes.
void RailSheetContainer::applyAppearance()
{
    // The console accent tints every control inside.
    QPalette palette = this->palette();
    const QColor accent = ConsolePalette::accent.resolve(this);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::Link, accent);
    setPalette(palette);
    update();
}

void RailSheetContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SystemColors::windowBackground.opacity(kMaterialOpacity).resolve(this));
}

} // namespace tolvane
