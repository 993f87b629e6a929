/*
 * Shows an owner warning, a notice about earlier history and a strip whose header opens a preview
 * of the live terminal. The constructor builds the widgets once; after that refresh brings them in
 * line with the current state. Changes in the store or the animation gate, a click on the header
 * and new surface flags all lead to refresh. The small query methods derive their answers from the
 * store at each call, and those about the preview depend on stripShown. The widget hides itself
 * when it has nothing to show and signals when its height changes.
 */
#include "TolvaneKit/views/chat/ConversationLiveActivity.h"

#include "TolvaneKit/components/ChatGlassFrame.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/TerminalCaretGlyph.h"
#include "TolvaneKit/components/WorkingLayerHost.h"
#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/chat/LiveStripGate.h"
#include "TolvaneKit/models/chat/LiveTerminalPreview.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/conversation/SessionConversationStore.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// Makes a wrapping plain-text label whose font is scaled from the inherited one: 10 points become
// 8.5 at 0.85 and 7.5 at 0.75.
QLabel* liveActivityCaption(QWidget* parent, const QString& name, double scale = 0.85)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    return label;
}

} // namespace

// The store and the gate may both be null. A value in isWorking takes the place of the store's own
// answer for the life of the widget.
ConversationLiveActivity::ConversationLiveActivity(std::shared_ptr<SessionConversationStore> store,
                                                   bool initiallyExpanded, std::optional<bool> isWorking, Clock* clock,
                                                   WorkingAnimationGate* gate, QWidget* parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_override(isWorking)
    , m_gate(gate)
    , m_expanded(initiallyExpanded)
{
    setObjectName(QStringLiteral("conversation-live-activity"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 4);
    column->setSpacing(6);

    m_warning = liveActivityCaption(this, QStringLiteral("conversation-owner-warning"));
    m_warning->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette orange = m_warning->palette();
    orange.setColor(QPalette::WindowText, QColor(0xE0, 0x7A, 0x10));
    m_warning->setPalette(orange);
    column->addWidget(m_warning);
    m_earlier = liveActivityCaption(this, QStringLiteral("conversation-loading-earlier"));
    m_earlier->setText(QStringLiteral("Loading earlier conversation\u2026"));
    column->addWidget(m_earlier);

    m_strip = new ChatGlassFrame(ChatGlassFrame::Shape::roundedRectangle, 19, this);
    m_strip->setObjectName(QStringLiteral("conversation-live-strip"));
    auto* body = new QWidget(m_strip);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_header = new QPushButton(body);
    m_header->setObjectName(QStringLiteral("conversation-live-terminal-strip"));
    m_header->setFlat(true);
    m_header->setMinimumHeight(38);
    m_header->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_caret = new TerminalCaretGlyph(0, false, false, true, RedesignPalette::statusWorking.resolve(this), clock, m_header);
    // Lets clicks on the glyph reach the header button beneath it; the toggle label below does the
    // same.
    m_caret->setAttribute(Qt::WA_TransparentForMouseEvents);
    // "Live", "·" and the status text, drawn as one working line.
    m_status = new WorkingLayerHost(clock, gate, m_header);
    m_status->setObjectName(QStringLiteral("conversation-live-status"));
    // Ignoring the width hint keeps a long status line from widening the strip; the line gets
    // whatever room the row has left.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    {
        QFont f = m_status->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        m_status->setFont(f);
        // The text is painted and not held by a label, so the height of one line is reserved here.
        m_status->setMinimumHeight(QFontMetrics(f).height());
    }
    m_toggle = liveActivityCaption(m_header, QStringLiteral("conversation-live-toggle"), 0.75);
    m_toggle->setWordWrap(false);
    m_toggle->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_caret);
    row->addWidget(m_status, 1);
    row->addSpacing(8);
    row->addWidget(m_toggle);
    stack->addWidget(m_header);
    connect(m_header, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });

    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    m_divider = divider;
    stack->addWidget(m_divider);
    m_repeat = liveActivityCaption(body, QStringLiteral("conversation-live-terminal-repeat"), 0.75);
    m_repeat->setText(LiveTerminalPreview::repeatText);
    m_repeat->setContentsMargins(10, 6, 10, 6);
    stack->addWidget(m_repeat);
    m_screen = new QPlainTextEdit(body);
    m_screen->setObjectName(QStringLiteral("conversation-live-terminal-screen"));
    m_screen->setReadOnly(true);
    m_screen->setFrameShape(QFrame::NoFrame);
    m_screen->setMaximumHeight(200);
    // Besides keeping terminal lines whole, this is what lets refresh work out the height from the
    // number of line breaks.
    m_screen->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = m_screen->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(mono.pointSizeF() * 0.85);
    m_screen->setFont(mono);
    m_screen->setStyleSheet(QStringLiteral("background: transparent;"));
    stack->addWidget(m_screen);
    m_note = liveActivityCaption(body, QStringLiteral("conversation-live-terminal-note"), 0.75);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note->setContentsMargins(10, 0, 10, 6);
    stack->addWidget(m_note);
    m_strip->setContent(body);
    m_strip->setContentMargins(0, 0, 0, 0);
    column->addWidget(m_strip);

    if (m_store) {
        connect(m_store.get(), &SessionConversationStore::changed, this, [this](SessionConversationStore::Field field) {
            using F = SessionConversationStore::Field;
            // Lists the fields that refresh and its query methods depend on. When one of them
            // starts to read another field, that field needs a case here, or the strip will show
            // old data until something else refreshes it.
            switch (field) {
            case F::liveStrip:
            case F::liveOutput:
            case F::ownerWarning:
            case F::hasMoreHistory:
            case F::liveStripPhrase:
            case F::liveStripWaiting:
            case F::activity:
            case F::events: refresh(); break;
            default: break;
            }
        });
    }
    if (m_gate) {
        // Both signals matter to the caret alone: it moves while the gate is active and nobody is
        // typing.
        connect(m_gate, &WorkingAnimationGate::activeChanged, this, [this] { refresh(); });
        connect(m_gate, &WorkingAnimationGate::typingChanged, this, [this] { refresh(); });
    }
    // Comes last because refresh writes to the widgets made above; it also sets their first
    // visibility.
    refresh();
}

