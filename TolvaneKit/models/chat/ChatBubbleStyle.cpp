/*
 * Turns message text into styled, linked text through a shared cache. Both builders first reduce
 * the machine to its system word, then make the cache key from that word and their other inputs,
 * and only on a miss annotate the text and store the result. The word is looked up once per call
 * and handed on as a fixed answer, so a machine list that changes midway cannot store links of one
 * system under the key of another.
 */
#include "TolvaneKit/models/chat/ChatBubbleStyle.h"

#include "TolvaneKit/models/chat/ChatRenderCache.h"
#include "TolvaneKit/models/chat/InlineMarkdown.h"

namespace tolvane::ChatBubbleStyle {

namespace {

// Returns no value, rather than an empty word, when no machine applies, so an empty answer from
// the lookup stays distinct from having no machine.
std::optional<QString> keyMachine(bool allowFilePaths, const std::optional<QString>& fileMachine,
                                  const ConversationReadableLinks::MachineOSLookup& osOf)
{
    if (!allowFilePaths || !fileMachine) return std::nullopt;
    return machineWord(allowFilePaths, fileMachine, osOf);
}

// The links see the same system the key names.
ConversationReadableLinks::MachineOSLookup fixedOS(const std::optional<QString>& system)
{
    // The word is captured by copy, so the returned lookup does not depend on the lifetime of
    // `system`.
    const QString value = system.value_or(QStringLiteral("unknown"));
    return [value](const QString&) { return value; };
}

} // namespace

QString machineWord(bool allowFilePaths, const std::optional<QString>& fileMachine,
                    const ConversationReadableLinks::MachineOSLookup& osOf)
{
    if (!allowFilePaths || !fileMachine) return QString();
    // An empty lookup cannot be called, hence the fallback.
    return osOf ? osOf(*fileMachine) : ConversationReadableLinks::defaultMachineOS(*fileMachine);
}

ReadableText richText(const QString& text, bool userOutline, bool allowFilePaths,
                      const std::optional<QString>& fileMachine, const ConversationReadableLinks::MachineOSLookup& osOf)
{
    const std::optional<QString> system = keyMachine(allowFilePaths, fileMachine, osOf);
    const QString key = ChatRenderCache::bubbleKey(text, userOutline, allowFilePaths, system);
    if (const auto cached = ChatRenderCache::cachedRichText(key)) return *cached;
    ReadableText result = ConversationReadableLinks::annotate(InlineMarkdown::parse(text), allowFilePaths, fileMachine,
                                                              fixedOS(system));
    if (userOutline) {
        // The runs are edited in a copy and the text rebuilt around them; `|=` keeps the intents a
        // run already has.
        QList<ReadableText::Run> runs = result.runs();
        for (ReadableText::Run& run : runs)
            if (run.attributes.link) run.attributes.intent |= ReadableText::OutlineLink;
        result = ReadableText::fromRuns(result.text(), std::move(runs));
    }
    ChatRenderCache::storeRichText(result, key);
    return result;
}

ReadableText codeText(const QString& text, bool allowFilePaths, const std::optional<QString>& fileMachine,
                      const ConversationReadableLinks::MachineOSLookup& osOf)
{
    const std::optional<QString> system = keyMachine(allowFilePaths, fileMachine, osOf);
    // Both builders share one store, so literal text takes its key from `codeKey`, not
    // `bubbleKey`.
    const QString key = ChatRenderCache::codeKey(text, allowFilePaths, system);
    if (const auto cached = ChatRenderCache::cachedRichText(key)) return *cached;
    ReadableText result =
        ConversationReadableLinks::annotate(ReadableText(text), allowFilePaths, fileMachine, fixedOS(system));
    ChatRenderCache::storeRichText(result, key);
    return result;
}

} // namespace tolvane::ChatBubbleStyle
