#include "TolvaneKit/models/attachments/SessionAttachmentDisplayName.h"

#include <QtCore/QList>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace tolvane {

namespace {

/// The UTF-16 offsets where user-perceived characters start, and the end.
QList<qsizetype> displayNameGraphemeBounds(const QString& text)
{
    QList<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0 && at <= text.size(); at = finder.toNextBoundary()) {
        bounds.append(at);
        if (at == text.size()) break;
    }
    if (bounds.isEmpty() || bounds.last() != text.size()) bounds.append(text.size());
    return bounds;
}

/// The path extension of the name's last path component: the text after its
/// last ".", none when that dot starts the component (a hidden file's name).
QString displayNameExtension(const QString& name)
{
    QString component = name;
    while (component.endsWith(QLatin1Char('/'))) component.chop(1);
    component = component.mid(component.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = component.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return {};
    return component.mid(dot + 1);
}

qsizetype displayNameCharacterCount(const QString& text)
{
    return displayNameGraphemeBounds(text).size() - 1;
}

} // namespace

QString SessionAttachmentDisplayName::middleTruncated(const QString& name, int limit)
{
    if (limit <= 4 || name.size() <= limit) return name; // UTF-16 length bounds the character count
    const QList<qsizetype> bounds = displayNameGraphemeBounds(name);
    const qsizetype count = bounds.size() - 1;
    if (count <= limit) return name;
    const QString extension = displayNameExtension(name);
    const qsizetype extensionLength = displayNameCharacterCount(extension);
    const qsizetype wanted = !extension.isEmpty() && extensionLength < 13 ? extensionLength + 1 : 0;
    const qsizetype tail = std::min<qsizetype>(std::max<qsizetype>(wanted, (limit - 1) / 3), limit - 2);
    const qsizetype head = limit - 1 - tail;
    return name.left(bounds.at(head)) + QChar(0x2026) + name.mid(bounds.at(count - tail));
}

} // namespace tolvane
