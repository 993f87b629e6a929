// Terminal and thinking previews of the display rules: raw terminal text
// cleaned into one readable line, cut to fixed lengths, and summaries of the
// newest terminal and thinking activity of an event list.
#include "TolvaneKit/models/presentation/SessionConversationDisplay.h"

#include "TolvaneKit/models/chat/GraphemeText.h"

#include <QtCore/QRegularExpression>

namespace tolvane::SessionConversationDisplay {

namespace {

// The case numbers must follow the order of the enum below, since callers pass its values.
// Function-local statics compile each expression once, on the first call.
const QRegularExpression& pattern(int which)
{
    // The body may hold neither BEL nor ESC, so a match cannot run past its own end into the next
    // sequence. A sequence without a terminator does not match; then only its control characters
    // are dropped later and its body stays as text.
    static const QRegularExpression osc(QStringLiteral("\\x{1B}\\][^\\x{07}\\x{1B}]*(?:\\x{07}|\\x{1B}\\\\)"));
    static const QRegularExpression csi(
        QStringLiteral("\\x{1B}\\[[\\x{30}-\\x{3F}]*[\\x{20}-\\x{2F}]*[\\x{40}-\\x{7E}]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression debris(QStringLiteral("^[\\p{P}\\p{S}\\s]+$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // Catches what a broken control sequence leaves behind, such as "[0;1": the digits keep it
    // from matching debris. A line of nothing but digits goes the same way.
    static const QRegularExpression parameters(QStringLiteral("^[0-9;:?\\[\\]<>]+$"));
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression status(
        QStringLiteral("^[.:\\s]*thought for \\d+s \\(click or ctrl\\+o to expand\\)\\s*[\\x{25C6}\\x{25C7}]?\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    switch (which) {
    case 0: return osc;
    case 1: return csi;
    case 2: return spaces;
    case 3: return debris;
    case 4: return parameters;
    case 5: return letter;
    default: return status;
    }
}

// Status has no case of its own in pattern() and is reached through the default branch.
enum { Osc, Csi, Spaces, Debris, Parameters, Letter, Status };

QString collapseSpaces(QString text)
{
    return text.replace(pattern(Spaces), QStringLiteral(" ")).trimmed();
}

// Lengths are counted by GraphemeText, not by size(). The limit decides whether to cut and keep
// decides how much remains: with 180 and 177, a text of 180 is returned whole, while one of 181
// becomes 177 plus the ellipsis.
QString cut(const QString& text, qsizetype limit, qsizetype keep)
{
    if (GraphemeText::count(text) <= limit) return text;
    return GraphemeText::prefix(text, keep) + QChar(0x2026);
}

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

// Gives nothing when no ASCII letter is left after cleaning, so output of only digits, symbols or
// letters of another script has no preview.
std::optional<QString> sanitizeTerminalFallback(const QString& text)
{
    QString raw = text;
    // Whole sequences must go before the control filter below, which would strip the bare ESC and
    // leave "[31m" behind as text.
    if (raw.contains(QChar(0x1B))) {
        raw.remove(pattern(Osc));
        raw.remove(pattern(Csi));
    }
    QStringList kept;
    qsizetype start = 0;
    // Runs one step past the end so that a last line without a newline is handled too. CR LF
    // yields an extra empty line, which is dropped.
    for (qsizetype i = 0; i <= raw.size(); ++i) {
        if (i < raw.size() && !isNewline(raw[i])) continue;
        QString line;
        line.reserve(i - start);
        // Tabs survive the filter so that collapseSpaces can turn them into a space instead of
        // joining two words.
        for (qsizetype k = start; k < i; ++k)
            if (raw[k].unicode() >= 0x20 || raw[k] == u'\t') line += raw[k];
        start = i + 1;
        line = collapseSpaces(line);
        if (line.isEmpty() || pattern(Debris).match(line).hasMatch() || pattern(Parameters).match(line).hasMatch())
            continue;
        kept.append(line);
    }
    const QString joined = collapseSpaces(kept.join(QLatin1Char(' ')));
    if (!pattern(Letter).match(joined).hasMatch()) return std::nullopt;
    return cut(joined, 360, 357);
}

std::optional<QString> terminalSummary(const SessionConversationEvent& event)
{
    if (!isTerminalFallback(event) || !event.content) return std::nullopt;
    return sanitizeTerminalFallback(*event.content);
}

// Works on text already cut by the sanitizer, so the status prefix counts toward those 360. A text
// that is only the "thought for 5s" status ends up empty and gets the fixed sentence.
std::optional<QString> terminalActivityPreview(const SessionConversationEvent& event)
{
    const auto cleaned = terminalSummary(event);
    if (!cleaned) return std::nullopt;
    QString text = *cleaned;
    const auto m = pattern(Status).match(text);
    if (m.hasMatch()) text.remove(0, m.capturedLength(0));
    text = collapseSpaces(text);
    if (text.isEmpty()) return QStringLiteral("Terminal activity is available.");
    return cut(text, 180, 177);
}

std::optional<SessionTerminalActivitySummary> terminalActivitySummary(const QList<SessionConversationEvent>& events)
{
    QStringList previews;
    const SessionConversationEvent* last = nullptr;
    for (const SessionConversationEvent& event : events) {
        if (!isTerminalFallback(event)) continue;
        last = &event;
        const auto preview = terminalActivityPreview(event);
        if (!preview) continue;
        // Only neighbours are compared: previews A, A, B, A are kept as A, B, A.
        if (!previews.isEmpty() && previews.last() == *preview) continue;
        previews.append(*preview);
    }
    if (previews.isEmpty()) return std::nullopt;
    SessionTerminalActivitySummary summary;
    summary.latest = previews.last();
    // Keeps the newest three, oldest first: with five previews it starts at index 2, and with two
    // the max holds it at 0.
    summary.updates = previews.mid(std::max<qsizetype>(0, previews.size() - 3));
    // Comes from the newest terminal event even if that one gave no preview, so it can be newer
    // than the latest preview.
    summary.full = last && last->content ? sanitizeActivityFull(*last->content) : QString();
    return summary;
}

// The newest thinking event alone decides: if it has no content the result is empty, and older
// ones are not tried.
std::optional<SessionThinkingActivitySummary> thinkingActivitySummary(const QList<SessionConversationEvent>& events)
{
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (it->type != u"assistant.thinking") continue;
        if (!it->content) return std::nullopt;
        SessionThinkingActivitySummary summary;
        summary.full = sanitizeActivityFull(*it->content);
        // Replaces in a copy, because full must keep its line breaks.
        summary.preview = cut(QString(summary.full).replace(pattern(Spaces), QStringLiteral(" ")), 180, 177);
        return summary;
    }
    return std::nullopt;
}

} // namespace tolvane::SessionConversationDisplay
