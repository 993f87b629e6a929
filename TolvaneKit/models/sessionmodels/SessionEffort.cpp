/*
 * Keeps the known effort levels in one fixed order and derives labels and offered choices from it.
 * label pairs levels() with its own list by position, so the two lists have to change together.
 */
#include "TolvaneKit/models/sessionmodels/SessionEffort.h"

namespace tolvane::SessionEffort {

const QStringList& levels()
{
    static const QStringList all{QStringLiteral("off"), QStringLiteral("low"), QStringLiteral("medium"),
                                 QStringLiteral("high"), QStringLiteral("max")};
    return all;
}

QString label(const QString& level)
{
    static const QStringList labels{QStringLiteral("Off"), QStringLiteral("Low"), QStringLiteral("Medium"),
                                    QStringLiteral("High"), QStringLiteral("Max")};
    if (const qsizetype known = levels().indexOf(level); known >= 0) return labels.at(known);
    // An unknown level is lowered first and then capitalised word by word: "EXTRA high" becomes
    // "Extra High". Only whitespace starts a word, so "x-high" becomes "X-high".
    QString out = level.toLower();
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        if (wordStart) c = c.toUpper();
        wordStart = false;
    }
    return out;
}

QStringList offered(const QStringList& options)
{
    QStringList out;
    // Walking levels() instead of `options` gives the order and removes repeats: {"max", "low",
    // "max"} yields {"low", "max"}.
    for (const QString& level : levels())
        if (options.contains(level)) out.append(level);
    return out;
}

} // namespace tolvane::SessionEffort
