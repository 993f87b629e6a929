#include "TolvaneKit/models/chat/ChatRenderCache.h"

#include "TolvaneKit/models/chat/BoundedCache.h"

namespace tolvane::ChatRenderCache {

namespace {

BoundedCache<QList<SessionMarkdownBlock>>& blocksCache()
{
    static BoundedCache<QList<SessionMarkdownBlock>> cache(blocksCountLimit, blocksByteBudget);
    return cache;
}

BoundedCache<ReadableText>& richCache()
{
    static BoundedCache<ReadableText> cache(richCountLimit, richByteBudget);
    return cache;
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString blocksKey(const QString& text, bool html)
{
    return (html ? QStringLiteral("1|") : QStringLiteral("0|")) + text;
}

QString bubbleKey(const QString& text, bool userOutline, bool allowFilePaths, const std::optional<QString>& machineOS)
{
    const QString system = allowFilePaths && machineOS ? *machineOS : QString();
    return flag(userOutline) + QLatin1Char('|') + flag(allowFilePaths) + QLatin1Char('|') + system + QLatin1Char('|') +
           text;
}

QString codeKey(const QString& text, bool allowFilePaths, const std::optional<QString>& machineOS)
{
    const QString system = allowFilePaths && machineOS ? *machineOS : QString();
    return QStringLiteral("code|") + flag(allowFilePaths) + QLatin1Char('|') + system + QLatin1Char('|') + text;
}

std::shared_ptr<const QList<SessionMarkdownBlock>> cachedBlocks(const QString& text, bool html)
{
    return blocksCache().find(blocksKey(text, html));
}

void storeBlocks(const QList<SessionMarkdownBlock>& blocks, const QString& text, bool html)
{
    qsizetype bytes = 0;
    for (const SessionMarkdownBlock& b : blocks) bytes += b.byteSize();
    blocksCache().store(blocksKey(text, html), blocks, bytes);
}

std::shared_ptr<const ReadableText> cachedRichText(const QString& key)
{
    return richCache().find(key);
}

void storeRichText(const ReadableText& text, const QString& key)
{
    richCache().store(key, text, text.byteSize());
}

void clear()
{
    blocksCache().clear();
    richCache().clear();
}

qsizetype blocksCount()
{
    return blocksCache().count();
}

qsizetype richCount()
{
    return richCache().count();
}

qsizetype blocksBytes()
{
    return blocksCache().bytes();
}

qsizetype richBytes()
{
    return richCache().bytes();
}

} // namespace tolvane::ChatRenderCache
