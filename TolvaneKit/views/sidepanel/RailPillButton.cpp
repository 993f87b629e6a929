/*
 * Draws a capsule button that toggles the store's panel and tells assistive technology its state.
 * A click only asks the store to change; the store's signals then run refresh, which updates the
 * label, the tooltip and the spoken value and asks for a repaint. Painting and hit testing both
 * start from frame(), which leaves room above and to the right for the badge. The badge and the
 * accessible value read the same store total.
 */
#include "TolvaneKit/views/sidepanel/RailPillButton.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailCountBadge.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAccessibleWidget>

namespace tolvane {

namespace {
// Room around the frame for the badge that stands over its corner.
constexpr int kRailBadgeRoomTop = 8;
// The badge reaches 4 past the frame's right edge and 6 above its top, so each room leaves 2 to
// spare.
constexpr int kRailBadgeRoomRight = 6;

/// The pill as assistive technology sees it: a button whose value is "N waiting".
class RailPillAccessible final : public QAccessibleWidget {
public:
    explicit RailPillAccessible(RailPillButton* pill)
        : QAccessibleWidget(pill, QAccessible::Button)
    {
    }

    // Asks the pill for its value at the time of the call, so a reader gets the store's present
    // total and not the one last announced.
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) return static_cast<RailPillButton*>(widget())->accessibleValue();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }

    void doAction(const QString& actionName) override
    {
        auto* pill = static_cast<RailPillButton*>(widget());
        if (actionName == pressAction()) {
            // click() sends the same clicked signal as the mouse, so this press toggles the store
            // too; a disabled pill ignores it.
            if (pill->isEnabled()) pill->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// Qt looks up interfaces by class name, and null leaves an object to the other factories. The name
// must match the class with its namespace, or the pill loses its spoken value.
QAccessibleInterface* railPillFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tolvane::RailPillButton") && object && object->isWidgetType())
        return new RailPillAccessible(static_cast<RailPillButton*>(object));
    return nullptr;
}

} // namespace

RailPillButton::RailPillButton(RailStore* store, QWidget* parent)
    : QAbstractButton(parent)
    , m_store(store)
{
    // The factory serves the whole process, so the static installs it once, with the first pill,
    // however many are made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(railPillFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("session-header-rail"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] { m_store->setOpen(!m_store->isOpen(), QStringLiteral("pill")); });
    connect(store, &RailStore::openChanged, this, &RailPillButton::refresh);
    connect(store, &RailStore::snapshotChanged, this, &RailPillButton::refresh);
    connect(store, &RailStore::statusChanged, this, &RailPillButton::refresh);
    refresh();
}

QSize RailPillButton::sizeHint() const
{
    // 40 + 6 by 38 + 8 makes a widget of 46 by 46.
    return QSize(frameWidth + kRailBadgeRoomRight, frameHeight + kRailBadgeRoomTop);
}

QRect RailPillButton::frame() const
{
    return QRect(0, kRailBadgeRoomTop, frameWidth, frameHeight);
}

QString RailPillButton::accessibleValue() const
{
    const qint64 total = m_store->badge();
    return total >= 1 ? QString::number(total) + QStringLiteral(" waiting") : QString();
}

void RailPillButton::refresh()
{
    const QString label = m_store->isOpen() ? QStringLiteral("Hide rail") : QStringLiteral("Show rail");
    setAccessibleName(label);
    setToolTip(label);
    const QString value = accessibleValue();
    // Only a changed value is announced: opening or closing the panel with the same total sends no
    // event. The value is remembered even while no assistive technology is active.
    if (value != m_spokenValue) {
        m_spokenValue = value;
        if (QAccessible::isActive()) {
            QAccessibleEvent changed(this, QAccessible::ValueChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
    update();
}

// Takes clicks inside the capsule only, so the badge room and the frame's corners do not toggle.
// Half the height of 38 gives a radius of 19, hence the round ends.
bool RailPillButton::hitButton(const QPoint& pos) const
{
    QPainterPath capsule;
    const QRectF f(frame());
    capsule.addRoundedRect(f, f.height() / 2, f.height() / 2);
    return capsule.contains(QPointF(pos));
}

void RailPillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF f(frame());
    const bool open = m_store->isOpen();
    if (open) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(RedesignPalette::accent.resolve(this));
        painter.drawRoundedRect(f, f.height() / 2, f.height() / 2);
    }
    // The frame's centre is (20, 27), so the symbol starts at (11, 18).
    const QRectF symbol(f.center().x() - 9, f.center().y() - 9, 18, 18);
    SymbolIcon::paint(painter, symbol, QStringLiteral("sidebar.right"),
                      (open ? RedesignPalette::accentInk : RedesignPalette::text).resolve(this));
    if (hasFocus()) {
        painter.setPen(QPen(RedesignPalette::accent.resolve(this), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 so that the stroke, which spreads 0.75 to either side of its path, stays
        // within the frame.
        painter.drawRoundedRect(f.adjusted(1, 1, -1, -1), f.height() / 2, f.height() / 2);
    }
    const qint64 total = m_store->badge();
    if (total >= 1) {
        // A badge 20 wide starts at x 24 and y 2. A wider one grows to the left, so its right edge
        // stays at 44 of the widget's 46.
        const QSize badge = RailCountBadge::size(total);
        // Its top-trailing corner on the frame's, then 4 pt right and 6 pt up.
        const QRectF at(f.x() + f.width() + 4 - badge.width(), f.top() - 6, badge.width(), badge.height());
        RailCountBadge::paint(painter, at, total, this);
    }
}

} // namespace tolvane
