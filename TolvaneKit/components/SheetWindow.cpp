#include "TolvaneKit/components/SheetWindow.h"

#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// The frame's own window title or accessible name, else its first line of text (its heading).
QString sheetTitleOf(const QWidget* frame)
{
    if (!frame->windowTitle().isEmpty()) return frame->windowTitle();
    if (!frame->accessibleName().isEmpty()) return frame->accessibleName();
    for (const QLabel* label : frame->findChildren<QLabel*>())
        if (!label->text().trimmed().isEmpty() && label->textFormat() != Qt::RichText) return label->text().trimmed();
    return QStringLiteral("Sheet");
}

} // namespace

SheetWindow::SheetWindow(QWidget* frame, QWidget* parent)
    : QDialog(parent)
    , m_frame(frame)
{
    setWindowModality(Qt::WindowModal);
    DesignQtPalette::follow(this); // a separate window inherits no palette from its parent
    // On the sheet colour, inside a hairline: a sheet is told apart from the
    // window under it even where no window manager draws a frame.
    setAutoFillBackground(true);
    Appearance::follow(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, RedesignPalette::sheet.resolve(this));
        setPalette(p);
        update();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    if (m_frame) {
        layout->addWidget(m_frame);
        if (!m_frame->objectName().isEmpty()) setObjectName(m_frame->objectName() + QStringLiteral("-window"));
        // Screen readers name the sheet as the owner reads it: its title.
        const QString name = sheetTitleOf(m_frame);
        setWindowTitle(name);
        setAccessibleName(name);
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

void SheetWindow::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(RedesignPalette::line2.resolve(this));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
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
