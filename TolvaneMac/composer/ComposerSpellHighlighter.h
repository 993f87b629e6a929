#pragma once
// Underlines misspelt words of the composer's text with the system's
// hunspell dictionary (TOLVANE_SPELL_DICTIONARY, else the locale's, else
// en_US under /usr/share/hunspell). Only blocks that change are checked, and
// each word's answer is remembered, so typing into a long draft checks one
// line. The word being typed (it ends at the caret) is checked once the
// caret leaves it, not at every letter (a letter that only lengthens it
// looks at nothing). Never corrects anything.
//
// A line's underlines are handed to its layout only when they change: a
// line that keeps a misspelt word while the owner types elsewhere in it is
// neither laid out again nor repainted whole for it (a QSyntaxHighlighter
// marks a line with any underline dirty at every keystroke).

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QTextCursor>
#include <QtGui/QTextLayout>

#include <functional>
#include <memory>

namespace tolvane {

class ComposerSpellHighlighter : public QObject {
    Q_OBJECT
public:
    /// None when no dictionary could be loaded.
    static ComposerSpellHighlighter* createIfAvailable(QTextDocument* document);
    ~ComposerSpellHighlighter() override;

    bool isCorrect(const QString& word);
    QStringList suggestions(const QString& word);

    /// Where the editor's caret is (a document position); none: every word is checked.
    void setCaretSource(std::function<int()> caret) { m_caret = std::move(caret); }
    /// The caret moved: a word left unchecked behind it is checked now.
    void caretMoved();
    /// Checks every line again.
    void rehighlight();
    /// Checks one line again.
    void rehighlightBlock(const QTextBlock& block);
    /// Lines whose underlines changed and were laid out again for it.
    int linesMarked() const { return m_linesMarked; }
    /// Lines whose words were looked at.
    int linesChecked() const { return m_linesChecked; }

private:
    struct Dictionary;
    ComposerSpellHighlighter(QTextDocument* document, std::unique_ptr<Dictionary> dictionary);
    void contentsChanged(int from, int removed, int added);
    /// The change is one letter at the end of the word being typed, which moves no underline.
    bool extendsTypedWord(int from, int removed, int added) const;
    QList<QTextLayout::FormatRange> misspeltRanges(const QTextBlock& block);

    QPointer<QTextDocument> m_document;
    int m_linesMarked = 0;
    int m_linesChecked = 0;

    std::unique_ptr<Dictionary> m_dictionary;
    QHash<QString, bool> m_known;
    std::function<int()> m_caret;
    /// At the end of the word left unchecked while it was typed.
    QTextCursor m_typedWord;
    bool m_typedWordPending = false;
};

} // namespace tolvane
