/*
 * Carries one transcript turn as plain values, where `kind` alone decides whether the turn starts
 * folded and whether its content is monospaced.
 */
#pragma once
// One readable turn of a conversation transcript document.

#include "TolvaneKit/models/presentation/SessionConversationEventPresentation.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ConversationTranscriptTurn {
    enum class Kind { message, thinking, tool, terminal, status };

    QString id;
    Kind kind = Kind::message;
    SessionConversationEventRole role = SessionConversationEventRole::assistant;
    QString title;
    std::optional<QDateTime> time;
    QString content;
    QString symbol;

    // Thinking starts folded but is not monospaced, so the two kind tests differ and must be
    // changed separately.
    bool isCollapsedByDefault() const { return kind == Kind::thinking || kind == Kind::tool || kind == Kind::terminal; }
    bool isMonospaced() const { return kind == Kind::tool || kind == Kind::terminal; }
    QString summary() const;

    bool operator==(const ConversationTranscriptTurn&) const = default;
};

} // namespace tolvane
