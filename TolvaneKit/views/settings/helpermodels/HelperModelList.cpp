#include "TolvaneKit/views/settings/helpermodels/HelperModelList.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/models/helpermodels/HelperModelOrderLogic.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDragHandle.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDragImage.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelDropIndicator.h"
#include "TolvaneKit/views/settings/helpermodels/HelperModelRowFrameReader.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

const QString allowedHelpersID = QStringLiteral("models.allowed-helpers");

QLabel* helperListLabel(const QString& text, const QFont& font, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, FilterableLook::secondary(parent));
        label->setPalette(p);
    }
    return label;
}

bool helperListSameShape(const QList<HelperModelRow>& a, const QList<HelperModelRow>& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const HelperModelRow& x = a.at(i);
        const HelperModelRow& y = b.at(i);
        if (x.rowKey() != y.rowKey() || x.label != y.label || x.cliLabel != y.cliLabel || x.lastLimit != y.lastLimit)
            return false;
    }
    return true;
}

} // namespace

HelperModelList::HelperModelList(Clock* clock, std::optional<QString> highlightedSetting, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_highlighted(std::move(highlightedSetting))
{
    setObjectName(QStringLiteral("helper-models-list"));
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(10);
    // Room above the first row and below the last for the indicator of a drop at either end.
    m_column->setContentsMargins(0, m_column->spacing(), 0, m_column->spacing());
    m_indicator = new HelperModelDropIndicator(this);
    m_slot = new HelperModelDragSlot(this);
    m_slot->hide();
    m_image = new HelperModelDragImage(m_clock, this);
}

void HelperModelList::setRows(const QList<HelperModelRow>& flashRows, bool saving)
{
    const bool rebuildNeeded = !helperListSameShape(m_rows, flashRows);
    m_rows = flashRows;
    m_saving = saving;
    const QList<QWidget*> made = rebuildNeeded ? rebuild() : QList<QWidget*>();
    refreshStates();
    if (made.isEmpty()) return;
    // Shown now, with their states set (a switch shown first would slide to its
    // state), not at the next pass of the event loop: a layout leaves a hidden
    // widget where it was made, and a drag starting before then would freeze
    // frames the rows do not have.
    for (QWidget* w : made) w->show();
    m_column->activate();
    takeFrames();
}

QList<QWidget*> HelperModelList::rebuild()
{
    QList<QWidget*> made;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == m_slot || w == m_image) continue;
        // Gone at once for the frames and the screen; deleted once its signals are done.
        w->setProperty("helperRowKey", QVariant());
        w->hide();
        w->deleteLater();
    }
    if (m_drag.dragging()) {
        // The dragged row's handle goes with the old rows, and its release with it.
        m_drag.finishDrag(QString(), {});
        endDragLook();
    }
    while (QLayoutItem* item = m_column->takeAt(0)) delete item;
    m_rowWidgets.clear();
    m_handles.clear();
    m_switches.clear();
    m_switchKeys.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QWidget* row = makeRow(m_rows.at(i), i);
        m_column->addWidget(row);
        made.append(row);
        if (i + 1 < m_rows.size()) {
            auto* divider = new QWidget(this);
            divider->setFixedHeight(1);
            divider->setAutoFillBackground(true);
            QPalette line = divider->palette();
            line.setColor(QPalette::Window, FilterableLook::withAlpha(FilterableLook::secondary(this), 0.25));
            divider->setPalette(line);
            m_column->addWidget(divider);
            made.append(divider);
        }
    }
    m_column->activate();
    takeFrames();
    return made;
}

