/*
 * Draws a capsule with a line of words, led by a status dot or followed by an info button, and
 * fills it from a computer's status. showStatus and showExit turn labels into words, ink and tint,
 * and the chip measures and paints them. Whether the info button exists picks the font and the
 * side margins, so sizing, wrapping and painting all go through wordsFont, lead and trail to
 * agree. A timer repaints the chip while it shimmers on screen.
 */
#include "TolvaneKit/views/computer/ComputerStatusChips.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/rail/SessionStatusDot.h"
#include "TolvaneKit/components/rail/WorkingDot.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/views/computer/ComputerCapsuleButton.h"
#include "TolvaneKit/views/header/SessionHeaderPopover.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace tolvane {

namespace {

constexpr int kComputerChipInfoSide = 13;

} // namespace

QFont ComputerChip::wordsFont() const
{
    return m_info ? DesignFont::system(12, QFont::Medium) : DesignFont::system(13, QFont::Medium);
}

ComputerChip::ComputerChip(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ComputerChip::setWords(const QString& text, const QColor& ink, SessionActivity::Tint dot)
{
    // Setting the same words again costs no relayout or repaint. The ink is compared as a resolved
    // colour, so a changed palette colour still gets through.
    if (text == m_text && ink == m_ink && dot == m_dot) return;
    m_text = text;
    m_ink = ink;
    m_dot = dot;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ComputerChip::setShimmer(bool shimmer)
{
    if (shimmer == m_shimmer) return;
    m_shimmer = shimmer;
    followShimmer();
    update();
}

// Runs the timer only while the shimmer is on and the widget is visible. setShimmer and the show
// and hide events all come here, so a shimmer set on a hidden chip starts once it appears.
void ComputerChip::followShimmer()
{
    const bool run = m_shimmer && isVisible();
    if (run && !m_ticker) {
        m_ticker = new QTimer(this);
        // 50 ms gives about 20 repaints a second.
        m_ticker->setInterval(50);
        connect(m_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }
    if (m_ticker) run ? m_ticker->start() : m_ticker->stop();
}

void ComputerChip::showEvent(QShowEvent*) { followShimmer(); }
void ComputerChip::hideEvent(QHideEvent*) { followShimmer(); }

void ComputerChip::setNote(const QString& note, const QString& buttonName)
{
    m_note = note;
    // The button is made once, and its name is taken from that first call; later calls only
    // replace the note, which the next opened popover reads.
    if (!m_info) {
        ComputerCapsuleButton::Look look;
        look.ink = RedesignPalette::muted.resolve(this);
        look.height = chipHeight;
        look.padding = 0;
        look.symbolSide = kComputerChipInfoSide;
        m_info = new ComputerCapsuleButton(QString(), QStringLiteral("info.circle"), look, this);
        m_info->setFixedSize(kComputerChipInfoSide, chipHeight);
        m_info->setObjectName(buttonName);
        m_info->setAccessibleName(QStringLiteral("What the home internet badge means"));
        m_info->setToolTip(m_info->accessibleName());
        m_info->setCursor(Qt::PointingHandCursor);
        connect(m_info, &QAbstractButton::clicked, this, &ComputerChip::showNote);
        updateGeometry();
    }
}

void ComputerChip::showNote()
{
    // One popover at a time. It deletes itself on close, which clears the QPointer and lets the
    // next press open a new one.
    if (!m_info || m_popover) return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("computer-exit-note"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    auto* text = new QLabel(m_note, content);
    text->setObjectName(QStringLiteral("computer-exit-note-text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(DesignFont::system(13));
    // The 12 px margins on both sides leave 280 - 24 = 256 px for the text.
    text->setMaximumWidth(noteWidth - 24);
    QPalette ink = text->palette();
    ink.setColor(QPalette::WindowText, RedesignPalette::text.resolve(this));
    text->setPalette(ink);
    column->addWidget(text);
    content->setMaximumWidth(noteWidth);
    m_popover = new SessionHeaderPopover(content, RedesignPalette::popover, m_info);
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->open();
}

// With a dot: 10 px edge, 7 px dot, 6 px gap, so words start at 23. paintEvent draws the dot at
// the same 10 and 7, so change them together.
int ComputerChip::lead() const { return m_info ? 9 : 10 + 7 + 6; }
// With the button: 1 spare pixel, a 4 px gap, the 13 px button and a 9 px edge, 27 in all.
// resizeEvent places the button by the same 9 and 13.
int ComputerChip::trail() const { return m_info ? 1 + 4 + kComputerChipInfoSide + 9 : 10; }

void ComputerChip::setWrapWidth(int width)
{
    if (width == m_wrap) return;
    m_wrap = width;
    updateGeometry();
    update();
}

bool ComputerChip::isWrapped() const
{
    return m_wrap > 0 && lead() + QFontMetrics(wordsFont()).horizontalAdvance(m_text) + trail() > m_wrap;
}

QSize ComputerChip::sizeHint() const
{
    const QFontMetrics metrics(wordsFont());
    if (!isWrapped()) return {lead() + metrics.horizontalAdvance(m_text) + trail(), chipHeight};
    // Keeps the measuring rectangle at least 1 px wide when the wrap width is smaller than the
    // margins.
    const int room = std::max(1, m_wrap - lead() - trail());
    const int words = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, m_text).height();
    return {m_wrap, std::max(int(chipHeight), words + 10)};
}

void ComputerChip::resizeEvent(QResizeEvent*)
{
    if (m_info) m_info->move(width() - 9 - kComputerChipInfoSide, (height() - chipHeight) / 2);
}

void ComputerChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // The radius stops at 14, so a chip grown to several lines keeps its corners instead of
    // turning into a tall oval.
    const double round = std::min(height(), int(chipHeight)) / 2.0;
    capsule.addRoundedRect(QRectF(rect()), round, round);
    p.fillPath(capsule, RedesignPalette::surface2.resolve(this));
    const bool wrapped = isWrapped();
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | (wrapped ? int(Qt::TextWordWrap) : 0);
    // Takes back the spare pixel that trail reserves with the info button.
    const QRect words(lead(), 0, width() - lead() - trail() + 1, height());
    if (!m_info) SessionStatusDot(m_dot, 7).paint(p, QRectF(10, height() / 2.0 - 3.5, 7, 7), Appearance::of(this), 0, false);
    // The shimmer is drawn for a single line only; wrapped words fall through to the plain text
    // below.
    if (m_shimmer && !wrapped) {
        const bool animate = m_ticker && m_ticker->isActive();
        WorkingWord::paint(p, QRectF(words), m_text, wordsFont(), m_ink, Clock::system()->now().toMSecsSinceEpoch(), true, animate);
        return;
    }
    p.setFont(wordsFont());
    p.setPen(m_ink);
    p.drawText(words, flags, m_text);
}

namespace ComputerStatusChips {

void showStatus(ComputerChip& chip, const std::optional<ComputerStatus>& status)
{
    const ComputerStatusLabel label = ComputerLabels::statusLabel(status, *MachineRegistrySnapshot::current());
    // The saved tone keeps these starting values; the other tones replace both.
    DynamicColor ink = RedesignPalette::statusSaved;
    SessionActivity::Tint dot = SessionActivity::Tint::grey;
    switch (label.tone) {
    case ComputerTone::saved: break;
    case ComputerTone::working: ink = RedesignPalette::statusWorking; dot = SessionActivity::Tint::blue; break;
    case ComputerTone::waiting: ink = RedesignPalette::statusNeedsYou; dot = SessionActivity::Tint::amber; break;
    case ComputerTone::live: ink = RedesignPalette::statusLive; dot = SessionActivity::Tint::green; break;
    }
    chip.setWords(label.text, ink.resolve(&chip), dot);
    chip.setShimmer(label.shimmer);
    chip.setToolTip(ComputerLabels::memoryNote(status));
}

void showExit(ComputerChip& chip, const std::optional<ComputerStatus>& status)
{
    // Health shows in both the words and the ink: text2 when healthy, muted otherwise.
    const ComputerExitLabel label = ComputerLabels::exitLabel(status, *MachineRegistrySnapshot::current());
    chip.setNote(ComputerLabels::exitNote(), QStringLiteral("computer-exit-info"));
    chip.setWords(label.text, (label.healthy ? RedesignPalette::text2 : RedesignPalette::muted).resolve(&chip),
                  label.healthy ? SessionActivity::Tint::green : SessionActivity::Tint::amber);
    chip.setAccessibleDescription(QStringLiteral("What the home internet badge means"));
}

} // namespace ComputerStatusChips

} // namespace tolvane
