#include "TolvaneMac/composer/ComposerSpellHighlighter.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextDocument>

#include <hunspell/hunspell.h>

namespace tolvane {

struct ComposerSpellHighlighter::Dictionary {
    Hunhandle* handle = nullptr;
    ~Dictionary()
    {
        if (handle) Hunspell_destroy(handle);
    }
};

namespace {

std::optional<QString> composerSpellDictionaryBase()
{
    QStringList candidates;
    const QString configured = qEnvironmentVariable("TOLVANE_SPELL_DICTIONARY");
    if (!configured.isEmpty()) candidates.append(configured);
    candidates.append(QStringLiteral("/usr/share/hunspell/") + QLocale().name());
    candidates.append(QStringLiteral("/usr/share/hunspell/en_US"));
    for (const QString& base : candidates)
        if (QFileInfo::exists(base + QStringLiteral(".aff")) && QFileInfo::exists(base + QStringLiteral(".dic"))) return base;
    return std::nullopt;
}

/// Whether no letter of `word` changes when set in capitals (an
/// abbreviation), read in place: the check runs on every word of the edited
/// line at each keystroke.
bool composerSpellIsAllCapitals(QStringView word)
{
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t c = word.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < word.size() && word.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(word.at(i), word.at(i + 1));
            ++i;
        }
        if (QChar::isLower(c) || QChar::isTitleCase(c) || QChar::toUpper(c) != c) return false;
    }
    return true;
}

const QTextCharFormat& composerSpellMisspeltFormat()
{
    static const QTextCharFormat format = [] {
        QTextCharFormat wrong;
        wrong.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        wrong.setUnderlineColor(Qt::red);
        return wrong;
    }();
    return format;
}

} // namespace

ComposerSpellHighlighter* ComposerSpellHighlighter::createIfAvailable(QTextDocument* document)
{
    const std::optional<QString> base = composerSpellDictionaryBase();
    if (!base) return nullptr;
    auto dictionary = std::make_unique<Dictionary>();
    dictionary->handle = Hunspell_create(QFile::encodeName(*base + QStringLiteral(".aff")).constData(),
                                         QFile::encodeName(*base + QStringLiteral(".dic")).constData());
    if (!dictionary->handle) return nullptr;
    return new ComposerSpellHighlighter(document, std::move(dictionary));
}

ComposerSpellHighlighter::ComposerSpellHighlighter(QTextDocument* document, std::unique_ptr<Dictionary> dictionary)
    : QObject(document)
    , m_document(document)
    , m_dictionary(std::move(dictionary))
{
    connect(document, &QTextDocument::contentsChange, this, &ComposerSpellHighlighter::contentsChanged);
    // Text already there is checked once the caller has set its caret source.
    QMetaObject::invokeMethod(this, &ComposerSpellHighlighter::rehighlight, Qt::QueuedConnection);
}

void ComposerSpellHighlighter::contentsChanged(int from, int removed, int added)
{
    if (!m_document) return;
    if (extendsTypedWord(from, removed, added)) return;
    const int end = from + added;
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() <= end; block = block.next())
        rehighlightBlock(block);
}

bool ComposerSpellHighlighter::extendsTypedWord(int from, int removed, int added) const
{
    // A letter typed at the end of the word being typed, with at most a
    // space after it and no underline after it on its line, changes no
    // underline: the word is checked once the caret leaves it, and nothing
    // else on the line moved. Most keys are such a letter.
    if (removed != 0 || added != 1 || !m_typedWordPending || !m_caret) return false;
    if (m_typedWord.position() != from + 1 || m_caret() != from + 1) return false;
    const QTextBlock block = m_document->findBlock(from);
    if (!block.isValid() || !block.layout()) return false;
    const int at = from - block.position();
    const QString text = block.text();
    if (at < 1 || at >= text.size() || !text.at(at).isLetter() || !text.at(at - 1).isLetter()) return false;
    if (at + 1 < text.size() && !text.at(at + 1).isSpace()) return false;
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (range.start + range.length > at) return false;
    return true;
}

void ComposerSpellHighlighter::rehighlight()
{
    if (!m_document) return;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) rehighlightBlock(block);
}

void ComposerSpellHighlighter::rehighlightBlock(const QTextBlock& block)
{
    if (!m_document || !block.isValid() || !block.layout()) return;
    if (m_typedWordPending && m_typedWord.block() == block) m_typedWordPending = false;
    const QList<QTextLayout::FormatRange> ranges = misspeltRanges(block);
    QTextLayout* layout = block.layout();
    if (layout->formats() == ranges) return; // the same underlines: nothing to lay out or paint
    layout->setFormats(ranges);
    // A line with underlines is split where they start and end, and its text
    // would be shaped again at every paint: it keeps what its layout shaped.
    layout->setCacheEnabled(!ranges.isEmpty());
    ++m_linesMarked;
    m_document->markContentsDirty(block.position(), block.length());
}

ComposerSpellHighlighter::~ComposerSpellHighlighter() = default;

bool ComposerSpellHighlighter::isCorrect(const QString& word)
{
    const auto known = m_known.constFind(word);
    if (known != m_known.constEnd()) return *known;
    const bool correct = Hunspell_spell(m_dictionary->handle, word.toUtf8().constData()) != 0;
    if (m_known.size() > 20'000) m_known.clear();
    m_known.insert(word, correct);
    return correct;
}

QStringList ComposerSpellHighlighter::suggestions(const QString& word)
{
    char** list = nullptr;
    const int count = Hunspell_suggest(m_dictionary->handle, &list, word.toUtf8().constData());
    QStringList result;
    for (int i = 0; i < count; ++i) result.append(QString::fromUtf8(list[i]));
    if (list) Hunspell_free_list(m_dictionary->handle, &list, count);
    return result;
}

void ComposerSpellHighlighter::caretMoved()
{
    if (!m_typedWordPending || !m_caret) return;
    if (m_typedWord.position() == m_caret()) return; // still typing it
    m_typedWordPending = false;
    const QTextBlock block = m_typedWord.block();
    if (block.isValid()) rehighlightBlock(block);
}

QList<QTextLayout::FormatRange> ComposerSpellHighlighter::misspeltRanges(const QTextBlock& block)
{
    // Words of letters (with inner apostrophes); slash commands, paths, words
    // with digits and all-capital abbreviations are not checked.
    static const QRegularExpression words(QStringLiteral("(?<![\\w/.@-])[\\p{L}]+(?:'[\\p{L}]+)*(?![\\w/@])"));
    const QString text = block.text();
    ++m_linesChecked;
    QList<QTextLayout::FormatRange> ranges;
    const int caret = m_caret ? m_caret() - block.position() : -1;
    const QTextCharFormat& wrong = composerSpellMisspeltFormat();
    for (auto it = words.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int start = int(match.capturedStart(0));
        const int length = int(match.capturedLength(0));
        if (start + length == caret) {
            // The word being typed: checked when the caret leaves it.
            if (m_typedWord.isNull()) m_typedWord = QTextCursor(m_document);
            m_typedWord.setPosition(block.position() + caret);
            m_typedWordPending = true;
            continue;
        }
        if (length < 2 || composerSpellIsAllCapitals(QStringView(text).mid(start, length))) continue;
        if (!isCorrect(text.mid(start, length))) ranges.append(QTextLayout::FormatRange{start, length, wrong});
    }
    return ranges;
}

} // namespace tolvane
