// The two line views of the reach block: one machine's line and the group.
#include "TolvaneKit/views/machines/MachineNotAnsweringLine.h"
#include "TolvaneKit/views/machines/OfflineMachinesLine.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/machines/MachineReachLine.h"
#include "TolvaneKit/models/machines/OfflineMachineHides.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tolvane {

namespace {

// Starts from the widget's own font, so the family and other traits carry over and only size and
// weight change. A design size of 12.5 becomes 12.5 × 0.75 = 9.375 points.
QFont reachLineFont(const QWidget* widget, double points, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPointSizeF(points * 0.75); // design points are pixels at 96 dpi
    font.setWeight(weight);
    return font;
}

// The fixed size of 6 belongs together with the 3 px radius in paintReachDot(): half the side
// makes the square a circle, so change both at once.
QLabel* reachLineDot(QWidget* parent)
{
    auto* dot = new QLabel(parent);
    dot->setObjectName(QStringLiteral("rail-machine-dot"));
    dot->setFixedSize(6, 6);
    return dot;
}

// The colour is also kept as the "dotColor" property, where it can be read as a QColor without
// parsing the style sheet.
void paintReachDot(QLabel* dot, const QColor& colour)
{
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(colour.name()));
    dot->setProperty("dotColor", colour);
}

// Shared by both kinds of line, so their buttons carry the same object name. Font and colours are
// left to the caller.
QPushButton* reachLineButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("rail-reach-retry"));
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The button can be reached with Tab, but a click does not take the keyboard focus away from
    // where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// ---- MachineNotAnsweringLine -------------------------------------------------

MachineNotAnsweringLine::MachineNotAnsweringLine(QString machineName, QDateTime since, bool slow, bool withRetry,
                                                 QWidget* parent)
    : QWidget(parent), m_name(std::move(machineName)), m_since(std::move(since)), m_slow(slow)
{
    setObjectName(QStringLiteral("rail-machine-not-answering"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 4, 14, 4);
    row->setSpacing(8);
    m_dot = reachLineDot(this);
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(reachLineFont(this, 12.5));
    row->addWidget(m_label, 1);
    // Without a button m_retry stays null, which is why the colour callback below tests it first.
    if (withRetry && !slow) {
        m_retry = reachLineButton(QStringLiteral("Retry"), this);
        m_retry->setFont(reachLineFont(this, 12.5, QFont::Medium));
        connect(m_retry, &QPushButton::clicked, this, &MachineNotAnsweringLine::retryRequested);
        row->addWidget(m_retry);
    }
    // Only the dot tells slow from silent by colour; the text is muted in both cases. Colours are
    // resolved inside the callback so that each call picks up the current appearance.
    Appearance::follow(this, [this] {
        const QColor muted = RedesignPalette::muted.resolve(this);
        paintReachDot(m_dot, m_slow ? RedesignPalette::statusIdle.resolve(this) : muted);
        m_label->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
        if (m_retry)
            m_retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }")
                                       .arg(RedesignPalette::accent.resolve(this).name()));
    });
}

qint64 MachineNotAnsweringLine::seconds(const QDateTime& since, const QDateTime& now)
{
    const qint64 ms = since.msecsTo(now);
    // Rounds down, so 59,999 ms counts as 59. A `since` later than `now` gives a negative
    // difference and also ends up as 0, so the counter cannot show a negative number.
    return ms < 1000 ? 0 : ms / 1000;
}

QString MachineNotAnsweringLine::text(const QString& machineName, qint64 seconds, bool slow)
{
    if (!slow) return machineName + QStringLiteral(" · not answering");
    // The counter's last value is 59: at 59 the text is "<name> · slow · 59s", at 60 it is "<name>
    // · slow". After that the text no longer depends on the time.
    if (seconds >= 60) return machineName + QStringLiteral(" · slow");
    return machineName + QStringLiteral(" · slow · ") + QString::number(seconds) + QLatin1Char('s');
}

// The constructor leaves the label empty, so a new line needs this call before text() says
// anything. The accessible name gets the same string, which keeps what is read aloud in step with
// what is drawn.
void MachineNotAnsweringLine::showAt(const QDateTime& now)
{
    const QString shown = text(m_name, seconds(m_since, now), m_slow);
    m_label->setText(shown);
    setAccessibleName(shown);
}

