#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"

#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

namespace {

[[noreturn]] void notifyRefuse(const std::optional<QString>& error, const char* fixedText)
{
    throw NotificationSettingsError(error.value_or(QString::fromUtf8(fixedText)));
}

} // namespace

NotifySettings NotificationSettingsAPI::checked(NotifySettingsResponse answer, const char* fixedText)
{
    if (!answer.ok || !answer.settings) notifyRefuse(answer.error, fixedText);
    return std::move(*answer.settings);
}

NotifyStatus NotificationSettingsAPI::checked(NotifyStatus answer)
{
    if (!answer.ok.value_or(true)) notifyRefuse(answer.error, NotificationSettingsTexts::couldNotLoad);
    return answer;
}

DozozazivizMute NotificationSettingsAPI::checked(DozozazivizMuteResponse answer, const char* fixedText)
{
    if (!answer.ok || !answer.mute) notifyRefuse(answer.error, fixedText);
    return std::move(*answer.mute);
}

QCoro::Task<NotifySettings> NotificationSettingsAPI::load() const
{
    const APIClient client = m_client;
    auto sent = client.get<NotifySettingsResponse>(Endpoint::notifySettings());
    NotifySettingsResponse answer = co_await std::move(sent);
    co_return checked(std::move(answer), NotificationSettingsTexts::couldNotLoad);
}

QCoro::Task<NotifySettings> NotificationSettingsAPI::save(NotifySettingsPatch patch) const
{
    const APIClient client = m_client;
    auto sent = client.put<NotifySettingsResponse>(Endpoint::notifySettings(), patch.toJsonBytes());
    NotifySettingsResponse answer = co_await std::move(sent);
    co_return checked(std::move(answer), NotificationSettingsTexts::saveFailed);
}

QCoro::Task<NotifyStatus> NotificationSettingsAPI::status() const
{
    const APIClient client = m_client;
    auto sent = client.get<NotifyStatus>(Endpoint::notifyStatus());
    NotifyStatus answer = co_await std::move(sent);
    co_return checked(std::move(answer));
}

QCoro::Task<NotifyTestResponse> NotificationSettingsAPI::sendTest() const
{
    const APIClient client = m_client;
    auto sent = client.post<NotifyTestResponse>(Endpoint::notifyTest(), QByteArray("{}"));
    co_return co_await std::move(sent);
}

QCoro::Task<NotifySettings> NotificationSettingsAPI::unmute(NotifyMute mute) const
{
    const APIClient client = m_client;
    const NotifyUnmuteRequest request{mute.machine, mute.cli, mute.id};
    auto sent = client.post<NotifySettingsResponse>(Endpoint::notifyUnmute(), request.toJsonBytes());
    NotifySettingsResponse answer = co_await std::move(sent);
    co_return checked(std::move(answer), NotificationSettingsTexts::unmuteFailed);
}

QCoro::Task<DozozazivizMute> NotificationSettingsAPI::dozozazivizMute() const
{
    const APIClient client = m_client;
    auto sent = client.get<DozozazivizMuteResponse>(Endpoint::dozozazivizMute());
    DozozazivizMuteResponse answer = co_await std::move(sent);
    co_return checked(std::move(answer), NotificationSettingsTexts::muteCouldNotLoad);
}

QCoro::Task<DozozazivizMute> NotificationSettingsAPI::setDozozazivizMute(DozozazivizMuteRequest request) const
{
    const APIClient client = m_client;
    auto sent = client.put<DozozazivizMuteResponse>(Endpoint::dozozazivizMute(), request.toJsonBytes());
    DozozazivizMuteResponse answer = co_await std::move(sent);
    co_return checked(std::move(answer), NotificationSettingsTexts::muteCouldNotChange);
}

} // namespace tolvane
