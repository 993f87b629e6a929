/*
 * Shows up to two notices above the picture: a chip when the status says traffic uses the server's
 * route, and a card when it asks for a human. setInputs is the one entry for data; it fills both
 * parts, stores the link and action that later presses use, and hides the whole widget when
 * neither applies. The card's layout switches between a row and a stack according to measured text
 * widths, so texts are set before arrangeCard runs. The clickable mask is built from the laid-out
 * geometry and so has to be renewed after layout.
 */
#include "TolvaneKit/views/computer/ComputerNeedsYouBanner.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace tolvane {

namespace {

// The chip's ink and fill (sRGB 0.22/0.15/0.03 on 1/0.78/0.26 at 0.94).
QColor needsYouChipInk() { return QColor::fromRgbF(0.22f, 0.15f, 0.03f); }
QColor needsYouChipFill() { return QColor::fromRgbF(1.0f, 0.78f, 0.26f, 0.94f); }
// The take-control label's cream (sRGB 1/0.953/0.839).
QColor needsYouButtonInk() { return QColor::fromRgbF(1.0f, 0.953f, 0.839f); }

/// A rounded rectangle behind its children.
class NeedsYouSurface final : public QWidget {
public:
    NeedsYouSurface(std::function<QColor()> fill, double radius, QWidget* parent)
        : QWidget(parent), m_fill(std::move(fill)), m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // The fill is a function called at each paint, so a colour that depends on the appearance
        // is resolved afresh and not frozen at construction.
        p.fillPath(shape, m_fill());
    }

private:
    std::function<QColor()> m_fill;
    double m_radius;
};

QLabel* needsYouText(const QFont& font, const QColor& ink, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Keeps Qt from detecting markup in texts that come from the status and showing it as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ink);
    label->setPalette(p);
    return label;
}

QPushButton* needsYouChipButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Without this, a push button inside a dialog could become its default and be pressed by the
    // Return key.
    button->setAutoDefault(false);
    button->setFont(DesignFont::system(12.5, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Phrases are written to fit inside the parentheses of the chip's sentence. A missing status, a
// missing reason and an unknown reason all fall through to the last, general phrase.
QString ComputerNeedsYouBanner::reasonWords(const std::optional<ComputerStatus>& status)
{
    const QString reason = status ? status->homeReason.value_or(QString()) : QString();
    if (reason == QLatin1String("needs_login")) return QStringLiteral("a sign-in is needed");
    if (reason == QLatin1String("sidecar_down")) return QStringLiteral("the connection is offline");
    if (reason == QLatin1String("no_exit_node")) return QStringLiteral("no home computer is available");
    if (reason == QLatin1String("stale")) return QStringLiteral("the connection status is out of date");
    return QStringLiteral("the connection is unavailable");
}

ComputerNeedsYouBanner::ComputerNeedsYouBanner(Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("computer-needs-you"));
    auto* column = new QVBoxLayout(this);
    // The left and right margins of 10 are the 20 that arrangeCard subtracts; change them
    // together.
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(8);

    // The internet chip.
    m_chip = new NeedsYouSurface(needsYouChipFill, 12, this);
    m_chip->setObjectName(QStringLiteral("computer-internet-chip"));
    auto* chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(11, 8, 11, 8);
    chipRow->setSpacing(8);
    m_chipText = needsYouText(DesignFont::system(12.5, QFont::Medium), needsYouChipInk(), m_chip);
    m_chipText->setObjectName(QStringLiteral("computer-internet-text"));
    chipRow->addWidget(m_chipText, 1);
    m_recheck = needsYouChipButton(QStringLiteral("Try home internet again"), QStringLiteral("computer-recheck-internet"), m_chip);
    chipRow->addWidget(m_recheck, 0, Qt::AlignVCenter);
    m_copy = needsYouChipButton(QStringLiteral("Copy sign-in link"), QStringLiteral("computer-copy-sign-in"), m_chip);
    chipRow->addWidget(m_copy, 0, Qt::AlignVCenter);
    column->addWidget(m_chip);
    connect(m_recheck, &QPushButton::clicked, this, &ComputerNeedsYouBanner::recheckPressed);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (m_link.isEmpty()) return;
        if (m_clipboard) m_clipboard->setText(m_link);
        // Kept as state and not just as label text, because setInputs rewrites the label on each
        // update while the chip stays up.
        m_copied = true;
        m_copy->setText(QStringLiteral("Copied"));
    });

    // The needs-you card.
    auto* card = new NeedsYouSurface([this] { return RedesignPalette::statusNeedsYou.resolve(this); }, 14, this);
    m_card = card;
    m_card->setObjectName(QStringLiteral("computer-needs-you-banner"));
    m_cardLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_card);
    m_cardLayout->setContentsMargins(12, 10, 10, 10);
    m_cardLayout->setSpacing(10);

    const QColor ink = RedesignPalette::accentInk.resolve(this);
    m_message = new QWidget(m_card);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* message = new QHBoxLayout(m_message);
    message->setContentsMargins(0, 0, 0, 0);
    message->setSpacing(8);
    auto* icon = new QLabel(m_message);
    icon->setPixmap(QPixmap::fromImage(SymbolIcon::symbolImage(QStringLiteral("info.circle"), 16, ink)));
    message->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_sentence = needsYouText(DesignFont::system(14, QFont::DemiBold), ink, m_message);
    m_sentence->setObjectName(QStringLiteral("computer-needs-you-words"));
    QColor noteInk = ink;
    noteInk.setAlphaF(0.85f);
    m_note = needsYouText(DesignFont::system(12.5, QFont::Medium), noteInk, m_message);
    m_note->setObjectName(QStringLiteral("computer-needs-you-note"));
    words->addWidget(m_sentence);
    words->addWidget(m_note);
    message->addLayout(words, 1);
    m_cardLayout->addWidget(m_message, 1);

    ComputerCapsuleButton::Look look;
    look.font = DesignFont::system(14, QFont::DemiBold);
    look.ink = needsYouButtonInk();
    look.fill = ink;
    look.height = 38;
    look.padding = 16;
    m_act = new ComputerCapsuleButton(QString(), QString(), look, m_card);
    m_act->setObjectName(QStringLiteral("computer-needs-you-button"));
    m_act->setCursor(Qt::PointingHandCursor);
    // setInputs casts m_act's graphics effect to this type without a check, so the button has to
    // keep this effect for its whole life.
    auto* dim = new QGraphicsOpacityEffect(m_act);
    dim->setOpacity(1.0);
    m_act->setGraphicsEffect(dim);
    m_cardLayout->addWidget(m_act, 0, Qt::AlignVCenter);
    column->addWidget(m_card);
    connect(m_act, &QAbstractButton::clicked, this, [this] {
        // Drops a press while an earlier request is still running, in addition to the button being
        // disabled then.
        if (m_busy) return;
        Q_EMIT acted(m_pill.mode, m_pill.agent);
    });

    // Starts the widget hidden, since without a status neither the chip nor the card applies.
    setInputs(std::nullopt, std::nullopt, false);
}

