/*
 * Reads and saves the hosted provider over one endpoint and hands both steps to the picker. Both
 * decode the server's answer the same way.
 */
#include "TolvaneMac/settings/HostedProviderSettings.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/views/harness/HostedProviderPicker.h"
#include "TolvaneMac/auth/FleetAPI.h"

namespace tolvane::HostedProviderSettings {

namespace {

HostedProviderSelection::Choice hostedProviderChoice(const QByteArray& bytes)
{
    try {
        return HostedProviderSelection::Choice::fromJson(json::parse(bytes), QString());
    } catch (const JsonError& e) {
        // A malformed answer is rethrown as an API decoding error that names the endpoint's path,
        // so callers of either step don't meet a raw JSON error.
        throw APIError::decoding(Endpoint::hostedProvider().path(), e.text());
    }
}

} // namespace

QCoro::Task<HostedProviderSelection::Choice> read()
{
    auto asking = FleetAPI::request(Endpoint::hostedProvider().path(), "GET", std::nullopt, 30);
    const QByteArray bytes = co_await std::move(asking);
    co_return hostedProviderChoice(bytes);
}

QCoro::Task<HostedProviderSelection::Choice> save(QString provider)
{
    auto asking = FleetAPI::request(Endpoint::hostedProvider().path(), "PUT", QJsonObject{{QStringLiteral("provider"), provider}}, 30);
    const QByteArray bytes = co_await std::move(asking);
    // The result comes from the server's answer, not from the provider that was sent, so the
    // caller sees what the server reports.
    co_return hostedProviderChoice(bytes);
}

HostedProviderPicker* makePicker(QWidget* parent)
{
    return new HostedProviderPicker([] { return read(); }, [](QString provider) { return save(std::move(provider)); }, parent);
}

} // namespace tolvane::HostedProviderSettings
