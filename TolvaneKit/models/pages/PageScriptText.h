#pragma once
// The scripts the app runs in a page or in the vault form, with every text
// written as a JSON string that also escapes U+2028 and U+2029 (a script
// source would otherwise end its line there). Pure.

#include <QtCore/QString>

#include <optional>

namespace tolvane::PageScriptText {

/// `text` as a JSON string literal, quotes included.
QString jsonString(const QString& text);
/// "window.__tnSecretResolve && window.__tnSecretResolve(<id>,{saved:true,name:<name>})"
/// or "...(<id>,{saved:false})".
QString secretResolve(const QString& requestId, bool saved, const std::optional<QString>& name);
/// "window.__tnVaultEntryReadyAck && window.__tnVaultEntryReadyAck(<id>,true|false)".
QString vaultReadyAck(const QString& requestId, bool authorized);
/// The first `count` characters as the owner sees them (grapheme clusters).
QString prefixCharacters(const QString& text, qsizetype count);

} // namespace tolvane::PageScriptText
