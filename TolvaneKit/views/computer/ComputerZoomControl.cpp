/*
 * Draws a dark capsule with zoom out, the percentage, Fit and zoom in, and passes presses on
 * without working out any zoom itself. The percentage and the enabled buttons change only through
 * setZoom(), so whoever handles a press must hand the new state back. Keyboard shortcuts go
 * through the same buttons and so follow the same enabled state.
 */
#include "TolvaneKit/views/computer/ComputerZoomControl.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace tolvane {

ComputerZoomControl::ComputerZoomControl(bool compact, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("computer-zoom-control"));
    setAccessibleName(QStringLiteral("Zoom"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? 6 : 8, 0, compact ? 6 : 8, 0);
    row->setSpacing(0);
    ComputerCapsuleButton::Look symbol;
    symbol.font = DesignFont::system(14, QFont::Bold);
    symbol.height = 40;
    symbol.fixedWidth = compact ? 30 : 40;
    symbol.symbolSide = 14;
    symbol.padding = 0;
    // Adds each button to the row as it is made, so the order of the calls is the order on screen;
    // that is why zoom in is made last.
    const auto make = [this, row, &symbol](const QString& name, const QString& label, const QString& id) {
        auto* button = new ComputerCapsuleButton(QString(), name, symbol, this);
        button->setObjectName(id);
        button->setAccessibleName(label);
        button->setToolTip(label);
        row->addWidget(button);
        return button;
    };
    m_out = make(QStringLiteral("minus"), QStringLiteral("Zoom out"), QStringLiteral("computer-zoom-out"));
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("computer-zoom-percent"));
    QFont digits = DesignFont::system(13, QFont::DemiBold);
    m_percent->setFont(digits);
    m_percent->setAlignment(Qt::AlignCenter);
    // Keeps the buttons from shifting as the digits change, while the text fits. Without Fit, the
    // compact row needs 12 + 60 + 38 = 110 pixels and the regular one 16 + 80 + 46 = 142.
    m_percent->setMinimumWidth(compact ? 38 : 46);
    m_percent->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(m_percent);
    ComputerCapsuleButton::Look fitLook;
    fitLook.font = DesignFont::system(13, QFont::DemiBold);
    fitLook.height = 40;
    fitLook.padding = compact ? 5 : 8;
    m_fit = new ComputerCapsuleButton(QStringLiteral("Fit"), QString(), fitLook, this);
    m_fit->setObjectName(QStringLiteral("computer-zoom-fit"));
    m_fit->setAccessibleName(QStringLiteral("Fit to screen"));
    m_fit->setToolTip(QStringLiteral("Fit to screen"));
    row->addWidget(m_fit);
    m_in = make(QStringLiteral("plus"), QStringLiteral("Zoom in"), QStringLiteral("computer-zoom-in"));
    connect(m_out, &QAbstractButton::clicked, this, &ComputerZoomControl::zoomOutPressed);
    connect(m_fit, &QAbstractButton::clicked, this, &ComputerZoomControl::fitPressed);
    connect(m_in, &QAbstractButton::clicked, this, &ComputerZoomControl::zoomInPressed);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Must come after all the buttons exist, since it sets the state of each; it gives the control
    // a valid look before the first real zoom arrives.
    setZoom(ComputerZoomState{});
}

// The shortcuts belong to scope and work while it or a child of it has focus. Call this once per
// scope: Qt treats two shortcuts with the same keys in one context as ambiguous and does not emit
// activated for them.
void ComputerZoomControl::installShortcuts(QWidget* scope)
{
    const auto bind = [this, scope](QKeySequence keys, ComputerCapsuleButton* button) {
        auto* shortcut = new QShortcut(keys, scope);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, button, [button] {
            // The shortcut stays alive while the control is hidden, and click() would still work
            // then, hence the visibility check.
            if (button->isEnabled() && button->isVisible()) button->click();
        });
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), m_out);
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), m_fit);
    // Both keys are bound because on many layouts plus is Shift with the equals key.
    bind(QKeySequence(Qt::CTRL | Qt::Key_Equal), m_in);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Plus), m_in);
}

void ComputerZoomControl::setZoom(const ComputerZoomState& zoom)
{
    m_zoom = zoom;
    m_percent->setText(zoom.percentLabel());
    m_percent->setAccessibleName(zoom.percentLabel());
    m_out->setEnabled(zoom.canZoomOut());
    m_fit->setEnabled(zoom.isZoomed());
    m_in->setEnabled(zoom.canZoomIn());
}

void ComputerZoomControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the outline inside the widget. At a height of 40 the box is 38 high, and the
    // radius of 19 makes the ends full half circles.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    // The shadow goes first, 2 pixels lower; the fill over it is 153 of 255, or 60 percent opaque,
    // so what lies behind stays faintly visible.
    p.fillPath(capsule.translated(0, 2), QColor(0, 0, 0, 40));
    p.fillPath(capsule, QColor(0, 0, 0, 153));
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    p.drawPath(capsule);
}

} // namespace tolvane
