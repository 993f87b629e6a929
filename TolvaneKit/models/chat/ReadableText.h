#pragma once
// A text with character attributes: links and inline presentation (emphasis,
// strong, code, strike-through), kept as contiguous runs that cover the whole
// text. The model of a message's styled text before a view draws it.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace tolvane {

struct ReadableText {
    enum Intent : unsigned {
        NoIntent = 0,
        Emphasized = 1,
        StronglyEmphasized = 2,
        Code = 4,
        Strikethrough = 8,
        /// A link drawn in an outlined owner bubble: underlined, in the
        /// outline's link colour.
        OutlineLink = 16,
    };

    struct Attributes {
        std::optional<QUrl> link;
        unsigned intent = NoIntent;
        bool operator==(const Attributes&) const = default;
    };

    struct Run {
        qsizetype start = 0;
        qsizetype length = 0;
        Attributes attributes;
        bool operator==(const Run&) const = default;
    };

    ReadableText() = default;
    explicit ReadableText(QString text);
    ReadableText(QString text, Attributes attributes);
    /// A text from runs given in order; runs are clipped to the text, merged
    /// where neighbours are equal, and gaps get no attributes.
    static ReadableText fromRuns(QString text, QList<Run> runs);

    const QString& text() const { return m_text; }
    /// Contiguous runs covering the text; adjacent runs differ.
    const QList<Run>& runs() const { return m_runs; }

    /// Appends text with the given attributes.
    void append(const QString& text);
    void append(const QString& text, const Attributes& attributes);
    /// Applies `change` to the attributes of every character in the range.
    void update(qsizetype start, qsizetype length, const std::function<void(Attributes&)>& change);
    void setLink(qsizetype start, qsizetype length, const QUrl& url);
    /// A range of `updateRanges`: `length` characters from `start`.
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    /// Applies `change(i, attributes)` to the characters of every range i in
    /// one pass over the runs (linear in runs plus ranges, where one `update`
    /// per range walks all runs each time). Ranges are read in order of their
    /// start; where two overlap, the earlier one keeps the shared characters.
    void updateRanges(const QList<Range>& ranges, const std::function<void(qsizetype index, Attributes&)>& change);
    void removeLink(qsizetype start, qsizetype length);
    /// The attributes of the character at `position`.
    Attributes attributesAt(qsizetype position) const;
    /// The runs that carry a link.
    QList<Run> links() const;

    /// Approximate memory held, for cache budgets.
    qsizetype byteSize() const;

    bool operator==(const ReadableText&) const = default;

private:
    void normalize();

    QString m_text;
    QList<Run> m_runs;
};

} // namespace tolvane
