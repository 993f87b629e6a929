#include "TolvaneMac/composer/MacAttachmentComposer.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneMac/composer/MacAttachmentTextView.h"
#include "TolvaneMac/telemetry/TypingLatencySampler.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvane {

namespace MacChatComposerSizing {

int height(const MacAttachmentTextView& editor, int width)
{
    const QFontMetricsF metrics(editor.font());
    const double line = metrics.lineSpacing();
    const double margin = editor.document()->documentMargin();
    const double available = std::max(1.0, width - 2 * margin - 10);
    // Lines of the wrapped text, counted only up to the eight the field shows.
    int lines = 0;
    // Nine paragraphs are at least nine lines: when nine lines already reach
    // the cap, a long draft needs no measuring at all.
    if (editor.document()->blockCount() >= 9 && 2 * margin + 9 * line + 4 >= 8 * line + 16) lines = 9;
    for (QTextBlock block = editor.document()->firstBlock(); block.isValid() && lines <= 8; block = block.next()) {
        if (block.layout() && block.layout()->lineCount() > 0 && block.layout()->maximumWidth() > 0) {
            lines += block.layout()->lineCount();
            continue;
        }
        // Nine lines are enough to know the field is full.
        const QString text = block.text().left(4000);
        if (text.isEmpty()) {
            ++lines;
            continue;
        }
        const double advance = metrics.horizontalAdvance(text);
        lines += std::max(1, int(std::ceil(advance / available)));
    }
    lines = std::max(lines, 1);
    const double textHeight = lines * line;
    const double natural = std::min(std::max(line + 16, 2 * margin + textHeight + 4), 8 * line + 16);
    return int(std::ceil(natural));
}

} // namespace MacChatComposerSizing

MacAttachmentComposer::MacAttachmentComposer(std::optional<qint64> commitPauseMs, EditHandler onEdit, Clock* clock,
                                             WorkingAnimationGate* gate, QWidget* parent)
    : QWidget(parent)
    , m_view(new MacAttachmentTextView(this))
    , m_commitPauseMs(commitPauseMs)
    , m_onEdit(std::move(onEdit))
    , m_clock(clock ? clock : Clock::system())
    , m_gate(gate)
{
    setObjectName(QStringLiteral("composer-field"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_view);
    // The height rule decides the height, not the text view's own hints.
    m_view->setMinimumHeight(0);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The cached text is dropped before anyone hears of a change.
    connect(m_view->document(), &QTextDocument::contentsChange, this, [this] { m_textCache.reset(); });
    connect(m_view, &QPlainTextEdit::textChanged, this, &MacAttachmentComposer::textDidChange);
    connect(m_view, &QPlainTextEdit::cursorPositionChanged, this, &MacAttachmentComposer::reportCaret);
    connect(m_view, &QPlainTextEdit::selectionChanged, this, &MacAttachmentComposer::reportCaret);
    m_view->installEventFilter(this);
    m_written = QString();
    updateNaturalHeight();
}

MacAttachmentComposer::~MacAttachmentComposer()
{
    cancelPending();
}

void MacAttachmentComposer::setEditable(bool editable)
{
    m_view->setReadOnly(!editable);
}

void MacAttachmentComposer::textDidChange()
{
    if (m_applying) return;
    if (m_gate) m_gate->noteKeystroke();
    TypingLatencySampler::noteComposerKeystroke();
    updateNaturalHeight();
    if (!m_commitPauseMs) return write(currentText());
    if (m_onEdit && m_onEdit(summary())) return write(currentText());
    scheduleCommit();
}

void MacAttachmentComposer::scheduleCommit()
{
    m_commitDeadlineMs = m_clock->uptimeMs() + *m_commitPauseMs;
    if (m_pending) return; // the waiting commit moves on to the new deadline
    QPointer<MacAttachmentComposer> self(this);
    Clock* clock = m_clock;
    m_pending = OwnedTask::start(this, QStringLiteral("composer commit"), [self, clock](CancellationToken token) -> QCoro::Task<void> {
        for (;;) {
            if (token.isCancelled() || !self) co_return;
            const qint64 left = self->m_commitDeadlineMs - clock->uptimeMs();
            if (left <= 0) break;
            auto waiting = clock->sleepFor(left, token);
            co_await std::move(waiting);
        }
        if (!self || !self->m_pending) co_return;
        self->write(self->currentText());
    });
}

SlashCommandPalette::TextSummary MacAttachmentComposer::summary() const
{
    // Read from the lines where the rules look (the first non-space, the
    // last word, which never crosses a line) instead of copying the text; a
    // line separator counts as white space, as the line feed it stands for.
    const QTextDocument* document = m_view->document();
    SlashCommandPalette::TextSummary summary;
    summary.empty = document->isEmpty();
    for (QTextBlock block = document->firstBlock(); block.isValid() && summary.blank; block = block.next())
        summary.blank = SlashCommandPalette::isBlank(block.text());
    summary.hasSlashWord = SlashCommandPalette::slashWordStart(document->lastBlock().text()).has_value();
    return summary;
}

QString MacAttachmentComposer::currentText() const
{
    if (!m_textCache) m_textCache = plainText(*m_view->document());
    return *m_textCache;
}

QString MacAttachmentComposer::plainText(const QTextDocument& document)
{
    // What QTextDocument::toPlainText gives (paragraph and line separators and
    // frame marks become line feeds, no-break spaces spaces), in one pass that
    // looks twice only at characters from U+00A0 on, and skips eight
    // characters at a time where none is (a draft is read whole at every
    // commit).
    QString text = document.toRawText();
    char16_t* c = reinterpret_cast<char16_t*>(text.data());
    char16_t* const end = c + text.size();
    while (c != end) {
#if defined(__SSE2__)
        const __m128i below = _mm_set1_epi16(0x9f);
        while (end - c >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, below), _mm_setzero_si128())) != 0xffff) break;
            c += 8;
        }