QWidget* HelperModelList::makeRow(const HelperModelRow& row, qsizetype)
{
    const QString key = row.rowKey();
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* handle = new HelperModelDragHandle(key, row.label, content);
    line->addWidget(handle);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(helperListLabel(row.label, FilterableLook::body(), content, false));
    texts->addWidget(helperListLabel(row.cliLabel, FilterableLook::caption(), content, true));
    if (row.lastLimit)
        texts->addWidget(helperListLabel(QStringLiteral("Last limit: ") + row.lastLimit->at, FilterableLook::caption(), content, true));
    line->addLayout(texts, 1);
    auto* toggle = new AccentSwitch(QString(), content);
    toggle->setObjectName(QStringLiteral("helper-model-row-") + key);
    toggle->setAccessibleName(row.label);
    toggle->installEventFilter(this);
    line->addWidget(toggle, 0, Qt::AlignVCenter);

    auto* wrapper = new SettingsV2SettingHighlight(allowedHelpersID, content, m_highlighted, this);
    wrapper->setProperty("helperRowKey", key);
    // Opaque: repainting a row's area paints the row alone, not what lies beneath it.
    wrapper->setAutoFillBackground(true);
    m_rowWidgets.insert(key, wrapper);
    m_handles.insert(key, handle);
    m_switches.insert(key, toggle);
    m_switchKeys.insert(toggle, key);

    connect(handle, &HelperModelDragHandle::dragChanged, this, [this, key](double t) { dragMoved(key, t); });
    connect(handle, &HelperModelDragHandle::dragEnded, this, [this, key] { dragFinished(key); });
    connect(handle, &HelperModelDragHandle::stepMove, this, [this, key](int step) {
        qsizetype index = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i).rowKey() == key) {
                index = i;
                break;
            }
        const QList<HelperModelRow> moved = HelperModelOrderLogic::moveFlashRows(m_rows, index, index + step);
        if (moved != m_rows) Q_EMIT reorderRequested(moved);
    });
    connect(toggle, &QAbstractButton::toggled, this, [this, key, toggle](bool on) {
        // The switch shows the server's value until an answer replaces it.
        for (const HelperModelRow& r : std::as_const(m_rows))
            if (r.rowKey() == key) {
                const QSignalBlocker quiet(toggle);
                toggle->setOn(r.enabled);
                Q_EMIT toggleRequested(r, on);
                return;
            }
    });
    return wrapper;
}

void HelperModelList::refreshStates()
{
    const qsizetype n = m_rows.size();
    for (qsizetype i = 0; i < n; ++i) {
        const HelperModelRow& row = m_rows.at(i);
        const QString key = row.rowKey();
        if (HelperModelDragHandle* h = m_handles.value(key)) h->setAllowed(!m_saving && n > 1, i > 0, i < n - 1);
        if (AccentSwitch* s = m_switches.value(key)) {
            const QSignalBlocker quiet(s);
            s->setOn(row.enabled);
            s->setEnabled(!m_saving);
        }
    }
}

void HelperModelList::takeFrames()
{
    if (m_drag.dragging()) return;
    m_drag.takeFrames(HelperModelRowFrameReader::read(this));
}

void HelperModelList::dragMoved(const QString& rowKey, double translation)
{
    const bool starting = !m_drag.dragging();
    if (starting) {
        // Frames freeze for the drag: read them from rows laid out as they show.
        m_column->activate();
        takeFrames();
    }
    m_drag.updateDrag(rowKey, translation, m_rows);
    if (!m_drag.dragging()) return;
    if (starting || m_draggedRestKey != *m_drag.draggingKey) {
        // The dragged row's resting frame, frozen with the others.
        m_draggedRestKey = *m_drag.draggingKey;
        m_draggedRest = m_drag.frames.value(m_draggedRestKey).topLeft();
    }
    if (starting) {
        takeGapTops();
        // Drawn once; from here on a move only moves the picture's window.
        if (QWidget* row = m_rowWidgets.value(rowKey)) {
            m_image->showRow(row, draggedRowTopLeft());
            m_slot->setGeometry(row->geometry());
            m_slot->show();
            m_slot->raise();
        }
    }
    placeDraggedRow();
    placeIndicator();
}

