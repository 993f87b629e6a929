/*
 * Proves that an attachment receipt belongs to a session, then builds the sentence that names its
 * file. text() compares the receipt's fields with the target and the patterns, and the location
 * check rebuilds the expected path from sessionFolder(), a digest of the session. The sentence is
 * made only after the checks have passed, because the name and the location stand between single
 * quotes in it.
 */
#include "TolvaneKit/networking/attachments/TerminalAttachmentReference.h"

#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

namespace tolvane::TerminalAttachmentReference {

namespace {

// The path pattern below spells this root out again; the two have to change together.
const QString kAttachmentWebRoot = QStringLiteral("/var/www/vhosts/");

const QRegularExpression& referenceNameRule()
{
    // The first character may not be a dot, so "a.txt" matches while ".a" and ".." do not; at most
    // 120 characters in all.
    static const QRegularExpression rule(QStringLiteral("\\A[\\p{L}\\p{M}\\p{N}_ -][\\p{L}\\p{M}\\p{N}._ -]{0,119}\\z"));
    return rule;
}

const QRegularExpression& referenceDigestRule()
{
    static const QRegularExpression rule(QStringLiteral("\\A[a-fA-F0-9]{64}\\z"));
    return rule;
}

const QRegularExpression& referencePathRule()
{
    static const QRegularExpression rule(QStringLiteral(
        "\\A(?:/var/www/vhosts/)?\\.cli-attachments/s/(?:[0-9a-f]{8}|[0-9a-f]{12}|[0-9a-f]{16}|[0-9a-f]{24})/"
        "[\\p{L}\\p{M}\\p{N}_ -][\\p{L}\\p{M}\\p{N}._ -]{0,119}\\z"));
    return rule;
}

bool referenceHasForbidden(const QString& text)
{
    // 0x27 is the single quote: one inside the text would close the quotes that text() puts around
    // it.
    for (const char32_t c : text.toUcs4())
        if (c <= 0x1F || c == 0x7F || c == 0x27) return true;
    return false;
}

bool referenceLocation(const SessionAttachment& a, const SessionConversationTarget& target)
{
    const QString folder = sessionFolder(target);
    const QString expected = kAttachmentWebRoot + QStringLiteral(".cli-attachments/") + folder + QLatin1Char('/') +
                             a.attachmentId + QLatin1Char('/') + a.name;
    if (!a.reference) return a.path == expected;
    const QString& reference = *a.reference;
    if (!referencePathRule().match(reference).hasMatch()) return false;
    for (const QString& part : reference.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QStringLiteral("..")) return false;
    if (referenceHasForbidden(reference)) return false;
    if (a.path == expected) {
        // The lengths mirror the path pattern. With a folder starting 0123456789ab and the name
        // a.txt, length 8 allows ".cli-attachments/s/01234567/a.txt"; a reference with another
        // session's prefix is refused below.
        for (const int length : {8, 12, 16, 24}) {
            const QString shortRef = QStringLiteral(".cli-attachments/s/") + folder.left(length) + QLatin1Char('/') + a.name;
            if (reference == shortRef || reference == kAttachmentWebRoot + shortRef) return true;
        }
        return false;
    }
    // Under another root the reference has to be the path's tail, as in "/srv/x/" followed by the
    // reference. A reference that includes the web root starts with a slash, so the tail would
    // hold "//" and is refused.
    return a.path.startsWith(QLatin1Char('/')) && a.path.endsWith(QLatin1Char('/') + reference) &&
           !a.path.contains(QStringLiteral("/../")) && !a.path.contains(QStringLiteral("//")) &&
           !referenceHasForbidden(a.path);
}

} // namespace

QString sessionFolder(const SessionConversationTarget& target)
{
    // Field order and separator decide the folder name; a change here makes receipts with existing
    // paths fail the location check.
    const QByteArray key = (target.machine + QLatin1Char('|') + target.cli + QLatin1Char('|') + target.id).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

QString text(const SessionAttachment& a, const SessionConversationTarget& target)
{
    // fromString gives a null UUID for malformed text, so isNull() refuses a bad attachment id.
    const bool ok = a.machine == target.machine && a.cli == target.cli && a.id == target.id &&
                    !QUuid::fromString(a.attachmentId).isNull() && referenceNameRule().match(a.name).hasMatch() &&
                    referenceLocation(a, target) && referenceDigestRule().match(a.sha256).hasMatch() && a.size >= 1 &&
                    a.size <= maximumSize;
    if (!ok) throw TerminalAttachmentError::invalidReceipt();
    return QStringLiteral("Attachment staged on Server: '") + a.reference.value_or(a.path) + QStringLiteral("' (name: '") +
           a.name + QStringLiteral("'). Use Server SSH if this terminal is on another machine. ");
}

} // namespace tolvane::TerminalAttachmentReference
