/*
 * Finds a command being typed at the end of a draft, ranks the matching commands and rewrites the
 * draft around the chosen one. slashWordStart is the base: query, insert, draftPicking and
 * returnPressed all take their answer from it, and filter goes through query.
 * SlashPaletteRowsMemoiser wraps filter and is the stateful piece, reusing rows while its key
 * stays the same.
 */
#include "TolvaneKit/models/composer/SlashCommandPalette.h"

namespace tolvane::SlashCommandPalette {

std::optional<qsizetype> slashWordStart(const QString& text)
{
    // Walks back from the end to the nearest whitespace: "hi /re" gives 3, while "a/b" and "/re "
    // give none.
    qsizetype start = text.size();
    while (start > 0 && !text.at(start - 1).isSpace()) --start;
    if (start < text.size() && text.at(start) == QLatin1Char('/')) return start;
    return std::nullopt;
}

std::optional<QString> slashWord(const QString& text)
{
    const std::optional<qsizetype> start = slashWordStart(text);
    if (!start) return std::nullopt;
    return text.mid(*start);
}

std::optional<QString> query(const QString& text)
{
    const std::optional<qsizetype> start = slashWordStart(text);
    if (!start) return std::nullopt;
    // A lone "/" yields an empty query, which filter answers with every command; no slash word
    // yields none, and so no rows.
    return text.mid(*start + 1).toLower();
}

QList<CLICommand> filter(const QList<CLICommand>& commands, const QString& text)
{
    const std::optional<QString> q = query(text);
    if (!q) return {};
    const QList<CLICommand> unique = CLICommand::uniqueByName(commands);
    if (q->isEmpty()) return unique;
    QList<CLICommand> first;
    QList<CLICommand> second;
    for (const CLICommand& command : unique) {
        const QString name = command.name.toLower();
        // mid(1) skips the leading character of the name, so "re" puts "/review" in the first
        // group and "/prepare" in the second. The else keeps a command from appearing twice, and
        // both groups keep the incoming order.
        if (name.mid(1).startsWith(*q)) first.append(command);
        else if (name.contains(*q) || command.description.value_or(QString()).toLower().contains(*q))
            second.append(command);
    }
    return first + second;
}

QString insert(const CLICommand& command, const QString& text)
{
    const std::optional<qsizetype> start = slashWordStart(text);
    QString base = start ? text.left(*start) : text;
    if (!base.isEmpty() && !base.back().isSpace()) base += QLatin1Char(' ');
    return base + command.name + QLatin1Char(' ');
}

QString draftPicking(const CLICommand& command, const QString& text)
{
    const std::optional<qsizetype> start = slashWordStart(text);
    // With no slash word the name becomes the whole draft, whereas insert keeps the existing text
    // in front of it.
    if (!start) return command.name;
    return text.left(*start) + command.name;
}

bool returnPressed(const QString& previous, const QString& current)
{
    // The slash word is looked for in the previous text because the current one ends in a line
    // feed and so has none.
    return current.size() == previous.size() + 1 && current.endsWith(QLatin1Char('\n')) && current.startsWith(previous) &&
           slashWordStart(previous).has_value();
}

bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (!c.isSpace()) return false;
    return true;
}

TextSummary summarize(const QString& text)
{
    return TextSummary{text.isEmpty(), isBlank(text), slashWordStart(text).has_value()};
}

std::optional<bool> updatedLiveFlag(std::optional<bool> current, bool committed, bool next)
{
    // An unset flag stands for the committed value, and it stays unset until something differs.
    // With committed true, next true returns none and next false returns false; a later true is
    // then stored as true.
    const bool effective = current.value_or(committed);
    if (next != effective) return next;
    return current;
}

QString terminalInput(const QString& text)
{
    // Line feeds inside the text are kept; a blank text becomes a lone carriage return.
    return text.trimmed() + QLatin1Char('\r');
}

} // namespace tolvane::SlashCommandPalette

namespace tolvane {

QList<CLICommand> SlashPaletteRowsMemoiser::rows(const QList<CLICommand>& commands, const QString& draft)
{
    // Comparing the size avoids comparing each command, so changes that leave both the draft and
    // the count alone do not cause a new filter run.
    if (m_lastDraft && *m_lastDraft == draft && commands.size() == m_lastCatalogSize) return m_lastRows;
    m_lastRows = SlashCommandPalette::filter(commands, draft);
    m_lastDraft = draft;
    m_lastCatalogSize = commands.size();
    return m_lastRows;
}

std::optional<CLICommand> SlashPaletteRowsMemoiser::topRow(const QList<CLICommand>& commands, const QString& draft)
{
    const QList<CLICommand> found = rows(commands, draft);
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

void SlashPaletteRowsMemoiser::reset()
{
    // Clearing the draft is enough to make the next call to rows filter again, also when the
    // commands changed but their count did not.
    m_lastDraft.reset();
    m_lastCatalogSize = -1;
    m_lastRows.clear();
}

} // namespace tolvane
