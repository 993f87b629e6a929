#pragma once
// Underlines misspelt words of the composer's text with the system's
// hunspell dictionary (TOLVANE_SPELL_DICTIONARY, else the locale's, else
// en_US under /usr/share/hunspell). Only blocks that change are checked, and
// each word's answer is remembered, so typing into a long draft checks one
// line. The word being typed (it ends at the caret) is checked once the
// caret leaves it, not at every letter. Never corrects anything.

#include <QtCore/QHash>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCursor>

#include <functional>
#include <memory>

namespace tolvane {

class ComposerSpellHighlighter : public QSyntaxHighlighter {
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

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Dictionary;
    ComposerSpellHighlighter(QTextDocument* document, std::unique_ptr<Dictionary> dictionary);

    std::unique_ptr<Dictionary> m_dictionary;
    QHash<QString, bool> m_known;
    std::function<int()> m_caret;
    /// At the end of the word left unchecked while it was typed.
    QTextCursor m_typedWord;
    bool m_typedWordPending = false;
};

} // namespace tolvane