bool ComputerNeedsYouBanner::showsChip() const
{
    return m_status && m_status->route.value_or(QString()) == QLatin1String("server");
}

bool ComputerNeedsYouBanner::showsCard() const
{
    return m_status && m_status->needsHuman.has_value();
}

void ComputerNeedsYouBanner::setInputs(const std::optional<ComputerStatus>& status, const std::optional<ComputerAgent>& rememberedAgent,
                                       bool busy)
{
    // showsChip reads m_status, so the old answer has to be taken before the new status is stored
    // on the next line.
    const bool hadChip = showsChip();
    m_status = status;
    m_remembered = rememberedAgent;
    m_busy = busy;
    const MachineDirectory& machines = *MachineRegistrySnapshot::current();

    const bool chip = showsChip();
    // A chip that leaves and comes back starts with "Copy sign-in link" again.
    if (hadChip && !chip) m_copied = false;
    m_chip->setVisible(chip);
    if (chip) {
        m_chipText->setText(QStringLiteral("Using server internet — home internet is off (") + reasonWords(status) + QLatin1Char(')'));
        const bool signIn = status->homeReason.value_or(QString()) == QLatin1String("needs_login");
        // The link is kept just for the "needs_login" reason. With any other reason, or without an
        // exit node or a login URL, it is empty, which hides the copy button and makes its handler
        // do nothing.
        m_link = signIn && status->exitNode ? status->exitNode->loginUrl.value_or(QString()) : QString();
        m_copy->setVisible(!m_link.isEmpty());
        m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy sign-in link"));
    } else {
        m_link.clear();
    }

    const bool card = showsCard();
    m_card->setVisible(card);
    if (card) {
        // The whole action is stored, not just its label, because the click handler emits the mode
        // and agent from it.
        m_pill = ComputerLabels::pillAction(status, rememberedAgent, false, machines);
        m_sentence->setText(ComputerLabels::needsYouWords(status, machines));
        const QString note = ComputerLabels::needsYouNote(status);
        m_note->setText(note);
        m_note->setVisible(!note.isEmpty());
        m_act->setText(m_pill.label);
        m_act->setAccessibleName(m_pill.label);
        m_act->setEnabled(!busy);
        static_cast<QGraphicsOpacityEffect*>(m_act->graphicsEffect())->setOpacity(busy ? busyOpacity : 1.0);
        m_act->updateGeometry();
    } else {
        // Drops the old action so that no mode or agent from an earlier status remains behind a
        // hidden card.
        m_pill = {};
    }
    setVisible(chip || card);
    // Comes after the texts and visibilities are set because it measures them: a longer sentence
    // can force the stacked form even when the width has not changed.
    arrangeCard(width());
    updateGeometry();
}

