#pragma once
// A small, forgiving HTML tree of an agent reply: one pass over the text that
// reads tags, comments, declarations, attributes and character references,
// closes elements the way authors usually leave them open, skips scripts and
// similar raw-text elements with their content, and never fails. At most 64
// elements are open at a time, which bounds every later walk over the tree.
// Pure; any thread.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionHtmlNode {
    enum class Kind { text, element };

    Kind kind = Kind::text;
    /// The text of a text node, character references decoded.
    QString text;
    /// Element name, lower-cased.
    QString name;
    /// Attribute names lower-cased, values decoded.
    QMap<QString, QString> attributes;
    QList<SessionHtmlNode> children;

    static SessionHtmlNode textNode(QString text) { return {Kind::text, std::move(text), {}, {}, {}}; }
    static SessionHtmlNode element(QString name, QMap<QString, QString> attributes = {},
                                   QList<SessionHtmlNode> children = {})
    {
        return {Kind::element, {}, std::move(name), std::move(attributes), std::move(children)};
    }
    bool isElement() const { return kind == Kind::element; }

    friend bool operator==(const SessionHtmlNode& a, const SessionHtmlNode& b)
    {
        if (a.kind != b.kind || a.text != b.text || a.name != b.name || a.attributes != b.attributes ||
            a.children.size() != b.children.size())
            return false;
        for (qsizetype i = 0; i < a.children.size(); ++i)
            if (!(a.children[i] == b.children[i])) return false;
        return true;
    }
};

namespace SessionHtmlTree {

inline constexpr int maxOpenElements = 64;
inline constexpr int maxReferenceName = 11;

/// The top-level nodes of an HTML fragment or document.
QList<SessionHtmlNode> parse(const QString& html);
/// Character references replaced; unresolvable ones stay as written.
QString decodeEntities(const QString& text);
/// Elements dropped with everything they contain when blocks are made.
const QSet<QString>& droppedTags();
/// Elements whose content is skipped unread up to the matching closing tag.
const QSet<QString>& rawTextTags();
/// The value of a reference name ("amp", "#65", "#x42"), if it has one.
std::optional<QString> entityValue(QStringView name);

} // namespace SessionHtmlTree

} // namespace tolvane
