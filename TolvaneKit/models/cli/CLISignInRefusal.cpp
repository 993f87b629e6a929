/*
 * Turns the text of an error body into a refusal: from parses the text and hands the value to
 * fromJson, which reads each member leniently.
 */
#include "TolvaneKit/models/cli/CLISignInRefusal.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

CLISignInRefusal CLISignInRefusal::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    CLISignInRefusal refusal;
    refusal.error = r.tolerant<std::optional<QString>>(u"error", std::nullopt);
    refusal.code = r.tolerant<std::optional<QString>>(u"code", std::nullopt);
    refusal.startAgain = r.tolerant<bool>(u"startAgain", false);
    return refusal;
}

std::optional<CLISignInRefusal> CLISignInRefusal::from(const QString& text)
{
    try {
        CLISignInRefusal refusal = fromJson(json::parse(text.toUtf8()));
        // An object with only a "code" or "startAgain" is not a refusal, since the error text is
        // what marks one.
        if (!refusal.error) return std::nullopt;
        return refusal;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace tolvane
