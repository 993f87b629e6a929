/*
 * Turns spoken punctuation commands in dictated text into marks, line breaks, spacing and
 * capitals. convert scans the text once and feeds a Converter alternately with the plain text
 * between matches and the token of each match. The Converter appends to one output string and
 * keeps flags for what the next piece needs: a space, no space, or a capital. The order of calls
 * therefore matters, and finish comes last.
 */
#include "TolvaneKit/models/dictation/DictationPunctuation.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <array>
#include <optional>
#include <utility>

namespace tolvane::DictationPunctuation {

namespace {

struct Command {
    const char* phrase;
    Token token;
};

// The order is the order of alternatives in the pattern: longer phrases that
// share a word with a shorter one come first.
constexpr std::array<Command, 16> kCommands{{
    {"new paragraph", Token::NewParagraph},
    {"exclamation point", Token::Exclamation},
    {"exclamation mark", Token::Exclamation},
    {"question mark", Token::QuestionMark},
    {"open quote", Token::OpenQuote},
    {"close quote", Token::CloseQuote},
    {"open paren", Token::OpenParen},
    {"close paren", Token::CloseParen},
    {"full stop", Token::Period},
    {"new line", Token::NewLine},
    {"semicolon", Token::Semicolon},
    {"period", Token::Period},
    {"comma", Token::Comma},
    {"colon", Token::Colon},
    {"dash", Token::Dash},
    {"hyphen", Token::Hyphen},
}};

// Built on first use and then shared. Escaping turns the blank in a phrase into a backslash and a
// blank, which is replaced so that any run of whitespace matches between the words. The
// lookarounds demand that no letter or digit touches the phrase, so "commander" does not yield a
// comma.
const QRegularExpression& commandPattern()
{
    static const QRegularExpression pattern = [] {
        QStringList alternatives;
        for (const Command& command : kCommands)
            alternatives.append(QRegularExpression::escape(QString::fromLatin1(command.phrase))
                                    .replace(QStringLiteral("\\ "), QStringLiteral("\\s+")));
        QRegularExpression built(QStringLiteral("(?<![\\p{L}\\p{N}])(?:") + alternatives.join(QLatin1Char('|'))
                                     + QStringLiteral(")(?![\\p{L}\\p{N}])"),
                                 QRegularExpression::CaseInsensitiveOption
                                     | QRegularExpression::UseUnicodePropertiesOption);
        Q_ASSERT(built.isValid());
        return built;
    }();
    return pattern;
}

bool isSentenceEnd(const QString& context)
{
    // Tested before trimming, which would remove the line break: "Hello" with a line break after
    // it starts a new sentence, "Hello, " does not. An empty context counts as a start too.
    if (context.endsWith(QLatin1Char('\n')) || context.endsWith(QLatin1Char('\r'))) return true;
    const QString trimmed = context.trimmed();
    return trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('?'))
           || trimmed.endsWith(QLatin1Char('!'));
}

QString stripLeadingWhitespace(const QString& piece)
{
    qsizetype i = 0;
    while (i < piece.size() && piece.at(i).isSpace()) ++i;
    return piece.mid(i);
}

// Skips anything that is not a letter, so "3 cats" becomes "3 Cats". Letters outside the basic
// plane are read as surrogate pairs, and the tail is cut by the size of the original letter
// because its upper case may be longer.
QString upperFirstLetter(const QString& piece)
{
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char32_t code = piece.at(i).isHighSurrogate() && i + 1 < piece.size()
                                  ? QChar::surrogateToUcs4(piece.at(i), piece.at(i + 1))
                                  : piece.at(i).unicode();
        if (!QChar::isLetter(code)) {
            // Steps over the low half of the pair, which must not be read as a character of its
            // own.
            if (QChar::requiresSurrogates(code)) ++i;
            continue;
        }
        const QString letter = QString::fromUcs4(&code, 1);
        return piece.left(i) + letter.toUpper() + piece.mid(i + letter.size());
    }
    return piece;
}

class Converter {
public:
    explicit Converter(bool capitalize) : m_capitalizeNext(capitalize) {}

    void addText(QString piece)
    {
        if (piece.isEmpty()) return;
        if (m_attachNext) {
            piece = stripLeadingWhitespace(piece);
            m_attachNext = false;
            // A blank piece ends here, so it can't put a space after an opening mark or a hyphen.
            if (piece.isEmpty()) return;
        }
        if (m_out.isEmpty()) {
            piece = stripLeadingWhitespace(piece);
            if (piece.isEmpty()) return;
        }
        if (m_pendingSpace) {
            piece = stripLeadingWhitespace(piece);
            // The space stays pending after a blank piece, so a mark that follows still joins the
            // one before it: "question mark close quote" gives ?" without a gap.
            if (piece.isEmpty()) return;
            if (!m_out.isEmpty() && !m_out.endsWith(QLatin1Char('\n'))) {
                // Trimming first leaves exactly one space, even if the output already ended in
                // blanks.
                trim();
                m_out += QLatin1Char(' ');
            }
            m_pendingSpace = false;
        }
        if (m_capitalizeNext) {
            piece = upperFirstLetter(piece);
            m_capitalizeNext = false;
        }
        // Set by text and not by marks; addToken relies on it to drop marks that have nothing to
        // follow.
        if (!piece.trimmed().isEmpty()) m_hasContent = true;
        m_out += piece;
    }

