/*
 * Turns mouse drags and accessibility actions on a small painted grip into signals a list can act
 * on. A left press records the start height, later moves report the distance from it, and the
 * release reports the end if a drag had begun. Accessibility actions bypass the mouse state and go
 * through step(). A handle starts out disabled, so setAllowed() has to enable it before it reports
 * anything.
 */
#include "TolvaneKit/views/settings/helpermodels/HelperModelDragHandle.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>

#include <cmath>

namespace tolvane {

namespace {

const QString helperMoveUp = QStringLiteral("Move up");
const QString helperMoveDown = QStringLiteral("Move down");

/// The handle as a screen reader sees it: a button with the two step actions.
class HelperDragHandleAccessible final : public QAccessibleWidget {
public:
    explicit HelperDragHandleAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }
    QStringList actionNames() const override { return {helperMoveUp, helperMoveDown}; }
    void doAction(const QString& name) override
    {
        auto* handle = static_cast<HelperModelDragHandle*>(widget());
        if (name == helperMoveUp) handle->step(-1);
        else if (name == helperMoveDown) handle->step(+1);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* helperDragHandleFactory(const QString& className, QObject* object)
{
    // The match is on the meta-object name, namespace included; null for other objects lets Qt try
    // its other factories.
    if (className == QLatin1String("tolvane::HelperModelDragHandle") && object && object->isWidgetType())
        return new HelperDragHandleAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

HelperModelDragHandle::HelperModelDragHandle(const QString& rowKey, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_rowKey(rowKey)
{
    static const bool installed = [] {
        QAccessible::installFactory(helperDragHandleFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("helper-model-drag-") + rowKey);
    setAccessibleName(QStringLiteral("Reorder ") + label);
    setAccessibleDescription(QStringLiteral("Drag up or down to change priority order"));
    setFixedSize(34, 32);
    setCursor(Qt::OpenHandCursor);
}

void HelperModelDragHandle::setAllowed(bool enabled, bool canMoveUp, bool canMoveDown)
{
    // Stored before the early return, since a row can gain or lose a neighbour while enabled stays
    // the same. Neither flag affects the painting, so no update() is needed for them.
    m_canMoveUp = canMoveUp;
    m_canMoveDown = canMoveDown;
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    update();
}

bool HelperModelDragHandle::step(int direction)
{
    if (!m_enabled) return false;
    if (direction < 0 ? !m_canMoveUp : !m_canMoveDown) return false;
    Q_EMIT stepMove(direction < 0 ? -1 : 1);
    return true;
}

void HelperModelDragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = FilterableLook::secondary(this);
    if (!m_enabled) ink.setAlphaF(0.35);
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QPointF centre = QRectF(rect()).center();
    // At the fixed size the centre is (17, 16), so the lines run from x 10 to 24 at y 11, 16 and
    // 21.
    for (int i = -1; i <= 1; ++i)
        painter.drawLine(QPointF(centre.x() - 7, centre.y() + i * 5), QPointF(centre.x() + 7, centre.y() + i * 5));
}

void HelperModelDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    // Global, so the distance stays right even if the handle itself moves under the pointer.
    m_pressY = event->globalPosition().y();
    event->accept();
}

void HelperModelDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) return QWidget::mouseMoveEvent(event);
    const double translation = event->globalPosition().y() - m_pressY;
    // Tested only until the drag starts: 1.5 is ignored and 2 starts it, after which even a return
    // to 0 is reported.
    if (!m_dragging && std::abs(translation) < dragThreshold) return;
    m_dragging = true;
    if (m_enabled) Q_EMIT dragChanged(translation);
    event->accept();
}

void HelperModelDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) return QWidget::mouseReleaseEvent(event);
    // Kept aside so both flags are already clear when receivers of dragEnded run.
    const bool wasDragging = m_dragging;
    m_pressed = false;
    m_dragging = false;
    if (wasDragging && m_enabled) Q_EMIT dragEnded();
    event->accept();
}

} // namespace tolvane
