// Middle truncation of attachment names: the extension survives when it is
// short, the result has exactly the limit in user-perceived characters, and
// a character is never cut in two.
#include "TolvaneKit/models/attachments/SessionAttachmentDisplayName.h"

#include "support/QtPrinters.h"

#include <QtCore/QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

// toNextBoundary() moves from 0 to the end of each character in turn and returns -1 when none is
// left, so empty text counts 0 and a letter with a combining accent, two code units, counts 1.
qsizetype graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString repeated(const QString& unit, int times)
{
    QString out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

struct TruncationCase {
    const char* label;
    QString name;
    // Counted in graphemes, not code units.
    int limit;
    QString expected;
};

TEST(SessionAttachmentDisplayName, MiddleTruncationKeepsShortExtensionsAndTheLimit)
{
    const QString ellipsis(QChar(0x2026));
    const QString accented = QStringLiteral("e\u0301"); // one character, two code units
    const QString smile = QStringLiteral("\U0001F600");   // one character, a surrogate pair
    // At 22 the ellipsis takes 1, the tail 7 and the head 14. A longer extension widens the tail:
    // a dot and 12 letters need 13, which leaves 8 for the head. At 5 the tail stops at 3, so one
    // character still stands before the ellipsis. Twenty accented letters are 40 code units but 20
    // characters, so they fit into 22 uncut.
    const TruncationCase cases[] = {
        {"a third of the limit beats the extension", "quarterly-report-final-version.pdf", 22, "quarterly-repo" + ellipsis + "ion.pdf"},
        {"short enough", "quarterly-report-final-version.pdf", 36, "quarterly-report-final-version.pdf"},
        {"the extension beats a third", "IMG_20240315_123456_HDR_panorama_stitched.jpeg", 36,
         "IMG_20240315_123456_HDR_" + ellipsis + "itched.jpeg"},
        {"the tail is capped at limit - 2", "abcdefgh.txt", 5, "a" + ellipsis + "txt"},
        {"an extension of 13 or more is ignored", "notes.verylongextension1", 22, "notes.verylong" + ellipsis + "ension1"},
        {"an extension of 12 still counts", "a-rather-long-file-name.abcdefghijkl", 22, "a-rather" + ellipsis + ".abcdefghijkl"},
        {"a limit of 4 changes nothing", "abcdefgh.txt", 4, "abcdefgh.txt"},
        {"a limit of 0 changes nothing", "abcdefgh.txt", 0, "abcdefgh.txt"},
        {"exactly the limit", "abcdefghij", 10, "abcdefghij"},
        {"only the last path component has an extension", "some-long-folder-name.tar/archive", 22,
         "some-long-fold" + ellipsis + "archive"},
        {"combining marks count once", repeated(accented, 20), 22, repeated(accented, 20)},
        {"no mark is cut off its letter", repeated(accented, 30) + ".png", 22,
         repeated(accented, 14) + ellipsis + repeated(accented, 3) + ".png"},
        {"no surrogate pair is split", repeated(smile, 20) + ".txt", 22,
         repeated(smile, 14) + ellipsis + repeated(smile, 3) + ".txt"},
    };
    for (const TruncationCase& c : cases) {
        const QString result = SessionAttachmentDisplayName::middleTruncated(c.name, c.limit);
        EXPECT_EQ(result, c.expected) << c.label;
        // A limit of 4 or less leaves the name alone, and a name that fits keeps its own length,
        // so the exact length holds just for the other rows.
        if (c.limit > 4 && graphemes(c.name) > c.limit) {
            EXPECT_EQ(graphemes(result), c.limit) << c.label;
        }
    }
}

} // namespace
