#pragma once
// Whether a message text is an HTML reply and, if so, its plain lines in
// front (such as a bracketed time stamp) and the HTML part. Pure; any thread.

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

namespace SessionHtmlReply {

struct Split {
    std::optional<QString> prefix;
    QString html;
    bool operator==(const Split&) const = default;
};

/// None when the text is not an HTML reply.
std::optional<Split> split(const QString& text);
/// Whether every non-void tag of the fragment is closed in order (elements
/// whose closing tag may be left out excepted). A textual test: whatever
/// looks like a tag counts, also inside a script or an attribute value.
bool balanced(const QString& fragment);

/// Elements that never have content: area, br, col, embed, hr, img, input,
/// link, meta, source, track, wbr.
const QSet<QString>& voidTags();
/// Elements whose closing tag may be left out: p, li, dt, dd, tr, td, th,
/// thead, tbody, tfoot, colgroup, option.
const QSet<QString>& optionalClose();

} // namespace SessionHtmlReply

namespace SessionHtmlReplyFixture {

/// The process was started with "--html-reply-fixture".
bool enabled();
/// A sample agent reply: a time stamp line, then HTML with a heading, inline
/// code, entities, emphasis, nested lists, a table, preformatted code, a link
/// and a script that must disappear.
const QString& message();

} // namespace SessionHtmlReplyFixture

} // namespace tolvane
