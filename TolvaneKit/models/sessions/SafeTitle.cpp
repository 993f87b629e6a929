#include "TolvaneKit/models/sessions/SafeTitle.h"

#include <QtCore/QTextBoundaryFinder>

namespace tolvane::SafeTitle {

namespace {

constexpr auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// In the order in which they are tried.
const char* const patternTexts[] = {
    // A word that begins with a secret-naming word.
    R"(\b(?:pass(?:word|wd|phrase|code)?|pwd|pw|token|secret|credential|api[ _-]?key|bearer|private[ _-]?key|otp|pin)\w*)",
    // A user and password before an at sign, as in an address with credentials.
    // The look-behind only starts the search at the beginning of a user name
    // run; whether the text matches anywhere is unchanged (a match inside a
    // run extends to the run's start), and no run is rescanned from each of
    // its characters.
    R"((?<![^\s:@/])[^\s:@/]+:[^\s@/]+@[^\s/]+)",
    // Provider access tokens by their published prefixes: OpenAI secret keys;
    // GitHub personal, OAuth, user-to-server, server-to-server, refresh and
    // fine-grained tokens; GitLab personal tokens; Slack bot, app, user,
    // refresh and session tokens and app-level tokens; AWS access key ids
    // (long-term and temporary); Google API keys.
    R"(\b(?:sk-|ghp_|gho_|ghu_|ghs_|ghr_|github_pat_|glpat-|xox[baprs]-|xapp-|AKIA|ASIA|AIza)[A-Za-z0-9_-]{6,})",
    // A run of 32 or more hexadecimal digits.
    R"(\b[0-9a-f]{32,}\b)",
    // A UUID.
    R"(\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b)",
    // An encoded key: 24 or more of letters, digits, "+", "/", "_" with a digit.
    // Started only at the beginning of a run, for the same reason as above:
    // the run's start is where both the length and the digit test are most
    // easily met, so the answer is unchanged and each run is read once.
    R"((?<![A-Za-z0-9+/_])(?=[A-Za-z0-9+/_]*\d)[A-Za-z0-9+/_]{24,}={0,2})",
};

QList<QRegularExpression> compile()
{
    QList<QRegularExpression> list;
    for (const char* p : patternTexts) {
        QRegularExpression re(QString::fromLatin1(p), options);
        re.optimize(); // compile (and JIT) now, before any concurrent use
        list.append(re);
    }
    return list;
}

struct Collapsed {
    QString text;
    bool truncated = false;
};

/// White space collapsed to single spaces, trimmed, cut at `limit` characters
/// (never inside a surrogate pair).
Collapsed collapse(QStringView raw, qsizetype limit)
{
    Collapsed out;
    out.text.reserve(qMin(raw.size(), limit));
    bool pendingSpace = false;
    for (const QChar c : raw) {
        if (c.isSpace()) {
            pendingSpace = !out.text.isEmpty();
            continue;
        }
        if (out.text.size() + (pendingSpace ? 1 : 0) >= limit) {
            out.truncated = true;
            break;
        }
        if (pendingSpace) out.text.append(QLatin1Char(' '));
        pendingSpace = false;
        out.text.append(c);
    }
    if (out.truncated && !out.text.isEmpty() && out.text.back().isHighSurrogate()) out.text.chop(1);
    return out;
}

/// Code-unit position after the first `count` user-perceived characters, or -1
/// when the text has `count` or fewer. Boundaries are found in a growing
/// prefix: a boundary before a prefix's last character does not depend on
/// what follows it, so short prefixes usually settle the answer.
qsizetype positionAfter(const QString& text, int count)
{
    for (qsizetype span = 512;; span *= 4) {
        const bool whole = span >= text.size();
        const QString prefix = whole ? text : text.left(span);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, prefix);
        int seen = 0;
        qsizetype position = 0;
        while (position < prefix.size() && seen < count) {
            const qsizetype next = finder.toNextBoundary();
            if (next < 0) break;
            ++seen;
            position = next;
        }
        if (seen == count && position < prefix.size()) return position;
        if (whole) return -1;
    }
}

} // namespace

QString redacted()
{
    return QStringLiteral("[REDACTED]");
}

const QList<QRegularExpression>& patterns()
{
    static const QList<QRegularExpression> compiled = compile();
    return compiled;
}

QString text(const std::optional<QString>& title, const QString& fallback)
{
    return text(title, fallback, patterns());
}

QString text(const std::optional<QString>& title, const QString& fallback, const QList<QRegularExpression>& list)
{
    const Collapsed collapsed = collapse(title ? QStringView(*title) : QStringView(), patternWindow);
    if (collapsed.text.isEmpty()) return fallback;

    for (const QRegularExpression& re : list) {
        if (!re.isValid()) return redacted();
        const QRegularExpressionMatch match = re.match(collapsed.text);
        if (!match.isValid()) return redacted();
        if (match.hasMatch()) return fallback;
    }

    const qsizetype cut = positionAfter(collapsed.text, maxLength);
    if (cut < 0 && !collapsed.truncated) return collapsed.text;
    const qsizetype end = positionAfter(collapsed.text, maxLength - 1);
    QString shown = end < 0 ? collapsed.text : collapsed.text.left(end);
    while (!shown.isEmpty() && (shown.back() == QLatin1Char(' ') || shown.back() == QLatin1Char('\t'))) shown.chop(1);
    while (!shown.isEmpty() && (shown.front() == QLatin1Char(' ') || shown.front() == QLatin1Char('\t')))
        shown.remove(0, 1);
    return shown + QChar(0x2026);
}

} // namespace tolvane::SafeTitle
