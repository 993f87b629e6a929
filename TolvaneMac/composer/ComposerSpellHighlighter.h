#pragma once
// Underlines misspelt words of the composer's text with the system's
// hunspell dictionary (TOLVANE_SPELL_DICTIONARY, else the locale's, else
// en_US under /usr/share/hunspell). Only blocks that change are checked, and
// each word's answer is remembered, so typing into a long draft checks one
// line. Never corrects anything.

#include <QtCore/QHash>
#include <QtGui/QSyntaxHighlighter>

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

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Dictionary;
    ComposerSpellHighlighter(QTextDocument* document, std::unique_ptr<Dictionary> dictionary);

    std::unique_ptr<Dictionary> m_dictionary;
    QHash<QString, bool> m_known;
};

} // namespace tolvane
