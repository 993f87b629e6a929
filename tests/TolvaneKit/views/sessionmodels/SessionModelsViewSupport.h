/*
 * Supplies a catalog and a set of store loaders that answer from memory, so that picker tests need
 * no server. The loaders share one CannedModels object with the test: they read their answers from
 * it and append what they were asked to its lists. A test can therefore change the next answer, or
 * check the calls, while the store is in use.
 */
#pragma once
// A session model store over canned answers for the picker, chip and effort
// row tests: every call answers at once and is counted.

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"

#include <QtCore/QStringList>

#include <memory>

namespace tolvane::test {

// Shared by pointer between test and loaders. The lists keep the order of the calls, with repeats,
// so their sizes serve as call counts.
struct CannedModels {
    SessionModelCatalog catalog;
    QStringList applied;
    QStringList efforts;
    QStringList starred;
    /// The state of the apply answer ("confirmed" when empty).
    QString applyState = QStringLiteral("confirmed");
    /// An effort change is refused with this text when set.
    std::optional<QString> effortRefusal;
};

// Gives two providers with five models, of which "sonnet" is current, and effort options that are
// deliberately not listed from low to high.
inline SessionModelCatalog cannedCatalog()
{
    return SessionModelCatalog::fromJson(json::parse(R"({
        "current":{"id":"sonnet","label":"Claude Sonnet 4.5"},
        "switchable":true,
        "groups":[
          {"provider":"anthropic","label":"Anthropic","models":[
             {"id":"opus","label":"Claude Opus 4.1","tier":"max"},
             {"id":"sonnet","label":"Claude Sonnet 4.5","subscription":true},
             {"id":"haiku","label":"Claude Haiku 4.5"}]},
          {"provider":"openai","label":"OpenAI","models":[{"id":"gpt-5","label":"GPT-5"},{"id":"gpt-5-mini","label":"GPT-5 mini"}]}],
        "favorites":["opus","sonnet"],
        "recent":["sonnet","haiku"],
        "effortOptions":["high","low","medium","xhigh"],
        "effortDefault":"medium"})"), QString());
}

// Each lambda holds its own reference to the shared object. A coroutine reaches captures through
// the lambda object, so the loaders must outlive their running tasks.
inline SessionModelStore::Loaders cannedLoaders(std::shared_ptr<CannedModels> canned)
{
    SessionModelStore::Loaders l;
    l.fetch = [canned](SessionConversationTarget, CancellationToken) -> QCoro::Task<SessionModelCatalog> {
        // A copy: co_return of a member would move it away.
        SessionModelCatalog copy = canned->catalog;
        co_return copy;
    };
    // Records the model but leaves the catalog alone: after applying "opus", a new fetch still
    // names "sonnet" as current.
    l.apply = [canned](SessionConversationTarget, QString model, CancellationToken) -> QCoro::Task<SessionModelApplyResponse> {
        canned->applied.append(model);
        SessionModelApplyResponse r;
        r.ok = true;
        r.state = canned->applyState;
        r.model = model;
        co_return r;
    };
    // Reports "switching" on each poll, so a switch that wasn't confirmed by the apply answer
    // isn't confirmed here either.
    l.status = [canned](SessionConversationTarget, CancellationToken) -> QCoro::Task<SessionModelApplyResponse> {
        SessionModelApplyResponse r;
        r.ok = true;
        r.state = QStringLiteral("switching");
        co_return r;
    };
    l.applyEffort = [canned](SessionConversationTarget, QString level, CancellationToken) -> QCoro::Task<SessionModelApplyResponse> {
        canned->efforts.append(level);
        SessionModelApplyResponse r;
        // One optional drives both fields: unset gives ok with no error, set gives a refusal with
        // that text. The level is recorded in either case.
        r.ok = !canned->effortRefusal;
        r.error = canned->effortRefusal;
        r.state = QStringLiteral("switching");
        r.effortLevel = level;
        co_return r;
    };
    l.favorite = [canned](SessionConversationTarget, QString model, bool on, CancellationToken)
        -> QCoro::Task<SessionModelFavoriteResponse> {
        canned->starred.append(model);
        QStringList list = canned->catalog.favorites;
        // Removing first prevents duplicates. From opus, sonnet, starring sonnet gives sonnet,
        // opus; unstarring opus leaves sonnet.
        list.removeAll(model);
        if (on) list.prepend(model);
        // Written back so that a later fetch agrees with this answer.
        canned->catalog.favorites = list;
        co_return SessionModelFavoriteResponse{true, list, std::nullopt};
    };
    return l;
}

inline const SessionConversationTarget kCannedTarget{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("s1")};

} // namespace tolvane::test