QPoint HelperModelList::draggedRowTopLeft() const
{
    // The list is mapped on every move: it may have moved on the screen since the drag began.
    return mapToGlobal(QPoint(int(m_draggedRest.x()), int(m_draggedRest.y() + m_drag.dragOffsetY)));
}

void HelperModelList::placeDraggedRow()
{
    if (!m_drag.draggingKey || !m_image->isVisible()) return;
    // At most once a frame; the last place is reached at the next one.
    m_image->follow(draggedRowTopLeft());
}

void HelperModelList::placeSlot()
{
    if (!m_drag.draggingKey) return;
    // Only a real change: setting a child's geometry, even an equal one, makes
    // Qt work out the list's opaque children again at the next paint.
    if (QWidget* row = m_rowWidgets.value(*m_drag.draggingKey); row && m_slot->geometry() != row->geometry())
        m_slot->setGeometry(row->geometry());
}

void HelperModelList::endDragLook()
{
    m_image->dismiss();
    m_slot->hide();
    m_indicator->hide();
}

bool HelperModelList::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A layout pass may move the rows: the slot and the picture follow.
    if (event->type() == QEvent::LayoutRequest && m_drag.dragging()) {
        placeDraggedRow();
        placeSlot();
        placeIndicator();
    }
    return handled;
}

void HelperModelList::takeGapTops()
{
    // The frames stay frozen while the drag runs, and so do the gaps between them.
    m_gapTops.clear();
    if (m_rows.isEmpty()) return;
    m_gapTops.reserve(m_rows.size() + 1);
    const double gap = m_column->spacing();
    const auto top = [](double y) { return int(y - HelperModelDropIndicator::height / 2.0); };
    for (const HelperModelRow& row : std::as_const(m_rows)) m_gapTops.append(top(m_drag.frames.value(row.rowKey()).top() - gap / 2));
    m_gapTops.append(top(m_drag.frames.value(m_rows.last().rowKey()).bottom() + gap / 2));
}

void HelperModelList::placeIndicator()
{
    const std::optional<qsizetype> slot = m_drag.insertionSlot(m_rows);
    if (!slot || *slot >= m_gapTops.size()) {
        m_indicator->hide();
        return;
    }
    // In the gap between two rows (or the list's margin at either end), which no row covers.
    m_indicator->place(QRect(0, m_gapTops.at(*slot), width(), HelperModelDropIndicator::height));
}

void HelperModelList::paintEvent(QPaintEvent* event)
{
    if (!m_indicator->isVisible() || !event->region().intersects(m_indicator->geometry())) return;
    QPainter painter(this);
    m_indicator->paint(painter);
}

void HelperModelList::dragFinished(const QString& rowKey)
{
    const std::optional<QList<HelperModelRow>> moved = m_drag.finishDrag(rowKey, m_rows);
    endDragLook();
    if (moved) Q_EMIT reorderRequested(*moved);
}

bool HelperModelList::eventFilter(QObject* watched, QEvent* event)
{
    const auto key = m_switchKeys.constFind(watched);
    if (key == m_switchKeys.constEnd()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = m_clock->uptimeMs();
        m_pressPos = static_cast<QMouseEvent*>(event)->globalPosition();
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressAt) {
        const qint64 held = m_clock->uptimeMs() - *m_pressAt;
        const QPointF moved = static_cast<QMouseEvent*>(event)->globalPosition() - m_pressPos;
        m_pressAt.reset();
        if (held >= holdMs && moved.manhattanLength() <= holdSlop) {
            for (const HelperModelRow& r : std::as_const(m_rows))
                if (r.rowKey() == *key) Q_EMIT holdRequested(r);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelperModelList::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The picture is a window of its own: it must not float on once the list is gone from the screen.
    if (m_drag.dragging()) {
        m_drag.finishDrag(QString(), {});
        endDragLook();
    }
}

void HelperModelList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    takeFrames();
    if (m_drag.dragging()) {
        placeDraggedRow();
        placeSlot();
        placeIndicator();
    }
}

} // namespace tolvane