bool ConversationLiveActivity::isWorking() const
{
    // An override of false hides the strip even when the store says it is visible. An override of
    // true is not enough to show it, since stripShown also needs a store with live output.
    if (m_override) return *m_override;
    return m_store && m_store->liveStrip().isVisible;
}

// Once this is true, m_store and its live output are known to exist. The methods below rely on
// that and read both without testing them again.
bool ConversationLiveActivity::stripShown() const
{
    return m_store && isWorking() && m_store->liveOutput() && m_store->liveOutput()->showsPreview();
}

QString ConversationLiveActivity::phrase() const
{
    return LiveTerminalPreview::statusLine(m_store ? m_store->liveStripPhrase() : std::nullopt);
}

bool ConversationLiveActivity::repeats() const
{
    if (!stripShown()) return false;
    std::optional<QString> last;
    // Without events the comparison gets no last message at all, which is different from an empty
    // one.
    if (!m_store->events().isEmpty()) last = m_store->events().last().content;
    // The activity's state decides when there is an activity; the strip's own waiting flag is just
    // the fallback.
    const bool waiting = m_store->activity() ? m_store->activity()->state == SessionChatActivity::State::waiting
                                             : m_store->liveStripWaiting();
    return LiveStripGate::previewRepeats(m_store->liveOutput()->text.value_or(QString()), last, waiting);
}

bool ConversationLiveActivity::showsRepeat() const
{
    return m_expanded && repeats();
}

QString ConversationLiveActivity::screenText() const
{
    // Collapsed, hidden and repeating strips give an empty text, so the last lines are worked out
    // only when they can be shown.
    if (!m_expanded || !stripShown() || repeats()) return QString();
    return LiveTerminalPreview::lastLines(m_store->liveOutput()->text.value_or(QString()));
}

QString ConversationLiveActivity::noteText() const
{
    return stripShown() ? LiveTerminalPreview::note(m_store->liveOutput()->truncated) : QString();
}

void ConversationLiveActivity::setExpanded(bool expanded)
{
    // Skips the refresh, and with it a possible heightChanged, when nothing changes.
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    refresh();
}

void ConversationLiveActivity::setSurfaceFlags(bool tabActive, bool chatShown, bool surfaceVisible)
{
    // The three conditions count as one: a change that leaves the combined value alone, such as
    // the tab becoming active while the chat is still hidden, does no work.
    const bool flags = tabActive && chatShown && surfaceVisible;
    if (flags == m_visibleFlags) return;
    m_visibleFlags = flags;
    refresh();
}

