/*
 * Judges and converts a draft by walking the card's fields and looking up each field id in the
 * draft's maps, so input for ids the card lacks is ignored. The validity check and the answer map
 * read the same members and trim plain text alike, which keeps a blank required field from
 * counting as filled. Secret texts stay in the shared text map until they are cleared, so the
 * answers and secure ids must be taken before that. The one-time-code helpers hold no state.
 */
#include "TolvaneKit/models/askcards/AskCardDraft.h"

#include "TolvaneKit/models/chat/GraphemeText.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextBoundaryFinder>

namespace tolvane {

bool AskCardDraft::isValid(const AskCardField& field) const
{
    // A missing id reads as an empty string, so an untouched field and an emptied one are judged
    // alike.
    const QString text = texts.value(field.id);
    switch (field.type) {
    case AskFieldType::choice: return !field.required || picked.contains(field.id);
    case AskFieldType::text: return !field.required || !GraphemeText::trimmed(text).isEmpty();
    // Not trimmed, unlike plain text: blanks may belong to a secret, and `answers` sends them
    // unchanged.
    case AskFieldType::secret: return !field.required || !text.isEmpty();
    case AskFieldType::otp: {
        const qsizetype n = GraphemeText::count(text);
        // An optional code may be left empty but not half typed: with length 6, three characters
        // fail even when the field is not required.
        return n == field.length || (!field.required && text.isEmpty());
    }
    case AskFieldType::confirm: return !field.required || confirmed.contains(field.id);
    // No input can satisfy an unknown type, so a required one keeps the whole card invalid.
    case AskFieldType::unknown: return !field.required;
    }
    return false;
}

bool AskCardDraft::isValid(const AskCard& card) const
{
    for (const AskCardField& field : card.fields)
        if (!isValid(field)) return false;
    return true;
}

AskAnswers AskCardDraft::answers(const AskCard& card, const std::optional<std::pair<QString, AskAnswerValue>>& only) const
{
    AskAnswers map;
    for (const AskCardField& field : card.fields) {
        // Checked before the type switch, so the given value wins even for an unknown type; an id
        // the card lacks adds nothing.
        if (only && only->first == field.id) {
            map.insert(field.id, only->second);
            continue;
        }
        const QString text = texts.value(field.id);
        switch (field.type) {
        case AskFieldType::choice:
            if (picked.contains(field.id)) map.insert(field.id, AskAnswerValue::text(picked.value(field.id)));
            break;
        case AskFieldType::text: {
            const QString trimmed = GraphemeText::trimmed(text);
            if (!trimmed.isEmpty()) map.insert(field.id, AskAnswerValue::text(trimmed));
            break;
        }
        case AskFieldType::secret:
        case AskFieldType::otp:
            if (!text.isEmpty()) map.insert(field.id, AskAnswerValue::text(text));
            break;
        case AskFieldType::confirm:
            // An unconfirmed field is left out of the map rather than sent as false.
            if (confirmed.contains(field.id)) map.insert(field.id, AskAnswerValue::flag(true));
            break;
        case AskFieldType::unknown: break;
        }
    }
    return map;
}

QStringList AskCardDraft::secureIDs(const AskCard& card) const
{
    QStringList ids;
    for (const AskCardField& field : card.fields)
        if (AskFieldTypes::isSecure(field.type) && !texts.value(field.id).isEmpty()) ids.append(field.id);
    return ids;
}

void AskCardDraft::clearSecrets(const AskCard& card)
{
    for (const AskCardField& field : card.fields)
        if (AskFieldTypes::isSecure(field.type)) texts.remove(field.id);
}

std::optional<QString> AskCardDraft::ownAnswer() const
{
    const QString trimmed = GraphemeText::trimmed(ownText);
    if (trimmed.isEmpty()) return std::nullopt;
    // Cut after trimming, so leading blanks do not use up the limit.
    return GraphemeText::prefix(trimmed, ownAnswerLimit);
}

QString AskCardDraft::description() const
{
    return QStringLiteral("AskCardDraft(%1 text, %2 choice, %3 confirm, own %4 chars)")
        .arg(texts.size())
        .arg(picked.size())
        .arg(confirmed.size())
        .arg(GraphemeText::count(ownText));
}

std::optional<QString> AskCardOTP::code(const QString& fromPasted, qint64 length)
{
    // Shorter runs are passed over: "12 or 345678" gives "345678", which a length of 4 cuts to
    // "3456".
    static const QRegularExpression digits(QStringLiteral("[0-9]{4,10}"));
    const QRegularExpressionMatch m = digits.match(fromPasted);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(0).left(length);
}

QString AskCardOTP::sanitize(const QString& text, qint64 length)
{
    QString kept;
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (count < length) {
        const qsizetype end = finder.toNextBoundary();
        if (end < 0) break;
        const QString cluster = text.mid(start, end - start);
        start = end;
        // The first code point decides for the whole cluster, so marks combined with a digit stay
        // with it. Other clusters are skipped without counting: "1-2 34" with length 3 gives
        // "123".
        const char32_t first = cluster.toUcs4().value(0);
        const QChar::Category category = QChar::category(first);
        if (category == QChar::Number_DecimalDigit || category == QChar::Number_Letter || category == QChar::Number_Other) {
            kept += cluster;
            ++count;
        }
    }
    return kept;
}

} // namespace tolvane
