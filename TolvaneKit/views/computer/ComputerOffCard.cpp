/*
 * Lays out one card whose title, line, spinner and button are all decided by a single mode. The
 * constructor builds the spinner and the button once into the card's action row, and setMode then
 * shows, hides and relabels them, so no widget is rebuilt on a change. A press leaves as
 * turnOnPressed and does not change the mode here; whoever owns the card moves it on.
 */
#include "TolvaneKit/views/computer/ComputerOffCard.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"

#include <QtWidgets/QHBoxLayout>

namespace tolvane {

ComputerOffCard::ComputerOffCard(QWidget* parent)
    : ComputerCard(QStringLiteral("display"), cardWidth, parent)
{
    setFixedWidth(cardWidth);
    m_spinner = new ActivitySpinner(this, 16);
    actions()->addWidget(m_spinner);
    m_button = capsule(QStringLiteral("Turn on"), QStringLiteral("power"), true, this);
    m_button->setObjectName(QStringLiteral("computer-turn-on"));
    m_button->setCursor(Qt::PointingHandCursor);
    actions()->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Starting shares the button with off, so the mode is checked again before a press is
        // told.
        if (m_mode == Mode::off) Q_EMIT turnOnPressed();
    });
    // setMode returns early when the mode is unchanged, and the field already starts at checking.
    // Seeding off first lets the next call fill in the texts and visibility.
    m_mode = Mode::off;
    setMode(Mode::checking);
}

void ComputerOffCard::setMode(Mode mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    switch (mode) {
    case Mode::checking:
        setObjectName(QStringLiteral("computer-checking-card"));
        setTitle(QStringLiteral("Checking your computer…"));
        setLine(QStringLiteral("One moment while Tolvane reads its state."));
        break;
    case Mode::off:
        setObjectName(QStringLiteral("computer-off-card"));
        setTitle(QStringLiteral("Your computer is off"));
        setLine(QStringLiteral("It wakes in a second and keeps the pages you had open."));
        break;
    case Mode::starting:
        setObjectName(QStringLiteral("computer-off-card"));
        setTitle(QStringLiteral("Starting your computer…"));
        setLine(QStringLiteral("Chrome is coming up. This takes a few seconds."));
        break;
    }
    m_spinner->setVisible(mode == Mode::checking);
    m_button->setVisible(mode != Mode::checking);
    m_button->setEnabled(mode == Mode::off);
    m_button->setBusy(mode == Mode::starting);
    m_button->setText(mode == Mode::starting ? QStringLiteral("Starting…") : QStringLiteral("Turn on"));
    // Starts from the current look so that only ink and fill change and the other measures stay.
    ComputerCapsuleButton::Look look = m_button->look();
    const bool primary = mode == Mode::off;
    look.ink = (primary ? RedesignPalette::accentInk : RedesignPalette::text).resolve(this);
    look.fill = (primary ? RedesignPalette::accent : RedesignPalette::surface3).resolve(this);
    m_button->setLook(look);
    m_button->setAccessibleName(m_button->text());
    adjustSize();
}

} // namespace tolvane
