/*
 * Draws and animates an on/off switch on top of QAbstractButton, and describes it to assistive
 * technology. The base class's checked state is the truth; `m_knob` trails it between 0 and 1 and
 * drives both the knob's place and the track's colour. Clicks arrive through `toggled`, and
 * changes from code also through `checkStateSet()`; both end in `animateTo()`. The text sits in a
 * child label that `resizeEvent()` lays out.
 */
#include "TolvaneKit/components/AccentSwitch.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QEvent>
#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace tolvane {

namespace {

/// The switch as assistive technology sees it: a button whose value is "1" or "0".
class AccentSwitchAccessible final : public QAccessibleWidget {
public:
    explicit AccentSwitchAccessible(AccentSwitch* widget)
        : QAccessibleWidget(widget, QAccessible::Button)
    {
    }

    AccentSwitch* toggle() const { return static_cast<AccentSwitch*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Value: return toggle()->isOn() ? QStringLiteral("1") : QStringLiteral("0");
        case QAccessible::Name: {
            const QString name = toggle()->accessibleName();
            return name.isEmpty() ? toggle()->text() : name;
        }
        default: return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = toggle()->isOn();
        return s;
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << pressAction() << toggleAction();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() || actionName == toggleAction()) {
            // `click()` takes the same route as a mouse click, so `toggled` and the slide follow.
            // On a disabled switch the action is dropped here and not passed to the base class.
            if (toggle()->isEnabled()) toggle()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* accentSwitchFactory(const QString& className, QObject* object)
{
    // Qt offers the class names up the inheritance chain, so a subclass matches here too. The name
    // check is what makes the static cast valid.
    if (className == QLatin1String("tolvane::AccentSwitch") && object && object->isWidgetType())
        return new AccentSwitchAccessible(static_cast<AccentSwitch*>(object));
    return nullptr;
}

} // namespace

AccentSwitch::AccentSwitch(const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(new QLabel(label, this))
    , m_animation(new QVariantAnimation(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accentSwitchFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setCheckable(true);
    // This text is not painted, since `paintEvent()` leaves it to the label; it serves as the
    // accessible name when none is set.
    setText(label);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_label->setFont(DesignFont::body());
    // Inside a button the inherited roles are the button's; the label is plain text.
    m_label->setBackgroundRole(QPalette::Window);
    m_label->setForegroundRole(QPalette::WindowText);

    m_animation->setDuration(120);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_knob = value.toReal();
        update();
    });
    // Needed for clicks, as Qt skips `checkStateSet()` when the change comes from
    // `nextCheckState()`.
    connect(this, &QAbstractButton::toggled, this, &AccentSwitch::animateTo);
    Appearance::follow(this, [this] { applyAppearance(); });
}

void AccentSwitch::applyAppearance()
{
    QPalette palette = m_label->palette();
    // The label keeps its palette, so its colour must be written again; the track resolves its
    // colours at each paint and needs just the repaint.
    palette.setColor(QPalette::WindowText, RedesignPalette::text.resolve(this));
    m_label->setPalette(palette);
    update();
}

void AccentSwitch::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

void AccentSwitch::checkStateSet()
{
    QAbstractButton::checkStateSet();
    animateTo(isChecked());
}

void AccentSwitch::animateTo(bool on)
{
    m_animation->stop();
    // A hidden switch jumps to its end position, so it does not slide when first shown.
    if (!isVisible()) {
        m_knob = on ? 1 : 0;
        update();
        return;
    }
    // Starts from where the knob stands: turned off at 0.6, it slides from 0.6 to 0 without
    // jumping to 1 first.
    m_animation->setStartValue(m_knob);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();
}

QRect AccentSwitch::trackRect() const
{
    return QRect(width() - kTrackWidth, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
}

QSize AccentSwitch::sizeHint() const
{
    const QSize label = m_label->sizeHint();
    // The fixed part is 12 + 8 + 12 + 38 = 70, so a label 100 wide asks for 170; `resizeEvent()`
    // subtracts the same 70 and gives the label its 100 back.
    return {label.width() + kSpacing + kMinimumGap + kSpacing + kTrackWidth, std::max(label.height(), kTrackHeight)};
}

QSize AccentSwitch::minimumSizeHint() const
{
    return {kTrackWidth, std::max(m_label->minimumSizeHint().height(), kTrackHeight)};
}

bool AccentSwitch::hitButton(const QPoint& pos) const
{
    return trackRect().contains(pos);
}

void AccentSwitch::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // Clamped because `minimumSizeHint()` allows widths down to the track alone: at 60 the sum is
    // -10, and the label gets 0.
    const int labelWidth = std::max(0, width() - kTrackWidth - 2 * kSpacing - kMinimumGap);
    const int labelHeight = m_label->sizeHint().height();
    m_label->setGeometry(0, (height() - labelHeight) / 2, labelWidth, labelHeight);
}

void AccentSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    const QColor on = ConsolePalette::accent.resolve(this);
    const QColor off = SystemColors::secondary.opacity(0.35).resolve(this);
    // Blends each channel by the knob's place: 0.2 off and 0.8 on give 0.5 halfway, so the colour
    // fades with the slide.
    const auto mix = [&](float a, float b) { return a + (b - a) * float(m_knob); };
    const QColor trackColor = QColor::fromRgbF(mix(off.redF(), on.redF()), mix(off.greenF(), on.greenF()),
        mix(off.blueF(), on.blueF()), mix(off.alphaF(), on.alphaF()));
    QPainterPath capsule;
    capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(capsule, trackColor);

    // The knob is 22 - 4 = 18 and the travel 38 - 4 - 18 = 16, so its left edge runs from 2 to 18
    // within the track and the inset is 2 at both ends.
    const qreal knobSize = kTrackHeight - 2 * kKnobInset;
    const qreal travel = kTrackWidth - 2 * kKnobInset - knobSize;
    const QRectF knob(track.left() + kKnobInset + travel * m_knob, track.top() + kKnobInset, knobSize, knobSize);
    // A soft shadow of radius 0.5 in black at 0.33, without offset.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.33 * 255 / 2)));
    painter.drawEllipse(knob.adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

} // namespace tolvane
