#pragma once
// The prompt a session's CLI is waiting on (a choice, several choices, an
// approval, a text, a code, a pasted callback address or a notice), the
// snapshot the home server offers on "/api/home/chat/interaction", the
// answer and the dismissal sent back and the receipts that confirm them.
//
// Decoding is strict: a required member missing, null or of another type
// fails the record, and an element that fails fails its list (no lossy
// lists here). `machine` members read leniently (not text: the empty id).
// Absent optionals are left out when encoding. The small rules the store and
// the views share (heading, detail text, captions, `isCurrent`, the matches)
// are pure functions of a record.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct SessionInteraction {
    struct Option {
        QString id;
        QString label;
        std::optional<QString> description;
        static Option fromJson(const QJsonValue& value, const QString& path = {});
        QJsonObject toJson() const;
        bool operator==(const Option&) const = default;
    };
    struct ContextRow {
        QString kind;
        QString text;
        static ContextRow fromJson(const QJsonValue& value, const QString& path = {});
        QJsonObject toJson() const;
        bool operator==(const ContextRow&) const = default;
    };
    struct Progress {
        qint64 index = 0;
        qint64 total = 0;
        static Progress fromJson(const QJsonValue& value, const QString& path = {});
        QJsonObject toJson() const;
        bool operator==(const Progress&) const = default;
    };

    QString id;
    QString kind;
    QString title;
    QString prompt;
    QList<Option> options;
    bool canCancel = false;
    bool actionable = false;
    QString expiresAt;
    std::optional<bool> allowText;
    std::optional<bool> multiSelect;
    std::optional<QString> source;
    std::optional<Progress> progress;
    std::optional<QList<ContextRow>> context;

    bool allowsText() const { return allowText.value_or(false); }
    bool isMultiSelect() const { return multiSelect.value_or(false); }
    /// Context rows present and not empty.
    bool hasContext() const { return context && !context->isEmpty(); }

    /// The trimmed title, else the prompt's first non-blank line, else "".
    QString heading() const;
    /// The prompt without the line serving as heading (blank title) and,
    /// unless a notice, without numbered option lines; trimmed.
    QString detailText() const;
    /// `text` as rich text for a label: escaped, line breaks kept, and only
    /// its http and https addresses as links (no file paths, no markup).
    static QString linkedHtml(const QString& text);
    std::optional<QString> sourceCaption() const;
    /// "Question N of M" when a total of at least 1 is given.
    std::optional<QString> progressCaption() const;
    /// An id, a readable expiry and that expiry strictly after `at`.
    bool isCurrent(const QDateTime& at) const;
    /// The first non-blank line (spaces and tabs trimmed), if any.
    static std::optional<QString> firstLine(const QString& text);
    /// The numbered option line pattern of CLI menus.
    static bool isOptionLine(const QString& line);

    static SessionInteraction fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const SessionInteraction&) const = default;
};

struct SessionInteractionSnapshot {
    bool ok = false;
    QString machine;
    QString cli;
    QString id;
    QString observedAt;
    std::optional<SessionInteraction> interaction;

    /// `ok` and the machine, CLI and id of `target`, exactly.
    bool matches(const SessionConversationTarget& target) const;

    static SessionInteractionSnapshot fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const SessionInteractionSnapshot&) const = default;
};

struct SessionInteractionRequest {
    QString machine;
    QString cli;
    QString id;
    QString interactionId;
    QString action;
    std::optional<QString> optionId;
    std::optional<QStringList> optionIds;
    std::optional<QString> text;
    QString requestId;

    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    static SessionInteractionRequest fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionInteractionRequest&) const = default;
};

struct SessionInteractionReceipt {
    bool ok = false;
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<QString> interactionId;
    std::optional<QString> requestId;
    std::optional<QString> status;

    /// `ok`, status "submitted" and all five echoes equal to `request`'s.
    bool matches(const SessionInteractionRequest& request) const;

    static SessionInteractionReceipt fromJson(const QJsonValue& value, const QString& path = {});
    QJsonObject toJson() const;
    bool operator==(const SessionInteractionReceipt&) const = default;
};

struct SessionInteractionDismissRequest {
    QString machine;
    QString cli;
    QString id;
    QString interactionId;

    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    static SessionInteractionDismissRequest fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionInteractionDismissRequest&) const = default;
};

struct SessionInteractionDismissReceipt {
    bool ok = false;
    std::optional<QString> error;

    static SessionInteractionDismissReceipt fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionInteractionDismissReceipt&) const = default;
};

} // namespace tolvane
