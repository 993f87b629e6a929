/*
 * Builds a row with an input-mode switch and one action button, and restyles both from a single
 * set of inputs. setInputs stores the inputs, derives the button's action from them and updates
 * the widgets. The click handlers read the stored action or callback when pressed, so a press
 * reports what the last setInputs left behind. The two segments do not move their own highlight:
 * it changes when the caller passes a new isTrackpad value.
 */
#include "TolvaneKit/views/computer/ComputerControlPill.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"

#include <QtWidgets/QHBoxLayout>

namespace tolvane {

ComputerControlPill::ComputerControlPill(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("computer-control-pill-row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_switch = new QWidget(this);
    m_switch->setObjectName(QStringLiteral("computer-input-mode"));
    m_switch->setStyleSheet(QStringLiteral("#computer-input-mode { background: rgba(0,0,0,153); border: 1px solid rgba(255,255,255,56);"
                                           " border-radius: 20px; }"));
    auto* segments = new QHBoxLayout(m_switch);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(0);
    m_touch = new ComputerCapsuleButton(QStringLiteral("Touch"), QString(), {}, m_switch);
    m_trackpad = new ComputerCapsuleButton(QStringLiteral("Trackpad"), QString(), {}, m_switch);
    segments->addWidget(m_touch);
    segments->addWidget(m_trackpad);
    m_switch->hide();
    row->addWidget(m_switch);
    m_pill = new ComputerCapsuleButton(QString(), QString(), {}, this);
    m_pill->setObjectName(QStringLiteral("computer-control-pill"));
    row->addWidget(m_pill);
    connect(m_pill, &QAbstractButton::clicked, this, [this] { Q_EMIT acted(m_action.mode, m_action.agent); });
    connect(m_touch, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onInputModeChange) m_inputs.onInputModeChange(false);
    });
    connect(m_trackpad, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.onInputModeChange) m_inputs.onInputModeChange(true);
    });
    // Gives the pill its first label and look, and keeps the switch hidden, before the owner has
    // passed anything.
    setInputs({});
}

void ComputerControlPill::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    const bool compact = m_inputs.compact;
    // m_action is kept because the click handler emits its mode and agent; the label shown and the
    // action sent therefore come from the same calculation.
    m_action = ComputerLabels::pillAction(m_inputs.status, m_inputs.rememberedAgent, compact, *MachineRegistrySnapshot::current());
    ComputerCapsuleButton::Look look;
    look.font = DesignFont::system(compact ? 12 : 14, QFont::DemiBold);
    look.fill = RedesignPalette::accent.resolve(this);
    look.ink = RedesignPalette::accentInk.resolve(this);
    look.height = compact ? 36 : 40;
    look.padding = compact ? 12 : 16;
    look.shadow = true;
    m_pill->setLook(look);
    m_pill->setText(m_action.label);
    m_pill->setAccessibleName(m_action.label);
    m_pill->setToolTip(m_action.note);
    m_pill->setMaximumWidth(360);

    const bool human = m_inputs.status && m_inputs.status->controllerWord() == QLatin1String("human");
    // The switch needs all three: a known mode, a callback to report to, and a status whose
    // controller word is "human". A missing status counts as not human. This test also guards the
    // dereference of isTrackpad below.
    const bool switchShown = m_inputs.isTrackpad && m_inputs.onInputModeChange && human;
    m_switch->setVisible(switchShown);
    if (switchShown) {
        const bool trackpad = *m_inputs.isTrackpad;
        for (ComputerCapsuleButton* segment : {m_touch, m_trackpad}) {
            // One comparison serves both segments. With trackpad false, m_touch gives (false ==
            // false), so it is selected, and m_trackpad gives (true == false), so it is not; with
            // trackpad true the results swap.
            const bool selected = (segment == m_trackpad) == trackpad;
            ComputerCapsuleButton::Look s;
            s.font = DesignFont::system(compact ? 11 : 12, selected ? QFont::Bold : QFont::Medium);
            s.ink = selected ? RedesignPalette::accentInk.resolve(this) : QColor(255, 255, 255, 179);
            s.fill = selected ? RedesignPalette::accent.resolve(this) : QColor(Qt::transparent);
            s.height = compact ? 34 : 38;
            s.padding = compact ? 6 : 9;
            segment->setLook(s);
        }
        m_switch->setAccessibleName(QStringLiteral("Input mode: ") + (trackpad ? QStringLiteral("Trackpad") : QStringLiteral("Touch")));
    }
    updateGeometry();
}

} // namespace tolvane
