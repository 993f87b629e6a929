/*
 * Shows the slots as a row of equally wide, clickable cards and reports which one was pressed. The
 * cards hold a copy of their cell and are not updated in place: when the cells or the active slot
 * change, setCells discards the whole row and builds a new one. A press only emits the slot
 * number; the highlight moves when the owner calls setCells with the new active slot.
 */
#include "TolvaneKit/views/computer/ComputerSwitcher.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/SessionStatusDot.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>

namespace tolvane {

namespace {

// One slot's card, painted by hand from its copied cell. The checked state mirrors whether the
// slot is active.
class ComputerSlotCard : public QAbstractButton {
public:
    ComputerSlotCard(const ComputerSwitcherCell& cell, bool active, QWidget* parent)
        : QAbstractButton(parent)
        , m_cell(cell)
        , m_active(active)
    {
        setObjectName(QStringLiteral("computer-slot-") + QString::number(cell.slot));
        setText(cell.name());
        setAccessibleName(cell.accessibilityText());
        setCheckable(true);
        setChecked(active);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumHeight(48);
        // The child only carries a name and a place; paintEvent draws the visible capsule at the
        // same rectangle. It lets the mouse through so that a press on the badge still reaches the
        // card.
        if (cell.needsYou) {
            // A child named for the badge, so it is found like the others.
            auto* badge = new QWidget(this);
            badge->setObjectName(QStringLiteral("computer-slot-needs-you-") + QString::number(cell.slot));
            badge->setAccessibleName(cell.badge);
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            badge->setGeometry(badgeRect());
        }
    }
    // With a badge the sum is 71: 8 above and 8 below, a name line of 17, a holder line of 15, a
    // badge of 17 and two gaps of 3.
    QSize sizeHint() const override { return {160, m_cell.needsYou ? 16 + 17 + 3 + 15 + 3 + 17 : 48}; }
    QSize minimumSizeHint() const override { return {100, sizeHint().height()}; }

protected:
    // Left empty so that a click does not toggle the card. Otherwise a pressed card would look
    // checked to assistive tools before its slot became active.
    void nextCheckState() override {}
    void resizeEvent(QResizeEvent*) override
    {
        // The badge is the card's only child, so the unnamed search finds it, or nothing when the
        // slot needs no one.
        if (auto* badge = findChild<QWidget*>()) badge->setGeometry(badgeRect());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the 1-pixel border on pixel centres, which keeps its straight
        // edges sharp and inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QColor fill = (m_active ? RedesignPalette::surface2 : RedesignPalette::surface3).resolve(this);
        if (!m_active) fill.setAlphaF(0.55);
        p.fillPath(shape, fill);
        if (m_cell.needsYou || m_active) {
            // The needs-you colour wins over the accent when a card is both active and waiting.
            p.setPen(QPen((m_cell.needsYou ? RedesignPalette::statusNeedsYou : RedesignPalette::accent).resolve(this), 1));
            p.drawPath(shape);
        }
        const SessionActivity::Tint tint = m_cell.state == QLatin1String("ready")      ? SessionActivity::Tint::green
                                           : m_cell.state == QLatin1String("starting") ? SessionActivity::Tint::blue
                                                                                       : SessionActivity::Tint::grey;
        const QFont nameFont = DesignFont::system(13, QFont::DemiBold);
        const int nameHeight = QFontMetrics(nameFont).height();
        // Centres the 7-pixel dot on the name line: with a name height of 17 its top is 8 + 8.5 -
        // 3.5 = 13.
        SessionStatusDot(tint, 7).paint(p, QRectF(10, 8 + nameHeight / 2.0 - 3.5, 7, 7), Appearance::of(this), 0, false);
        p.setFont(nameFont);
        p.setPen(RedesignPalette::text.resolve(this));
        // Text starts at 23, after the 10 margin, the dot and a gap of 6; subtracting 33 leaves 10
        // free on the right.
        p.drawText(QRect(10 + 7 + 6, 8, width() - 33, nameHeight), Qt::AlignVCenter | Qt::AlignLeft, m_cell.name());
        const QFont whoFont = DesignFont::system(12);
        const QFontMetrics who(whoFont);
        p.setFont(whoFont);
        p.setPen((m_cell.state == QLatin1String("off") ? RedesignPalette::muted : RedesignPalette::text2).resolve(this));
        p.drawText(QRect(10, 8 + nameHeight + 3, width() - 20, who.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   who.elidedText(m_cell.who, Qt::ElideRight, width() - 20));
        if (m_cell.needsYou) {
            const QRect badge = badgeRect();
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(badge), badge.height() / 2.0, badge.height() / 2.0);
            p.fillPath(capsule, RedesignPalette::statusNeedsYou.resolve(this));
            p.setFont(badgeFont());
            p.setPen(RedesignPalette::accentInk.resolve(this));
            p.drawText(badge, Qt::AlignCenter, m_cell.badge);
        }
    }

private:
    static QFont badgeFont() { return DesignFont::system(11.5, QFont::Bold); }
    QRect badgeRect() const
    {
        // Repeats the line offsets used in paintEvent, so a change to the fonts or gaps there must
        // be made here too. With line heights of 17 and 15 the top is 8 + 17 + 3 + 15 + 3 = 46.
        // The 16 added to the width leaves 8 on each side of the text.
        const int top = 8 + QFontMetrics(DesignFont::system(13, QFont::DemiBold)).height() + 3 + QFontMetrics(DesignFont::system(12)).height() + 3;
        const QFontMetrics metrics(badgeFont());
        return {10, top, metrics.horizontalAdvance(m_cell.badge) + 16, metrics.height() + 2};
    }

    ComputerSwitcherCell m_cell;
    bool m_active;
};

} // namespace

ComputerSwitcher::ComputerSwitcher(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("computer-switcher"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(10, 8, 10, 8);
    m_row->setSpacing(8);
    m_row->setAlignment(Qt::AlignTop);
    hide();
}

void ComputerSwitcher::setCells(const QList<ComputerSwitcherCell>& cells, int active)
{
    // Repeated calls with the same data keep the existing cards, so a press or keyboard focus on
    // one is not lost.
    if (cells == m_cells && active == m_active && m_cards.size() == cells.size()) return;
    m_cells = cells;
    m_active = active;
    // This can run inside a card's own clicked signal, when deleting the sender at once would be a
    // use after free. Hiding it first takes it out of the layout until the event loop deletes it.
    for (QWidget* card : m_cards) {
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    for (const ComputerSwitcherCell& cell : cells) {
        auto* card = new ComputerSlotCard(cell, cell.slot == active, this);
        const int slot = int(cell.slot);
        connect(card, &QAbstractButton::clicked, this, [this, slot] { Q_EMIT selected(slot); });
        m_row->addWidget(card, 1, Qt::AlignTop);
        m_cards.append(card);
    }
    setVisible(!cells.isEmpty());
}

QWidget* ComputerSwitcher::card(int slot) const
{
    // Searches the current cards rather than the children, since replaced cards with the same
    // names may still await deletion.
    for (QWidget* card : m_cards)
        if (card->objectName() == QStringLiteral("computer-slot-") + QString::number(slot)) return card;
    return nullptr;
}

void ComputerSwitcher::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), RedesignPalette::sheet.resolve(this));
    p.fillRect(QRect(0, height() - 1, width(), 1), RedesignPalette::line.resolve(this));
}

} // namespace tolvane
