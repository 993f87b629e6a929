/*
 * Works out where a popup goes beside its anchor and keeps it there. place is pure arithmetic on
 * rectangles: chooseStart picks the side on one axis and clampInto shifts the result into the
 * area. keepBeside attaches one Keeper to the popup, which stores the latest anchor, side and gap
 * and runs place again from an event filter on show and resize. Geometry is in global coordinates
 * throughout.
 */
#include "TolvaneKit/components/PopupPlacement.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace tolvane::PopupPlacement {

namespace {

/// Where the popup starts along one axis: after the anchor (below, right) or
/// before it (above, left), as the rule says. Ends are exclusive.
int chooseStart(int anchorStart, int anchorLength, int areaStart, int areaLength, int length, int gap, bool preferAfter)
{
    // Example with an anchor at 700 of length 30, an area from 0 to 800, a popup of 200 and a gap
    // of 4: after starts at 734 with 66 of room, which is too little; before starts at 496 with
    // 696 of room, so the popup flips to 496.
    const int anchorEnd = anchorStart + anchorLength;
    const int areaEnd = areaStart + areaLength;
    const int afterStart = anchorEnd + gap;
    const int beforeStart = anchorStart - gap - length;
    const int roomAfter = areaEnd - afterStart;
    const int roomBefore = beforeStart + length - areaStart;
    const bool fitsAfter = roomAfter >= length;
    const bool fitsBefore = roomBefore >= length;
    bool after = preferAfter;
    // When neither side fits, the larger room wins and a tie keeps the preferred side, which is
    // why this line compares with >= and the next with >.
    if (preferAfter && !fitsAfter) after = fitsBefore ? false : roomAfter >= roomBefore;
    if (!preferAfter && !fitsBefore) after = fitsAfter ? true : roomAfter > roomBefore;
    return after ? afterStart : beforeStart;
}

int clampInto(int start, int length, int areaStart, int areaLength)
{
    // The inner max keeps the upper bound from falling below areaStart when the popup is longer
    // than the area; std::clamp requires ordered bounds. Such a popup then starts at areaStart.
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

constexpr const char* kKeeperName = "popup-placement-keeper";

/// Places its popup again whenever the popup is shown or resized.
class Keeper final : public QObject {
public:
    // The popup is the parent, so the keeper is destroyed with it and needs no other owner.
    Keeper(QWidget* popup, const QRect& anchor, Side side, int gap)
        : QObject(popup), m_popup(popup), m_anchor(anchor), m_side(side), m_gap(gap)
    {
        setObjectName(QString::fromLatin1(kKeeperName));
        popup->installEventFilter(this);
    }

    void setAnchor(const QRect& anchor, Side side, int gap)
    {
        m_anchor = anchor;
        m_side = side;
        m_gap = gap;
    }

    void apply()
    {
        // Resizing or moving the popup below can deliver a Resize event straight back to
        // eventFilter; the flag stops that from starting a nested placement.
        if (!m_popup || m_applying) return;
        m_applying = true;
        QScreen* screen = screenFor(m_anchor, m_popup);
        const QRect area = screen ? screen->availableGeometry() : QRect();
        // The window's frame (decorations) counts: it is what must stay on screen.
        const QSize frame = m_popup->frameSize() - m_popup->size();
        const QSize size = m_popup->frameSize();
        if (area.isValid()) {
            const QRect to = place(m_anchor, size, area, m_side, m_gap);
            // place works with the framed size but resize() expects the size without the frame, so
            // the frame is subtracted. The sizes differ only when the area was too small for the
            // popup.
            if (to.size() != size) m_popup->resize(to.size() - frame);
            if (m_popup->pos() != to.topLeft()) m_popup->move(to.topLeft());
        }
        m_applying = false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_popup && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) apply();
        // Returning false lets the popup still handle the event itself.
        return false;
    }

private:
    QPointer<QWidget> m_popup;
    QRect m_anchor;
    Side m_side;
    int m_gap;
    bool m_applying = false;
};

} // namespace

QRect place(const QRect& anchor, const QSize& size, const QRect& area, Side side, int gap)
{
    // The size is cut to the area before a side is chosen, so the room tests use the size the
    // popup will really have; negative sizes become zero.
    const QSize s = size.boundedTo(area.size()).expandedTo(QSize(0, 0));
    int x = 0;
    int y = 0;
    if (side == Side::over) {
        x = anchor.x() + (anchor.width() - s.width()) / 2;
        y = anchor.y() + (anchor.height() - s.height()) / 2;
    } else if (side == Side::below || side == Side::above) {
        y = chooseStart(anchor.y(), anchor.height(), area.y(), area.height(), s.height(), gap, side == Side::below);
        x = anchor.x();
    } else {
        x = chooseStart(anchor.x(), anchor.width(), area.x(), area.width(), s.width(), gap, side == Side::right);
        y = anchor.y();
    }
    return QRect(QPoint(clampInto(x, s.width(), area.x(), area.width()), clampInto(y, s.height(), area.y(), area.height())),
                 s);
}

QScreen* screenFor(const QRect& anchor, const QWidget* fallback)
{
    // No screen is found when the anchor's centre lies outside all of them; the fallback's parent
    // is then asked before the fallback itself.
    if (QScreen* screen = QGuiApplication::screenAt(anchor.center())) return screen;
    if (fallback) {
        if (const QWidget* parent = fallback->parentWidget())
            if (QScreen* screen = parent->screen()) return screen;
        if (QScreen* screen = fallback->screen()) return screen;
    }
    return QGuiApplication::primaryScreen();
}

void keepBeside(QWidget* popup, const QRect& anchor, Side side, int gap)
{
    if (!popup) return;
    // The keeper has no meta-object of its own: it is found by its name.
    auto* keeper = static_cast<Keeper*>(popup->findChild<QObject*>(QString::fromLatin1(kKeeperName), Qt::FindDirectChildrenOnly));
    // Reusing the keeper replaces the old anchor; a second one would also filter the events and
    // pull the popup back to its own anchor.
    if (keeper) keeper->setAnchor(anchor, side, gap);
    else keeper = new Keeper(popup, anchor, side, gap);
    keeper->apply();
}

QRect globalRect(const QWidget* widget)
{
    if (!widget) return {};
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace tolvane::PopupPlacement