    void addToken(Token token)
    {
        switch (token) {
        case Token::OpenQuote:
        case Token::OpenParen:
        case Token::NewLine:
        case Token::NewParagraph:
            break;
        default:
            // A closing mark, dash or hyphen before any text is dropped: "comma hello" at a
            // sentence start gives "Hello".
            if (!m_hasContent) return;
        }
        switch (token) {
        case Token::OpenQuote:
        case Token::OpenParen:
        case Token::Dash:
            // Opening marks and the dash are set off by one space, except at the start of the
            // output or of a line.
            if (!m_out.isEmpty() && !m_out.endsWith(QLatin1Char('\n'))) {
                trim();
                m_out += QLatin1Char(' ');
            }
            if (token == Token::Dash) {
                m_out += QChar(0x2014);
                m_pendingSpace = true;
                m_attachNext = false;
            } else {
                m_out += token == Token::OpenQuote ? QLatin1Char('"') : QLatin1Char('(');
                m_attachNext = true;
                m_pendingSpace = false;
            }
            return;
        case Token::NewLine:
        case Token::NewParagraph:
            trim();
            m_out += token == Token::NewLine ? QStringLiteral("\n") : QStringLiteral("\n\n");
            // After a line break the pending space adds no blank; it makes addText strip the
            // whitespace that led the next piece.
            m_pendingSpace = true;
            m_attachNext = false;
            // Of the two breaks, the paragraph capitalizes the text after it and the plain new
            // line does not.
            m_capitalizeNext = token == Token::NewParagraph;
            return;
        case Token::Hyphen:
            trim();
            m_out += QLatin1Char('-');
            m_pendingSpace = false;
            // Joins both sides: "well hyphen known" gives "well-known".
            m_attachNext = true;
            return;
        default:
            break;
        }
        trim();
        m_out += mark(token);
        m_pendingSpace = true;
        // Other marks leave the flag as it is, so a capital survives a closing quote: "yes period
        // close quote then" ends in a capitalized "Then".
        if (token == Token::Period || token == Token::QuestionMark || token == Token::Exclamation)
            m_capitalizeNext = true;
    }

    QString finish()
    {
        trim();
        return m_out;
    }

private:
    static QChar mark(Token token)
    {
        switch (token) {
        case Token::Period: return QLatin1Char('.');
        case Token::Comma: return QLatin1Char(',');
        case Token::QuestionMark: return QLatin1Char('?');
        case Token::Exclamation: return QLatin1Char('!');
        case Token::Colon: return QLatin1Char(':');
        case Token::Semicolon: return QLatin1Char(';');
        case Token::CloseQuote: return QLatin1Char('"');
        case Token::CloseParen: return QLatin1Char(')');
        default: return QLatin1Char(' ');
        }
    }
    // Removes spaces and tabs but not line breaks, so a dictated new line at the end survives
    // finish.
    void trim()
    {
        qsizetype end = m_out.size();
        while (end > 0 && (m_out.at(end - 1) == QLatin1Char(' ') || m_out.at(end - 1) == QLatin1Char('\t'))) --end;
        m_out.truncate(end);
    }

    QString m_out;
    bool m_hasContent = false;
    bool m_pendingSpace = false;
    bool m_attachNext = false;
    bool m_capitalizeNext;
};

// Brings the match back to the table's form, lower case with single blanks, so "New   Line" finds
// "new line".
std::optional<Token> tokenOf(const QString& matched)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QString phrase = matched.toLower().split(whitespace, Qt::SkipEmptyParts).join(QLatin1Char(' '));
    for (const Command& command : kCommands)
        if (phrase == QLatin1String(command.phrase)) return command.token;
    return std::nullopt;
}

} // namespace

// The context decides the first capital and is not part of the result. With an empty context,
// "hello comma world period" becomes "Hello, world."; after the context "and" it starts with
// "hello".
QString convert(const QString& text, const QString& context)
{
    Converter converter(isSentenceEnd(context));
    qsizetype last = 0;
    for (auto it = commandPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        converter.addText(text.mid(last, match.capturedStart() - last));
        if (const auto token = tokenOf(match.captured())) converter.addToken(*token);
        last = match.capturedEnd();
    }
    // The text after the last command, or the whole text when there was none.
    converter.addText(text.mid(last));
    return converter.finish();
}

} // namespace tolvane::DictationPunctuation
