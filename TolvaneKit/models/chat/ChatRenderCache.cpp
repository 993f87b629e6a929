/*
 * Keeps two process-wide caches and builds the string keys that address them. For blocks, lookup
 * and storing both derive the key from the text and the parse flag, so callers pass the same pair
 * to each. For styled texts the caller passes the key itself, and finds an entry again only with
 * the key it was stored under. Sizes are measured here and handed to the caches along with the
 * values.
 */
#include "TolvaneKit/models/chat/ChatRenderCache.h"

#include "TolvaneKit/models/chat/BoundedCache.h"

namespace tolvane::ChatRenderCache {

namespace {

BoundedCache<QList<SessionMarkdownBlock>>& blocksCache()
{
    // Built on first use; C++ makes the initialisation of a local static happen once even when
    // several threads arrive together.
    static BoundedCache<QList<SessionMarkdownBlock>> cache(blocksCountLimit, blocksByteBudget);
    return cache;
}

BoundedCache<ReadableText>& richCache()
{
    static BoundedCache<ReadableText> cache(richCountLimit, richByteBudget);
    return cache;
}

QLatin1Char flag(bool value)
{
    return value ? QLatin1Char('1') : QLatin1Char('0');
}

} // namespace

// Keys are built in one allocation: they are made on every lookup of a drawn text.
QString blocksKey(const QString& text, bool html)
{
    QString key;
    key.reserve(2 + text.size());
    key += html ? QLatin1Char('1') : QLatin1Char('0');
    key += QLatin1Char('|');
    key += text;
    return key;
}

QString bubbleKey(const QString& text, bool userOutline, bool allowFilePaths, const std::optional<QString>& machineOS)
{
    // The system counts only while file paths are allowed. With paths off it stays empty, so the
    // same text shares one entry across machines.
    const QString system = allowFilePaths && machineOS ? *machineOS : QString();
    QString key;
    key.reserve(6 + system.size() + text.size());
    key += flag(userOutline);
    key += QLatin1Char('|');
    key += flag(allowFilePaths);
    key += QLatin1Char('|');
    key += system;
    key += QLatin1Char('|');
    // The text goes last, so bars inside it cannot shift the fields before it. Outline on, paths
    // on, system "linux" and text "hi" give "1|1|linux|hi".
    key += text;
    return key;
}

QString codeKey(const QString& text, bool allowFilePaths, const std::optional<QString>& machineOS)
{
    const QString system = allowFilePaths && machineOS ? *machineOS : QString();
    QString key;
    key.reserve(9 + system.size() + text.size());
    // Bubble keys start with "0" or "1", so this lead keeps a code key from ever equalling one.
    key += QStringLiteral("code|");
    key += flag(allowFilePaths);
    key += QLatin1Char('|');
    key += system;
    key += QLatin1Char('|');
    key += text;
    return key;
}

std::shared_ptr<const QList<SessionMarkdownBlock>> cachedBlocks(const QString& text, bool html)
{
    return blocksCache().find(blocksKey(text, html));
}

void storeBlocks(const QList<SessionMarkdownBlock>& blocks, const QString& text, bool html)
{
    // Adds up the blocks' own sizes; the length of the key is not part of this figure.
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