void ComputerNeedsYouBanner::arrangeCard(int width)
{
    // The row when the message's one-line width and the button fit beside
    // each other; else the button goes under the message, at the trailing edge.
    const QMargins margins = m_cardLayout->contentsMargins();
    // The 20 is the outer column's left and right margins. At a width of 400 with card margins of
    // 12 and 10, 358 remain for the message and the button.
    const int inner = width - 20 - margins.left() - margins.right();
    const int sentence = QFontMetrics(m_sentence->font()).horizontalAdvance(m_sentence->text());
    // isVisibleTo asks whether the note would show if the banner did; isVisible would be false for
    // the note while the banner itself is still hidden, and its width would be missed.
    const int note = m_note->isVisibleTo(this) ? QFontMetrics(m_note->font()).horizontalAdvance(m_note->text()) : 0;
    // Icon 16, gap 8, the wider of the two texts, and 1 spare for rounding. A 300 wide sentence
    // gives 325; with spacing 10 and a 140 wide button that is 475, so an inner width of 358
    // stacks the card and one of 558 keeps the row.
    const int message = 16 + 8 + std::max(sentence, note) + 1;
    // A width of zero, before the widget has a size, counts as a row and not as too narrow.
    const bool stacked = width > 0 && message + m_cardLayout->spacing() + m_act->sizeHint().width() > inner;
    // Leaves the layout untouched when the form stays the same, so repeated resizes do not
    // invalidate it for nothing.
    if (stacked == m_stacked) return;
    m_stacked = stacked;
    m_cardLayout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_cardLayout->setSpacing(stacked ? 8 : 10);
    m_cardLayout->setAlignment(m_act, stacked ? Qt::AlignRight : Qt::AlignVCenter);
}

// Sets width and height in one step for a caller that places the banner itself. The order matters:
// the card's form decides the height, the geometry has to be set before the layout is activated,
// and the mask reads the positions that the layout has just assigned.
void ComputerNeedsYouBanner::fitWidth(int width)
{
    arrangeCard(width);
    setGeometry(x(), y(), width, heightForWidth(width));
    layout()->activate();
    followMask();
}

void ComputerNeedsYouBanner::followMask()
{
    // Only the chip and the card (with its shadow) take clicks: the margins
    // and the gap between them leave the picture below clickable.
    QRegion region;
    if (m_chip->isVisibleTo(this)) region += m_chip->geometry();
    // A mask clips painting as well as clicks, so the shadow has to lie inside it. Its widest
    // layer reaches 5 beyond the card on each side and is moved 6 down, which makes 11 at the
    // bottom. These numbers follow those in paintEvent.
    if (m_card->isVisibleTo(this)) region += m_card->geometry().adjusted(-5, -5, 5, 11);
    if (region.isEmpty()) clearMask();
    else setMask(region);
}

// The labels wrap, so the height is taken for the hinted width and not from the plain hint, whose
// height need not match it.
QSize ComputerNeedsYouBanner::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    return {hint.width(), heightForWidth(hint.width())};
}

int ComputerNeedsYouBanner::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void ComputerNeedsYouBanner::paintEvent(QPaintEvent*)
{
    if (!m_card->isVisibleTo(this)) return;
    // The card's shadow (black at 0.45, 10 pt soft, 6 pt down), drawn here
    // so that the button inside keeps its own dimming effect.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(m_card->geometry()).translated(0, 6);
    constexpr int steps = 5;
    // Five layers from widest to narrowest, reaching 5, 4, 3, 2 and 1 beyond the card, each black
    // with alpha int(0.45 * 255 / 5) = 22. They overlap towards the card, so the shadow darkens
    // inwards and fades at the rim. The corner radius grows with the reach, from 14 up to 19,
    // which keeps the curves parallel.
    for (int i = steps; i >= 1; --i) {
        const double spread = 10.0 * i / steps;
        QPainterPath shape;
        shape.addRoundedRect(card.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2), 14 + spread / 2, 14 + spread / 2);
        p.fillPath(shape, QColor(0, 0, 0, int(0.45 * 255 / steps)));
    }
}

void ComputerNeedsYouBanner::resizeEvent(QResizeEvent* event)
{
    // The new width can change the card's form, so that is settled first; the mask comes last
    // because it is taken from the positions of the chip and the card.
    arrangeCard(width());
    QWidget::resizeEvent(event);
    followMask();
}

} // namespace tolvane
