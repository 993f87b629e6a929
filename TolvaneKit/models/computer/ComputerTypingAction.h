#pragma once
// One input for a remote page from typing: text to type ("keys") or one named
// key to press ("key"). Equal when the case and the text are equal.

#include <QtCore/QString>

namespace tolvane {

struct ComputerTypingAction {
    enum class Case { keys, key };

    Case kind = Case::keys;
    QString text;

    static ComputerTypingAction keys(QString text) { return {Case::keys, std::move(text)}; }
    static ComputerTypingAction key(QString name) { return {Case::key, std::move(name)}; }
    /// The input action's name: "keys" or "key".
    QString actionName() const { return kind == Case::key ? QStringLiteral("key") : QStringLiteral("keys"); }
    friend bool operator==(const ComputerTypingAction&, const ComputerTypingAction&) = default;
};

} // namespace tolvane