QString MachineNotAnsweringLine::text() const { return m_label->text(); }

// ---- OfflineMachinesLine -----------------------------------------------------

OfflineMachinesLine::OfflineMachinesLine(QStringList names, QWidget* parent) : QWidget(parent), m_names(std::move(names))
{
    setObjectName(QStringLiteral("rail-machines-offline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 2, 14, 2);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel* dot = reachLineDot(this);
    row->addWidget(dot, 0, Qt::AlignVCenter);
    m_label = new QLabel(OfflineMachineHides::offlineText(m_names), this);
    m_label->setObjectName(QStringLiteral("rail-machines-offline-text"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(reachLineFont(this, 12.5));
    m_label->setToolTip(m_names.join(QStringLiteral(", ")));
    // QLabel has no clicked signal, so mouse releases on it are picked up in eventFilter().
    m_label->installEventFilter(this);
    // The hand cursor appears under the same condition that toggle() checks, so it promises a
    // click only where one does something.
    if (m_names.size() > 1) m_label->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_label, 1);
    auto* retry = reachLineButton(QStringLiteral("Retry"), this);
    retry->setFont(reachLineFont(this, 12.5));
    // Matches the 28 px height of the hide button beside it.
    retry->setMinimumHeight(28);
    connect(retry, &QPushButton::clicked, this, &OfflineMachinesLine::retryRequested);
    row->addWidget(retry);
    auto* hide = new QPushButton(this);
    hide->setObjectName(QStringLiteral("rail-machines-offline-hide"));
    const QString hideLabel = m_names.size() == 1 ? QStringLiteral("Hide until it comes back online")
                                                  : QStringLiteral("Hide until they come back online");
    // The button shows only an icon, so this sentence is the one thing that names it for assistive
    // tools; the tooltip gives the same words to mouse users.
    hide->setAccessibleName(hideLabel);
    hide->setToolTip(hideLabel);
    hide->setFlat(true);
    hide->setFixedSize(28, 28);
    hide->setCursor(Qt::PointingHandCursor);
    connect(hide, &QPushButton::clicked, this, &OfflineMachinesLine::hideRequested);
    row->addWidget(hide);
    column->addLayout(row);
    m_list = new QLabel(m_names.join(QStringLiteral(", ")), this);
    m_list->setObjectName(QStringLiteral("rail-machines-offline-names"));
    m_list->setTextFormat(Qt::PlainText);
    m_list->setWordWrap(true);
    m_list->setFont(reachLineFont(this, 12));
    // The indent of 14 equals the dot's width of 6 plus the row spacing of 8, so the names start
    // under the text and not under the dot.
    m_list->setContentsMargins(14, 0, 0, 0);
    // The names start folded away; toggle() unfolds them.
    m_list->hide();
    column->addWidget(m_list);
    // dot, hide and retry are not members, so the callback carries their pointers. They are
    // children of this widget and live as long as it does.
    Appearance::follow(this, [this, dot, hide, retry] {
        const QColor muted = RedesignPalette::muted.resolve(this);
        paintReachDot(dot, muted);
        const QString ink = QStringLiteral("color: %1;").arg(muted.name());
        m_label->setStyleSheet(ink);
        m_list->setStyleSheet(ink);
        retry->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; }").arg(ink));
        const double dpr = devicePixelRatioF();
        // Rendered in device pixels and then tagged with the ratio: at a ratio of 2 the image is
        // 24 pixels wide and still counts as 12 logical ones. Without the tag it would count as
        // 24. The colour is part of the image, so it is made again whenever the colours are.
        QImage mark = SymbolIcon::symbolImage(QStringLiteral("xmark.circle"), int(12 * dpr), muted);
        mark.setDevicePixelRatio(dpr);
        hide->setIcon(QIcon(QPixmap::fromImage(mark)));
        hide->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    });
}

QString OfflineMachinesLine::text() const { return m_label->text(); }

void OfflineMachinesLine::toggle()
{
    // With fewer than two names there is no list worth unfolding, so the click changes nothing.
    if (m_names.size() < 2) return;
    m_open = !m_open;
    m_list->setVisible(m_open);
}

// A release of any mouse button on the label toggles the list and is consumed there, even when
// toggle() does nothing. Everything else goes to the base class.
bool OfflineMachinesLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonRelease) {
        toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvane
