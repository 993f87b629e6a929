#pragma once
// The process-wide caches of the two costly renderings of message text:
// parsed markdown blocks and finished styled texts. Each is bounded by an
// entry count and a byte budget, and may be used from any thread.

#include "TolvaneKit/models/chat/ReadableText.h"
#include "TolvaneKit/models/presentation/SessionMarkdownBlock.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace tolvane::ChatRenderCache {

inline constexpr qsizetype blocksCountLimit = 4000;
inline constexpr qsizetype richCountLimit = 8000;
inline constexpr qsizetype blocksByteBudget = 24 * 1024 * 1024;
inline constexpr qsizetype richByteBudget = 48 * 1024 * 1024;

/// "1|" (HTML parse) or "0|" (markdown parse) followed by the text.
QString blocksKey(const QString& text, bool html);
/// Bubble key: outline flag, "|", file-path flag, "|", machine system (when
/// file paths are allowed and known), "|", text.
QString bubbleKey(const QString& text, bool userOutline, bool allowFilePaths, const std::optional<QString>& machineOS);
/// Code key: "code|", file-path flag, "|", machine system, "|", text.
QString codeKey(const QString& text, bool allowFilePaths, const std::optional<QString>& machineOS);

std::shared_ptr<const QList<SessionMarkdownBlock>> cachedBlocks(const QString& text, bool html);
void storeBlocks(const QList<SessionMarkdownBlock>& blocks, const QString& text, bool html);
std::shared_ptr<const ReadableText> cachedRichText(const QString& key);
void storeRichText(const ReadableText& text, const QString& key);
void clear();

/// Entry counts and bytes held (tests).
qsizetype blocksCount();
qsizetype richCount();
qsizetype blocksBytes();
qsizetype richBytes();

} // namespace tolvane::ChatRenderCache
