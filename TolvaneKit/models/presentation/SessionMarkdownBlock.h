#pragma once
// One parsed block of a message text; a quote's nested blocks are its children.

#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane {

struct SessionMarkdownBlock {
    enum class Kind { heading, numbered, table, paragraph, bullet, quote, rule, code };

    Kind kind = Kind::paragraph;
    QString content;
    int depth = 0;
    QList<SessionMarkdownBlock> children;

    /// Approximate memory held, for cache budgets.
    qsizetype byteSize() const
    {
        qsizetype size = qsizetype(sizeof(SessionMarkdownBlock)) + content.size() * 2;
        for (const SessionMarkdownBlock& child : children) size += child.byteSize();
        return size;
    }

    // Written out: QList's own comparison cannot see through the recursive type.
    friend bool operator==(const SessionMarkdownBlock& a, const SessionMarkdownBlock& b)
    {
        if (a.kind != b.kind || a.content != b.content || a.depth != b.depth || a.children.size() != b.children.size())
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
