/*
 * Shows recorded interaction events in a panel with a pause button, a reporting switch and a line
 * for dropped events. The recorder's change signal leads to refresh(), which reads its state anew
 * and passes one of three sources to the list model: the rows frozen at pause, the preview rows or
 * the recent events. Pausing takes its snapshot before the recorder stops, and resuming lets the
 * model catch up from those rows. A second widget hosts the panel without a recorder, with preview
 * rows and a light or dark scheme picked by argument.
 */
#include "TolvaneKit/views/settings/LiveActivityView.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/settings/LiveActivityListView.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/views/settings/LiveActivityModel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

DesignLabel* liveActivityPanelCaption(const QString& text, const DynamicColor& color, const QString& objectName, QWidget* parent)
{
    auto* label = new DesignLabel(text, DesignFont::system(11), color, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// A missing recorder forces preview rows, whatever `previewRows` says. refresh() runs last because
// it touches the pause button, switch, dropped line and model, all of which must exist by then.
LiveActivityView::LiveActivityView(InteractionRecorder* recorder, bool previewRows, QWidget* parent)
    : QWidget(parent)
    , m_recorder(recorder)
    , m_previewRows(previewRows || !recorder)
{
    setObjectName(QStringLiteral("live-activity"));
    setAccessibleName(QStringLiteral("Live activity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* title = new DesignLabel(QStringLiteral("Live activity"), DesignFont::headline(), ConsolePalette::text, this);
    title->setObjectName(QStringLiteral("live-activity-title"));
    title->setHeading(true);
    top->addWidget(title, 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_pause = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Pause"), this);
    m_pause->setObjectName(QStringLiteral("live-activity-pause"));
    connect(m_pause, &QAbstractButton::clicked, this, &LiveActivityView::togglePause);
    top->addWidget(m_pause, 0, Qt::AlignVCenter);
    column->addLayout(top);

    m_switch = new AccentSwitch(QStringLiteral("Report every tap and click"), this);
    m_switch->setObjectName(QStringLiteral("live-activity-report"));
    m_switch->setAccessibleName(QStringLiteral("Report every tap and click"));
    // Passes on only a real difference, so a toggle that matches the recorder's state does not set
    // it again.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_recorder && m_recorder->enabled() != on) m_recorder->setEnabled(on);
    });
    column->addWidget(m_switch, 0, Qt::AlignLeft);
    column->addWidget(liveActivityPanelCaption(QStringLiteral("Tolvane records actions and outcomes. It never records typed text."),
                                          ConsolePalette::muted, QStringLiteral("live-activity-note"), this));
    // Starts empty; refresh() gives it text and shows it only when events were dropped.
    m_dropped = liveActivityPanelCaption(QString(), ConsolePalette::danger, QStringLiteral("live-activity-dropped"), this);
    column->addWidget(m_dropped);

    m_model = new LiveActivityModel(this);
    m_list = new LiveActivityListView(this);
    m_list->setObjectName(QStringLiteral("live-activity-list"));
    m_list->setAccessibleName(QStringLiteral("Recorded events"));
    m_list->setModel(m_model);
    m_list->setMinimumHeight(listMinimumHeight);
    m_list->setMaximumHeight(listMaximumHeight);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stretch gives spare height to the list, but only up to its maximum height.
    column->addWidget(m_list, 1);

    if (m_recorder) connect(m_recorder, &InteractionRecorder::changed, this, &LiveActivityView::refresh);
    Appearance::follow(this, [this] { update(); });
    refresh();
}

// Ignores the pause: it gives the current rows even while a frozen copy is shown, so togglePause()
// must call it before m_frozen is set and the recorder pauses.
QList<LiveActivityLine> LiveActivityView::rows() const
{
    if (m_previewRows || !m_recorder) return LiveActivityLines::preview();
    return LiveActivityLines::fromRecent(m_recorder->recent());
}

// Nothing for zero or negative counts, so the caller can hide the line; 3 gives "Server dropped 3
// events."
std::optional<QString> LiveActivityView::droppedText(qint64 count)
{
    if (count < 1) return std::nullopt;
    return QStringLiteral("Server dropped ") + QString::number(count) + QStringLiteral(" events.");
}

QLabel* LiveActivityView::droppedLine() const { return m_dropped; }

// With a recorder, its own paused flag decides the direction; without one, the presence of
// m_frozen stands for it, so the button also works on preview rows.
void LiveActivityView::togglePause()
{
    const bool paused = m_recorder ? m_recorder->isPaused() : m_frozen.has_value();
    if (paused) {
        if (m_recorder) m_recorder->resume();
        m_frozen.reset();
    } else {
        // Taken before pause(), so the copy holds what was recorded up to the press, and a refresh
        // caused by pausing would already find it.
        m_frozen = rows();
        if (m_recorder) m_recorder->pause();
    }
    // Needed even though the recorder signals changes: without a recorder nothing else would
    // update the button and list, and after a resume the list must leave the frozen rows now that
    // they are dropped.
    refresh();
}

void LiveActivityView::refresh()
{
    const bool paused = m_recorder ? m_recorder->isPaused() : m_frozen.has_value();
    m_pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m_pause->setAccessibleName(m_pause->text());
    {
        // Setting the switch from the recorder must not emit toggled, which would be taken for the
        // owner's choice. The blocker ends with this scope, before the switch is enabled or
        // disabled.
        const QSignalBlocker block(m_switch);
        // Without a recorder the switch shows on, and the next step disables it, since there is
        // nothing to turn off.
        m_switch->setOn(m_recorder ? m_recorder->enabled() : true);
    }
    m_switch->setEnabled(m_recorder != nullptr);
    const std::optional<QString> dropped = droppedText(m_recorder ? m_recorder->droppedCount() : 0);
    m_dropped->setText(dropped.value_or(QString()));
    m_dropped->setVisible(dropped.has_value());
    // The frozen copy comes first, so a change signal during a pause leaves the list still. After
    // resuming, follow() compares the events with those rows and, where they still join up, just
    // inserts the new ones on top.
    if (m_frozen) m_model->setLines(*m_frozen);
    else if (m_previewRows || !m_recorder) m_model->setLines(LiveActivityLines::preview());
    else m_model->follow(m_recorder->recent());
}

// Paints the panel's rounded background and edge itself. Colours are resolved on each paint, so
// the update() in the appearance callback is enough to recolour it.
void LiveActivityView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the 1 pixel pen inside the widget: at a width of 100 the path
    // runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, ConsolePalette::panel.resolve(this));
    QColor edge = ConsolePalette::accent.resolve(this);
    edge.setAlphaF(0.35f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(path);
    QWidget::paintEvent(event);
}

// Only the presence of the dark argument matters; without it the scheme is set to light rather
// than left to the system.
LiveActivityFixtureView::LiveActivityFixtureView(const QStringList& arguments, QWidget* parent)
    : QWidget(parent)
    , m_dark(arguments.contains(darkArgument()))
{
    setObjectName(QStringLiteral("live-activity-fixture"));
    setWindowTitle(QStringLiteral("Diagnostics"));
    setAccessibleName(QStringLiteral("Diagnostics"));
    Appearance::setSchemeOverride(this, m_dark ? ColorScheme::dark : ColorScheme::light);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new DesignLabel(QStringLiteral("Diagnostics"), DesignFont::title3(), ConsolePalette::text, this);
    title->setObjectName(QStringLiteral("live-activity-fixture-title"));
    title->setHeading(true);
    title->setContentsMargins(16, 12, 16, 0);
    column->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(16, 16, 16, 16);
    // No recorder and preview rows: the panel shows fixed sample content, and its switch is
    // disabled.
    m_panel = new LiveActivityView(nullptr, true, body);
    inner->addWidget(m_panel);
    // Takes the height left over below the panel, so the panel stays at the top of a tall window.
    inner->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget turns it on: the console background shows through
    column->addWidget(scroll, 1);
    resize(480, 440);
}

// Fills the whole widget with the console background; the scroll area and its body leave theirs
// unfilled so that it stays visible behind the panel.
void LiveActivityFixtureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), ConsolePalette::background.resolve(this));
    QWidget::paintEvent(event);
}

} // namespace tolvane