#endif
        for (char16_t* const stop = c + std::min<qsizetype>(end - c, 8); c != stop; ++c) {
            if (*c < 0x00a0) continue;
            switch (*c) {
            case 0x00a0: *c = u' '; break;
            case 0x2028: case 0x2029: case 0xfdd0: case 0xfdd1: *c = u'\n'; break;
            default: break;
            }
        }
    }
    return text;
}

void MacAttachmentComposer::cancelPending()
{
    if (m_pending) {
        const CancellationToken token = *m_pending;
        m_pending.reset();
        token.cancel();
    }
}

void MacAttachmentComposer::write(const QString& text)
{
    cancelPending();
    m_written = text;
    m_echo.noteWrite(text);
    // The text is at hand now: a caret report that waited for it goes out.
    if (m_caretReportOwed && m_textCache) reportCaretNow();
    Q_EMIT textCommitted(text);
}

void MacAttachmentComposer::flush()
{
    if (m_pending) write(currentText());
}

void MacAttachmentComposer::applyBinding(const QString& text)
{
    if (m_written && *m_written == text) return;
    if (m_view->hasMarkedText()) return;
    const QString current = currentText();
    if (m_echo.isStaleEcho(text, current, m_pending.has_value())) return;
    cancelPending();
    m_written = text;
    m_echo.noteWrite(text);
    if (current == text) return;
    const QTextCursor old = m_view->textCursor();
    const qsizetype location = old.selectionStart();
    const qsizetype length = old.selectionEnd() - old.selectionStart();
    m_applying = true;
    m_view->setPlainText(text);
    m_textCache.reset();
    m_applying = false;
    QTextCursor cursor(m_view->document());
    if (const std::optional<qsizetype> caret = DictationCaretHint::takePublishedCaret(text)) {
        cursor.setPosition(int(*caret));
        m_view->setTextCursor(cursor);
        m_view->ensureCursorVisible();
    } else if (length == 0 && location == current.size()) {
        // A caret at the end stays at the end (a picked command, a restored draft).
        cursor.movePosition(QTextCursor::End);
        m_view->setTextCursor(cursor);
    } else {
        const qsizetype start = std::min(location, text.size());
        const qsizetype end = start + std::min(length, text.size() - start);
        cursor.setPosition(int(start));
        cursor.setPosition(int(end), QTextCursor::KeepAnchor);
        m_view->setTextCursor(cursor);
    }
    updateNaturalHeight();
}

void MacAttachmentComposer::reportCaret()
{
    if (m_applying || !m_view->hasFocus() || m_view->hasMarkedText()) return;
    // After an edit the text is read only when it is committed (or dictation
    // starts): a keystroke does not copy a long draft just for this report.
    if (!m_textCache) {
        m_caretReportOwed = true;
        return;
    }
    sendCaretReport();
}

void MacAttachmentComposer::reportCaretNow()
{
    if (!m_caretReportOwed || m_view->hasMarkedText()) return;
    sendCaretReport();
}

void MacAttachmentComposer::sendCaretReport()
{
    m_caretReportOwed = false;
    const QTextCursor cursor = m_view->textCursor();
    // The whole text only matters to dictation, which compares it with what it wrote.
    DictationCaretHint::report(currentText(), cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(),
                               DictationCaretHint::uptimeNs());
}

bool MacAttachmentComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::FocusOut) {
        if (m_gate) m_gate->endTyping();
        flush();
    }
    return QWidget::eventFilter(watched, event);
}

void MacAttachmentComposer::setFixedEditorHeight(int height)
{
    if (m_fixedHeight == height) return;
    m_fixedHeight = height;
    applyHeight();
}

void MacAttachmentComposer::applyHeight()
{
    // The height is set outright (it depends only on the width), so every layout agrees.
    const int height = m_fixedHeight > 0 ? m_fixedHeight : m_naturalHeight;
    if (height > 0 && (minimumHeight() != height || maximumHeight() != height)) setFixedHeight(height);
}

int MacAttachmentComposer::heightForWidth(int width) const
{
    if (m_fixedHeight > 0) return m_fixedHeight;
    return MacChatComposerSizing::height(*m_view, width);
}

QSize MacAttachmentComposer::sizeHint() const
{
    return QSize(320, heightForWidth(width() > 0 ? width() : 320));
}

QSize MacAttachmentComposer::minimumSizeHint() const
{
    return QSize(80, heightForWidth(width() > 0 ? width() : 320));
}

void MacAttachmentComposer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateNaturalHeight();
}

void MacAttachmentComposer::updateNaturalHeight()
{
    const int natural = MacChatComposerSizing::height(*m_view, width() > 0 ? width() : 320);
    if (natural == m_naturalHeight) return applyHeight();
    m_naturalHeight = natural;
    applyHeight();
    Q_EMIT naturalHeightChanged(natural);
}

} // namespace tolvane
