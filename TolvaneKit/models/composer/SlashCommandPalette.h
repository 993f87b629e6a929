#pragma once
// The rules of the composer's slash palette: the slash word being typed at
// the end of the text, its query, the rows it offers (name prefix first, then
// name or description containing the query), what picking or inserting a
// command makes of the draft, Return at the end of a slash word, blank text,
// the live flags of the send button and the text typed into a terminal.
// Pure functions; positions are QString indices.

#include "TolvaneKit/models/cli/CLICommand.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::SlashCommandPalette {

/// The start index of the slash word (the last run of non-whitespace at the
/// very end of the text, when it begins with "/"); none without one.
std::optional<qsizetype> slashWordStart(const QString& text);
/// The slash word itself.
std::optional<QString> slashWord(const QString& text);
/// The slash word without its "/", lower-cased; none: no palette.
std::optional<QString> query(const QString& text);
QList<CLICommand> filter(const QList<CLICommand>& commands, const QString& text);
/// The skills sheet's insertion: the text before the slash word (a space
/// added unless it ends in whitespace), the name, then one space.
QString insert(const CLICommand& command, const QString& text);
/// A picked row: the text before the slash word followed by the name, no space.
QString draftPicking(const CLICommand& command, const QString& text);
/// `current` is `previous` (which has a slash word) plus one "\n".
bool returnPressed(const QString& previous, const QString& current);
/// Empty, or only whitespace.
bool isBlank(const QString& text);

/// What the composer's per-edit rules read of a text: whether it is empty,
/// whether it is blank and whether it ends in a slash word. An editor can
/// fill it from its lines without copying a long text.
struct TextSummary {
    bool empty = true;
    bool blank = true;
    bool hasSlashWord = false;
    bool operator==(const TextSummary&) const = default;
};
TextSummary summarize(const QString& text);
std::optional<bool> updatedLiveFlag(std::optional<bool> current, bool committed, bool next);
/// Trimmed text followed by one carriage return.
QString terminalInput(const QString& text);

} // namespace tolvane::SlashCommandPalette

namespace tolvane {

/// Keeps the palette rows of the last draft, so the composer does not filter
/// again on every redraw. Keyed on the draft and the number of commands only.
class SlashPaletteRowsMemoiser {
public:
    QList<CLICommand> rows(const QList<CLICommand>& commands, const QString& draft);
    std::optional<CLICommand> topRow(const QList<CLICommand>& commands, const QString& draft);
    void reset();

    const std::optional<QString>& lastDraft() const { return m_lastDraft; }

private:
    std::optional<QString> m_lastDraft;
    qsizetype m_lastCatalogSize = -1;
    QList<CLICommand> m_lastRows;
};

} // namespace tolvane