void ConversationLiveActivity::refresh()
{
    const bool working = isWorking();
    // Working turning false closes the strip, so it opens collapsed next time.
    if (m_wasWorking && !working) m_expanded = false;
    // Remembered for the next call, so the collapse happens on the change from working to idle and
    // not at each refresh while idle.
    m_wasWorking = working;

    const std::optional<SessionOwnerWarning> warning = m_store ? m_store->ownerWarning() : std::nullopt;
    m_warning->setText(warning ? QStringLiteral("\u26A0 ") + warning->message : QString());
    m_warning->setVisible(warning.has_value());
    m_earlier->setVisible(m_store && m_store->hasMoreHistory());

    const bool shown = stripShown();
    m_strip->setVisible(shown);
    if (shown) {
        const QString line = phrase();
        const ColorScheme scheme = Appearance::of(this);
        const QFont font = m_status->font();
        m_status->setAccessibleName(QStringLiteral("Live \u00B7 ") + line);
        // The colour scheme and the line both go into the key, so a change in either gives a new
        // one: scheme value 1 and the line "Reading" give "live-1-Reading". The painter holds
        // copies of line, font and scheme because it runs after this method has returned.
        m_status->setContent(QStringLiteral("live-") + QString::number(int(scheme)) + QLatin1Char('-') + line, false,
                             [line, font, scheme](QPainter& painter, const QRectF& rect, qint64, bool) {
                                 WorkingLayers::liveStatus(painter, rect, line, font, scheme);
                             });
        m_toggle->setText(LiveTerminalPreview::toggleTitle(m_expanded) + (m_expanded ? QStringLiteral("  \u2303")
                                                                                     : QStringLiteral("  \u2304")));
        m_header->setAccessibleName(QStringLiteral("Live terminal, ") + line);
        m_header->setAccessibleDescription(m_expanded ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
        m_header->setToolTip(m_expanded ? QStringLiteral("Collapses the live terminal screen")
                                        : QStringLiteral("Expands the live terminal screen"));
        // Without a gate the flags alone decide. Typing stops the caret even while the gate is
        // active.
        const bool active = m_visibleFlags && (!m_gate || m_gate->isActive());
        m_caret->setAnimated(active && !(m_gate && m_gate->isTyping()));
        // When the preview would repeat the conversation, the short notice takes the place of the
        // screen and its note; the divider stays for as long as the strip is expanded.
        const bool repeat = showsRepeat();
        m_divider->setVisible(m_expanded);
        m_repeat->setVisible(repeat);
        const QString screen = screenText();
        m_screen->setVisible(m_expanded && !repeat);
        m_note->setVisible(m_expanded && !repeat);
        if (m_expanded && !repeat) {
            // Setting the text again would drop the reader's selection and scroll position, so an
            // unchanged screen is left alone.
            if (m_screen->toPlainText() != screen) m_screen->setPlainText(screen);
            m_note->setText(noteText());
            const int lines = int(screen.count(QLatin1Char('\n'))) + 1;
            // An empty text counts as one line. With a line spacing of 15, 5 lines give 5 * 15 +
            // 16 = 91, while 20 lines would give 316 and are held at 200, where the screen
            // scrolls.
            m_screen->setFixedHeight(std::min(200, lines * m_screen->fontMetrics().lineSpacing() + 16));
        }
    } else {
        // A hidden strip must not leave its caret animating.
        m_caret->setAnimated(false);
    }
    // Has to be set before the height is taken, because the next line asks whether the widget is
    // hidden.
    setVisible(warning.has_value() || (m_store && m_store->hasMoreHistory()) || shown);
    // Uses isHidden and not isVisible, which is also false while a parent is hidden; the height
    // would then drop to 0 whenever the surrounding view is out of sight. A widget hidden by the
    // line above counts as 0.
    const int h = !isHidden() ? sizeHint().height() : 0;
    if (h != m_lastHeight) {
        // Stored before the signal, so a slot that causes another refresh at the same height does
        // not set it off again.
        m_lastHeight = h;
        Q_EMIT heightChanged();
    }
}

} // namespace tolvane
