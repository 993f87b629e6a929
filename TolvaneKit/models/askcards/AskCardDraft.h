#pragma once
// The owner's unsent input for one ask card and the rules that turn it into
// what is sent: validity, the answer map, the secure field ids, wiping the
// secrets once handed over, and the own answer. Its text form counts what was
// entered and never shows it. `AskCardOTP` finds and cleans one-time codes.

#include "TolvaneKit/models/askcards/AskCard.h"

#include <QtCore/QSet>

#include <utility>

namespace tolvane {

struct AskCardDraft {
    QMap<QString, QString> texts;
    QMap<QString, QString> picked;
    QSet<QString> confirmed;
    bool ownOpen = false;
    QString ownText;

    static constexpr qsizetype ownAnswerLimit = 2000;

    bool isValid(const AskCardField& field) const;
    bool isValid(const AskCard& card) const;
    /// What the answer route sends; `only` answers its field whatever the draft holds.
    AskAnswers answers(const AskCard& card, const std::optional<std::pair<QString, AskAnswerValue>>& only = {}) const;
    /// The secret and one-time-code fields holding text, in field order.
    QStringList secureIDs(const AskCard& card) const;
    /// Removes the texts of the card's secret and one-time-code fields.
    void clearSecrets(const AskCard& card);
    /// The own text trimmed and cut to 2000 characters; none when blank.
    std::optional<QString> ownAnswer() const;
    /// "AskCardDraft(N text, N choice, N confirm, own N chars)".
    QString description() const;

    bool operator==(const AskCardDraft&) const = default;
};

namespace AskCardOTP {
/// The first run of 4 to 10 ASCII digits in a pasted text, cut to `length`.
std::optional<QString> code(const QString& fromPasted, qint64 length);
/// The numeric characters of `text` (any script), at most `length` of them.
QString sanitize(const QString& text, qint64 length);
} // namespace AskCardOTP

} // namespace tolvane
