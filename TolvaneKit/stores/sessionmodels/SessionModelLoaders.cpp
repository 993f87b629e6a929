// The live loaders: the session-model routes read and written through the API client.
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessionmodels/SessionModelRequests.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

namespace {

using Target = SessionConversationTarget;

// The parameters are taken by value because a coroutine keeps them in its own frame; references
// could end before the answer arrives.
QCoro::Task<SessionModelCatalog> sessionModelsFetch(APIClient client, Target target, CancellationToken token)
{
    // A named local, so it lasts until the awaited request has finished.
    const Endpoint endpoint = Endpoint::sessionModels(MachineID(target.machine), CLIKind(target.cli), target.id);
    QCoro::Task<SessionModelCatalog> get = client.get<SessionModelCatalog>(endpoint, token);
    co_return co_await std::move(get);
}

// Returns the same type as the apply request, which lets `follow` treat the first answer and every
// later poll alike.
QCoro::Task<SessionModelApplyResponse> sessionModelsStatus(APIClient client, Target target, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::sessionModelStatus(MachineID(target.machine), CLIKind(target.cli), target.id);
    QCoro::Task<SessionModelApplyResponse> get = client.get<SessionModelApplyResponse>(endpoint, token);
    co_return co_await std::move(get);
}

// Serves both model and effort changes; the request says which one by the field that is filled.
QCoro::Task<SessionModelApplyResponse> sessionModelsPost(APIClient client, SessionModelApplyRequest request,
                                                         CancellationToken token)
{
    QCoro::Task<SessionModelApplyResponse> post =
        client.post<SessionModelApplyResponse>(Endpoint::sessionModelApply(), request.toJsonBytes(), token);
    co_return co_await std::move(post);
}

QCoro::Task<SessionModelFavoriteResponse> sessionModelsFavorite(APIClient client, SessionModelFavoriteRequest request,
                                                                CancellationToken token)
{
    QCoro::Task<SessionModelFavoriteResponse> post =
        client.post<SessionModelFavoriteResponse>(Endpoint::sessionModelFavorite(), request.toJsonBytes(), token);
    co_return co_await std::move(post);
}

} // namespace

// Each lambda is a plain function that hands its captured client to a coroutine by value, so the
// running request does not depend on the lambda itself.
SessionModelStore::Loaders SessionModelStore::Loaders::live(APIClient client)
{
    Loaders l;
    l.fetch = [client](Target target, CancellationToken token) { return sessionModelsFetch(client, std::move(target), token); };
    l.status = [client](Target target, CancellationToken token) { return sessionModelsStatus(client, std::move(target), token); };
    // Only the model is set; the empty effort leaves that out of the request.
    l.apply = [client](Target target, QString model, CancellationToken token) {
        return sessionModelsPost(client, SessionModelApplyRequest{target.machine, target.cli, target.id, model, std::nullopt}, token);
    };
    // The reverse of `apply`: the level is set and the model is empty.
    l.applyEffort = [client](Target target, QString level, CancellationToken token) {
        return sessionModelsPost(client, SessionModelApplyRequest{target.machine, target.cli, target.id, std::nullopt, level}, token);
    };
    // Carries the CLI but no machine or session, since favourites are kept per CLI.
    l.favorite = [client](Target target, QString model, bool favorite, CancellationToken token) {
        return sessionModelsFavorite(client, SessionModelFavoriteRequest{target.cli, model, favorite}, token);
    };
    return l;
}

} // namespace tolvane
