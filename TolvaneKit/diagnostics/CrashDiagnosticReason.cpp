/*
 * Turns optional free-text fields into a single labelled line of text. Both line builders pass
 * their text fields through cleaned, so placeholder values vanish together with their label. Only
 * line applies a length limit; objcReason returns its text uncut.
 */
#include "TolvaneKit/diagnostics/CrashDiagnosticReason.h"

#include <QtCore/QTextBoundaryFinder>

namespace tolvane::CrashDiagnosticReason {

std::optional<QString> cleaned(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    QString trimmed = text->trimmed();
    // The match is exact and runs on the trimmed text: " ? " is dropped, while "(NULL)" is kept.
    if (trimmed.isEmpty() || trimmed == QLatin1String("(null)") || trimmed == QLatin1String("<null>") ||
        trimmed == QLatin1String("?"))
        return std::nullopt;
    // Trimming has already removed line feeds at both ends, so this affects inner ones, each
    // giving its own space.
    trimmed.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return trimmed;
}

QString line(const std::optional<QString>& exceptionReason, const std::optional<QString>& terminationReason,
             const std::optional<QString>& virtualMemoryRegionInfo, const std::optional<QString>& terminationCategory,
             int maximumLength)
{
    QStringList parts;
    if (const auto v = cleaned(exceptionReason)) parts.append(QStringLiteral("reason=") + *v);
    if (const auto v = cleaned(terminationReason)) parts.append(QStringLiteral("termination=") + *v);
    if (const auto v = cleaned(terminationCategory)) parts.append(QStringLiteral("category=") + *v);
    if (const auto v = cleaned(virtualMemoryRegionInfo)) parts.append(QStringLiteral("region=") + *v);
    if (parts.isEmpty()) return {};
    const QString joined = parts.join(QLatin1Char(' '));
    // A negative limit acts as zero, which reduces any non-empty text to "…" alone.
    if (maximumLength < 0) maximumLength = 0;
    if (joined.size() <= maximumLength) return joined; // never more characters than UTF-16 units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, joined);
    qsizetype position = 0;
    // Counts whole graphemes, so the cut cannot split a surrogate pair or a combining sequence.
    // With a limit of 3, "reason=x" ends at position 3 and gives "rea…"; the ellipsis comes on top
    // of the limit.
    for (int count = 0; count < maximumLength; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next >= joined.size()) return joined; // fits
        position = next;
    }
    if (finder.toNextBoundary() < 0) return joined;
    return joined.left(position) + QChar(0x2026);
}

std::optional<QString> objcReason(const std::optional<QString>& name, const std::optional<QString>& type,
                                  const std::optional<QString>& className, const std::optional<QString>& composedMessage,
                                  const std::optional<QStringList>& arguments)
{
    QStringList parts;
    if (const auto v = cleaned(name)) parts.append(*v);
    if (const auto v = cleaned(type)) parts.append(QStringLiteral("type=") + *v);
    if (const auto v = cleaned(className)) parts.append(QStringLiteral("class=") + *v);
    if (const auto v = cleaned(composedMessage)) parts.append(*v);
    // Arguments are joined as they stand, without cleaning; an empty list adds no label.
    if (arguments && !arguments->isEmpty()) parts.append(QStringLiteral("args=") + arguments->join(QLatin1Char(',')));
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QLatin1Char(' '));
}

} // namespace tolvane::CrashDiagnosticReason
