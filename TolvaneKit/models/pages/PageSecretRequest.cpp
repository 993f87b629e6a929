/*
 * Turns an untyped JSON message from a page into a checked secret request, or into no value. The
 * parser tests the fields in a fixed order and stops at the first that is absent, not text or
 * outside its rule, so a caller never receives a partly checked request. Request ids and names
 * share one ASCII test, while labels and saved names are measured in code points.
 */
#include "TolvaneKit/models/pages/PageSecretRequest.h"

#include <QtCore/QJsonObject>

namespace tolvane {

namespace {

// Compares ASCII ranges directly because QChar's letter and digit tests also accept other scripts.
bool secretRequestAsciiWord(QChar c, bool nameCharacters)
{
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-') return true;
    return nameCharacters && (u == '.' || u == ' ');
}

} // namespace

bool PageSecretRequest::validRequestId(const QString& id)
{
    if (id.size() < 16 || id.size() > 100) return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) { return secretRequestAsciiWord(c, false); });
}

bool PageSecretRequest::validName(const QString& name)
{
    if (name.isEmpty() || name.size() > 160) return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) { return secretRequestAsciiWord(c, true); });
}

bool PageSecretRequest::validLabel(const QString& label)
{
    // Counting code points makes a surrogate pair one character: 120 emoji of two UTF-16 units
    // each pass, though size() would be 240.
    const QList<uint> scalars = label.toUcs4();
    if (scalars.isEmpty() || scalars.size() > 120) return false;
    for (const uint scalar : scalars) {
        const QChar::Category category = QChar::category(char32_t(scalar));
        // Format characters include direction overrides such as U+202E, which can make a label
        // read differently from its stored order.
        if (category == QChar::Other_Control || category == QChar::Other_Format) return false;
    }
    return true;
}

bool PageSecretRequest::validSavedName(const QString& name)
{
    const QList<uint> scalars = name.toUcs4();
    if (scalars.isEmpty() || scalars.size() > 160) return false;
    return std::none_of(scalars.begin(), scalars.end(), [](uint scalar) { return scalar < 0x20; });
}

std::optional<PageSecretRequest> PageSecretRequest::parse(const QJsonValue& body, const QString& pageId)
{
    if (!body.isObject()) return std::nullopt;
    const QJsonObject object = body.toObject();
    // An absent key reads as an undefined value, so it gives none just as a number or object does.
    const auto text = [&object](const char* key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString()) return std::nullopt;
        return value.toString();
    };
    const std::optional<QString> event = text("event");
    if (!event || *event != QLatin1String("secretRequest")) return std::nullopt;
    const std::optional<QString> page = text("pageId");
    if (!page || *page != pageId) return std::nullopt;
    const std::optional<QString> requestId = text("requestId");
    if (!requestId || !validRequestId(*requestId)) return std::nullopt;
    const std::optional<QString> name = text("name");
    if (!name || !validName(*name)) return std::nullopt;
    const std::optional<QString> label = text("label");
    if (!label || !validLabel(*label)) return std::nullopt;
    return PageSecretRequest{*requestId, pageId, *name, *label};
}

} // namespace tolvane
