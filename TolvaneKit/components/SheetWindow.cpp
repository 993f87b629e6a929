#include "TolvaneKit/components/SheetWindow.h"

#include "TolvaneKit/components/DesignQtPalette.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SheetWindow::SheetWindow(QWidget* frame, QWidget* parent)
    : QDialog(parent)
    , m_frame(frame)
{
    setWindowModality(Qt::WindowModal);
    DesignQtPalette::follow(this); // a separate window inherits no palette from its parent
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_frame) {
        layout->addWidget(m_frame);
        if (!m_frame->objectName().isEmpty()) setObjectName(m_frame->objectName() + QStringLiteral("-window"));
    }
}

void SheetWindow::present()
{
    adjustSize();
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (over && over->isVisible()) PopupPlacement::keepBeside(this, over->frameGeometry(), PopupPlacement::Side::over, 0);
    open();
}

void SheetWindow::presentBeside(const QRect& anchor, PopupPlacement::Side side)
{
    adjustSize();
    PopupPlacement::keepBeside(this, anchor, side);
    open();
}

void SheetWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tolvane
