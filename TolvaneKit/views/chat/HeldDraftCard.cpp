/*
 * Shows a held draft and lets the user decide what happens to it. The constructor builds the card
 * once: title, draft text, an optional failure row and three buttons. The clear and cancel buttons
 * go through run(), which records the act in m_busy, awaits the callback in an owned task and then
 * frees the card for another act. refreshLabels() derives the button texts from m_busy and
 * m_copied, so it has to follow a change to either.
 */
#include "TolvaneKit/views/chat/HeldDraftCard.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/RichClipboard.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/OwnedTask.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {
// Paints a rounded box with a bar down its left edge; the text is a child label, which Qt paints
// on top afterwards.
class HeldDraftBlock final : public QWidget {
public:
    HeldDraftBlock(const QString& text, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("held-draft-text"));
        auto* layout = new QHBoxLayout(this);
        // The left margin is the 3 pixel bar drawn in paintEvent() plus 10 of padding, so the text
        // starts at 13. Both 3s must change together.
        layout->setContentsMargins(3 + 10, 6, 10, 6);
        auto* label = new QLabel(text, this);
        // QLabel guesses the format by default, so a draft containing HTML-like tags would be
        // rendered instead of shown as typed.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(13);
        label->setFont(mono);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, RedesignPalette::text2.resolve(this));
        palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
        label->setPalette(palette);
        layout->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RedesignPalette::surface2.resolve(this));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        p.fillRect(QRect(0, 0, 3, height()), RedesignPalette::line2.resolve(this));
    }
};
} // namespace

HeldDraftCard::HeldDraftCard(const QString& draft, bool clearFailed, std::function<void()> openTerminal,
                             ChatHeldAct act, QWidget* parent)
    : QFrame(parent)
    , m_draft(draft)
    , m_act(std::move(act))
    , m_clear(new TNPillButton(TNPillButton::Kind::primary, QStringLiteral("Clear it and send"), this))
    , m_copy(new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Copy it"), this))
    , m_cancel(new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Don't send"), this))
{
    setObjectName(QStringLiteral("held-draft-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("There was text already in the input box"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(new HeldDraftBlock(draft, this));
    if (clearFailed) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* failed = new QLabel(QStringLiteral("Could not fully clear it"), this);
        QPalette palette = failed->palette();
        palette.setColor(QPalette::WindowText, RedesignPalette::danger.resolve(this));
        palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
        failed->setPalette(palette);
        row->addWidget(failed);
        // The button needs a callback, since calling an empty std::function throws. It does not go
        // through run(), so it also works while an act is pending.
        if (openTerminal) {
            auto* open = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Open terminal"), this);
            open->setObjectName(QStringLiteral("held-open-terminal"));
            open->setCompact(true);
            connect(open, &QAbstractButton::clicked, this, [openTerminal] { openTerminal(); });
            row->addWidget(open);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_clear->setObjectName(QStringLiteral("held-clear-and-send"));
    m_copy->setObjectName(QStringLiteral("held-copy-draft"));
    m_cancel->setObjectName(QStringLiteral("held-cancel"));
    for (TNPillButton* button : {m_clear, m_copy, m_cancel}) {
        button->setCompact(true);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The string is both the argument of the act and the key refreshLabels() compares with, so the
    // two places must stay equal.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { run(QStringLiteral("clear_and_send")); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { run(QStringLiteral("cancel")); });
    // Copying skips the busy check, and nothing sets m_copied back, so the button reads "Copied"
    // from then on.
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        RichClipboard::copy(m_draft);
        m_copied = true;
        refreshLabels();
    });
}

void HeldDraftCard::run(const QString& act)
{
    if (m_busy || !m_act) return;
    // Set before the task starts, so that a further click already finds the card busy.
    m_busy = act;
    refreshLabels();
    // The act name arrives by reference and is captured by value, because the coroutine can
    // outlive this call.
    OwnedTask::start(this, QStringLiteral("held message act"), [this, act, call = m_act](CancellationToken token) -> QCoro::Task<void> {
        co_await call(act);
        // A cancelled task leaves here, before it touches the card's members again.
        token.throwIfCancelled();
        m_busy.reset();
        refreshLabels();
    });
}

// An empty m_busy equals no string, so both act buttons show their idle text. With "cancel" in it,
// only m_cancel changes, to "Cancelling…".
void HeldDraftCard::refreshLabels()
{
    m_clear->setText(m_busy == QStringLiteral("clear_and_send") ? QStringLiteral("Working…")
                                                                : QStringLiteral("Clear it and send"));
    m_cancel->setText(m_busy == QStringLiteral("cancel") ? QStringLiteral("Cancelling…") : QStringLiteral("Don't send"));
    m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy it"));
}

void HeldDraftCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(RedesignPalette::card.resolve(this));
    p.setPen(QPen(RedesignPalette::cardLine.resolve(this), 1));
    // The 1 pixel pen is centred on the path. Insetting by half a pixel puts the line of a 300
    // wide card between 0 and 1 and between 299 and 300, so no edge is cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace tolvane
