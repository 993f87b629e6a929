/*
 * Builds JavaScript calls from app values for a page to run, and cuts text by visible characters.
 * Texts go through jsonString so that quotes or line breaks in them do not end the literal.
 */
#include "TolvaneKit/models/pages/PageScriptText.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTextBoundaryFinder>

namespace tolvane::PageScriptText {

QString jsonString(const QString& text)
{
    // An array of one string, written compactly, is "[" + the literal + "]".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    // JSON allows these two separators raw in a string, but JavaScript before ES2019 treats them
    // as line ends inside a literal.
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

QString secretResolve(const QString& requestId, bool saved, const std::optional<QString>& name)
{
    // Saved without a name is reported as not saved.
    const QString result = saved && name ? QStringLiteral("{saved:true,name:") + jsonString(*name) + QLatin1Char('}')
                                         : QStringLiteral("{saved:false}");
    // The && guard makes the script do nothing when the page has not defined the function.
    return QStringLiteral("window.__tnSecretResolve && window.__tnSecretResolve(") + jsonString(requestId) +
           QLatin1Char(',') + result + QLatin1Char(')');
}

QString vaultReadyAck(const QString& requestId, bool authorized)
{
    return QStringLiteral("window.__tnVaultEntryReadyAck && window.__tnVaultEntryReadyAck(") + jsonString(requestId) +
           QLatin1Char(',') + (authorized ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char(')');
}

QString prefixCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    // Counts graphemes, not UTF-16 units: "e" plus a combining accent is one, so count 1 keeps
    // both. A text with fewer than count comes back whole.
    while (finder.toNextBoundary() != -1) {
        if (++seen == count) return text.left(finder.position());
    }
    return text;
}

} // namespace tolvane::PageScriptText
