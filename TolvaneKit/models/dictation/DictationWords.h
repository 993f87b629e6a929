#pragma once
// Applies the owner's custom dictation words to recognised text: every
// whole-word occurrence of a `heard` phrase becomes its `write` text.

#include "TolvaneKit/models/dictation/DictationWord.h"

namespace tolvane::DictationWords {

/// `text` with every usable phrase replaced, longest phrase first; a phrase
/// matches case-insensitively where no letter, number or underscore touches
/// it. Replacements are never scanned again. Never fails: any internal
/// failure gives back `text` unchanged.
QString apply(const QString& text, const QList<DictationWord>& words);

} // namespace tolvane::DictationWords
