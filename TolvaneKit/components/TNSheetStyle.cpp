/*
 * Puts the sheet colour behind a root widget and strips frames and backgrounds from the scroll
 * areas inside it. The first call for a root attaches a watcher and the appearance followers;
 * later calls only restyle. The watcher paints the colour ahead of the root's own painting and
 * restyles at each show, which picks up scroll areas added in the meantime.
 */
#include "TolvaneKit/components/TNSheetStyle.h"

#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

namespace tolvane::TNSheetStyle {

namespace {

// Dynamic property that marks a root as set up, so that a repeated call adds no second watcher.
constexpr const char* kMarker = "tolvaneSheetStyle";

void style(QWidget* root)
{
    root->update();
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        area->setFrameShape(QFrame::NoFrame);
        area->setAutoFillBackground(false);
        area->viewport()->setAutoFillBackground(false);
        if (auto* view = qobject_cast<QAbstractItemView*>(area)) {
            QPalette itemPalette = view->palette();
            // Item views also paint from these palette roles, so turning off the automatic fill is
            // not enough for them.
            itemPalette.setColor(QPalette::Base, Qt::transparent);
            itemPalette.setColor(QPalette::AlternateBase, Qt::transparent);
            view->setPalette(itemPalette);
        }
        // QScrollArea turns on automatic filling for the widget it is given, which would hide the
        // sheet colour.
        if (QWidget* inner = area->viewport()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            inner->setAutoFillBackground(false);
    }
}

// A child of the root it watches, so it is deleted along with it.
class Watcher final : public QObject {
public:
    explicit Watcher(QWidget* root)
        : QObject(root)
        , m_root(root)
    {
        root->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_root) return false;
        if (event->type() == QEvent::Show) {
            style(m_root);
        } else if (event->type() == QEvent::Paint) {
            // The sheet colour goes behind whatever the view paints itself.
            QPainter painter(m_root);
            painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), RedesignPalette::sheet.resolve(m_root));
        }
        // The event is never consumed: the root still handles its show and paint, and its own
        // drawing lands on top of the fill.
        return false;
    }

private:
    QWidget* m_root;
};

} // namespace

void apply(QWidget* root)
{
    if (!root) return;
    if (!root->property(kMarker).toBool()) {
        root->setProperty(kMarker, true);
        new Watcher(root);
        DesignQtPalette::follow(root); // a sheet is its own window: it inherits no palette
        Appearance::follow(root, [root] { style(root); });
        return;
    }
    style(root);
}

} // namespace tolvane::TNSheetStyle
