#pragma once
// One parsed block of a message text; a quote's nested blocks are its children.
// A heading carries its level, a numbered item its number and a table block
// its table; these payloads take part in equality and in the size estimate.

#include "TolvaneKit/models/presentation/SessionMarkdownTable.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace tolvane {

struct SessionMarkdownBlock {
    enum class Kind { heading, numbered, table, paragraph, bullet, quote, rule, code };

    Kind kind = Kind::paragraph;
    QString content;
    int depth = 0;
    QList<SessionMarkdownBlock> children;
    /// Heading level (1…6) of a `heading`, item number of a `numbered`; 0 otherwise.
    int value = 0;
    /// The table of a `table` block; shared, never changed once made.
    std::shared_ptr<const SessionMarkdownTable> table = nullptr;

    static SessionMarkdownBlock heading(int level, QString content, int depth = 0)
    {
        return {Kind::heading, std::move(content), depth, {}, level, nullptr};
    }
    static SessionMarkdownBlock numbered(int number, QString content, int depth = 0)
    {
        return {Kind::numbered, std::move(content), depth, {}, number, nullptr};
    }
    static SessionMarkdownBlock tableBlock(SessionMarkdownTable table, int depth = 0)
    {
        QString text = table.plainText();
        return {Kind::table, std::move(text), depth, {}, 0,
                std::make_shared<const SessionMarkdownTable>(std::move(table))};
    }
    static SessionMarkdownBlock simple(Kind kind, QString content, int depth = 0)
    {
        return {kind, std::move(content), depth, {}, 0, nullptr};
    }

    int level() const { return kind == Kind::heading ? value : 0; }
    int number() const { return kind == Kind::numbered ? value : 0; }

    /// Approximate memory held, for cache budgets.
    qsizetype byteSize() const
    {
        qsizetype size = qsizetype(sizeof(SessionMarkdownBlock)) + content.size() * 2;
        if (table) size += table->byteSize();
        for (const SessionMarkdownBlock& child : children) size += child.byteSize();
        return size;
    }

    // Written out: QList's own comparison cannot see through the recursive type.
    friend bool operator==(const SessionMarkdownBlock& a, const SessionMarkdownBlock& b)
    {
        if (a.kind != b.kind || a.value != b.value || a.content != b.content || a.depth != b.depth ||
            a.children.size() != b.children.size())
            return false;
        if (bool(a.table) != bool(b.table) || (a.table && a.table != b.table && !(*a.table == *b.table)))
            return false;
        for (qsizetype i = 0; i < a.children.size(); ++i)
            if (!(a.children[i] == b.children[i])) return false;
        return true;
    }
};

inline bool sameBlocks(const QList<SessionMarkdownBlock>& a, const QList<SessionMarkdownBlock>& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

} // namespace tolvane
