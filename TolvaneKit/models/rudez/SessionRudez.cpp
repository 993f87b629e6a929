/*
 * Reads the server's state of a session's RUDEZ link, builds the body that changes it, and works
 * out what the link sheet preselects. Reading is tolerant at the top and stricter inside: a list
 * element or link that fails to decode is dropped without losing the rest. The decoded state then
 * feeds `pick` and `connectChoices`, and the owner's change becomes a request whose action decides
 * which other members are filled. Both encodings of that request share one writer.
 */
#include "TolvaneKit/models/rudez/SessionRudez.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>

namespace tolvane {

namespace {

// A number, null or missing key all give none instead of failing the decode. An empty text is
// still a text, so it comes back as present.
std::optional<QString> rudezTextOrNone(const QJsonObject& o, QStringView key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// Anything but an array gives an empty list. In an array, each bad element is skipped on its own,
// and the path is extended by the key for the element decoder.
template <class T> QList<T> rudezLossyList(const QJsonObject& o, QStringView key, const QString& path)
{
    const QJsonValue v = o.value(key);
    if (!v.isArray()) return {};
    return json::decodeLossyList<T>(v, json::keyPath(path, key));
}

} // namespace

SessionRudezModel SessionRudezModel::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionRudezModel{r.required<QString>(u"id"), r.required<QString>(u"label")};
}

SessionRudezCLI SessionRudezCLI::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionRudezCLI out;
    out.id = r.required<QString>(u"id");
    // Needs `out.id` to be set already. Only a missing or non-text label falls back, so an empty
    // label stays empty.
    out.label = rudezTextOrNone(r.object(), u"label").value_or(out.id);
    out.models = rudezLossyList<SessionRudezModel>(r.object(), u"models", path);
    out.defaultModel = rudezTextOrNone(r.object(), u"defaultModel");
    return out;
}

QString SessionRudezSessionChoice::id() const
{
    // The title is left out, so a session keeps its id when it is renamed. Machine "m1", cli "c"
    // and session "42" give "m1|c|42".
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + sessionID;
}

QString SessionRudezSessionChoice::displayTitle() const
{
    return title.isEmpty() ? QStringLiteral("Untitled session") : title;
}

SessionRudezSessionChoice SessionRudezSessionChoice::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Filled by position: the JSON key "id" lands in `sessionID`, the third field.
    return SessionRudezSessionChoice{r.required<QString>(u"machine"), r.required<QString>(u"cli"),
                                     r.required<QString>(u"id"),
                                     rudezTextOrNone(r.object(), u"title").value_or(QString())};
}

SessionRudezState SessionRudezState::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    const QJsonObject& o = r.object();
    SessionRudezState out;
    if (const QJsonValue ok = o.value(u"ok"); ok.isBool()) out.ok = ok.toBool();
    out.error = rudezTextOrNone(o, u"error");
    out.defaultCli = rudezTextOrNone(o, u"defaultCli");
    out.defaultModel = rudezTextOrNone(o, u"defaultModel");
    const QJsonValue rudez = o.value(u"rudez");
    // Undefined means the key is missing. Both that and an explicit null mean no link, so neither
    // is tried as a record.
    if (!rudez.isUndefined() && !rudez.isNull()) {
        // The summary decoder throws on a bad record. Catching here costs only the link, and the
        // choices below are still read.
        try {
            out.rudez = SessionRudezSummary::fromJson(rudez, json::keyPath(path, u"rudez"));
        } catch (const JsonError&) {
            out.rudez.reset();
        }
    }
    const QJsonValue choices = o.value(u"choices");
    if (choices.isObject()) {
        const QString at = json::keyPath(path, u"choices");
        out.clis = rudezLossyList<SessionRudezCLI>(choices.toObject(), u"clis", at);
        out.sessions = rudezLossyList<SessionRudezSessionChoice>(choices.toObject(), u"sessions", at);
    }
    return out;
}

// `cli` and `model` are set only for a create, and `rudez` only for a connect. For no link all
// three stay absent, so the body carries just the session and the action.
SessionRudezRequest::SessionRudezRequest(SessionTagIdentity main, const SessionRudezChange& change)
    : session(std::move(main))
{
    if (const auto* create = std::get_if<SessionRudezChange::Create>(&change.value)) {
        action = QStringLiteral("create");
        cli = create->cli;
        model = create->model;
    } else if (const auto* connect = std::get_if<SessionRudezChange::Connect>(&change.value)) {
        action = QStringLiteral("connect");
        // Only the three identifying parts are sent; the choice's title is dropped.
        rudez = SessionTagIdentity{connect->choice.machine, connect->choice.cli, connect->choice.sessionID};
    } else {
        action = QStringLiteral("none");
    }
}

namespace {
// Shared by both encoders so they cannot drift apart in members. The order of the calls matters
// for the bytes, whereas a QJsonObject sorts its keys.
json::ObjectWriter rudezRequestWriter(const SessionRudezRequest& r)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("session"), r.session.toJson());
    w.set(QStringLiteral("action"), r.action);
    w.setOptional(QStringLiteral("cli"), r.cli);
    w.setOptional(QStringLiteral("model"), r.model);
    if (r.rudez) w.set(QStringLiteral("rudez"), r.rudez->toJson());
    return w;
}
} // namespace

QJsonObject SessionRudezRequest::toJson() const
{
    return rudezRequestWriter(*this).toObject();
}

QByteArray SessionRudezRequest::toJsonBytes() const
{
    return rudezRequestWriter(*this).toOrderedBytes();
}

namespace SessionRudezDefaults {

namespace {
// The comparison is exact and case-sensitive. It keeps a default that the CLI does not list from
// being preselected.
bool rudezOffersModel(const SessionRudezCLI& cli, const QString& id)
{
    for (const SessionRudezModel& m : cli.models)
        if (m.id == id) return true;
    return false;
}
} // namespace

// Chooses the CLI first (server default, then "tolvane", then the first listed) and then a model
// within it. With CLIs "a" and "tolvane" and a default of "x", which is not listed, "tolvane" is
// chosen.
std::pair<QString, QString> pick(const SessionRudezState& state)
{
    // With no CLIs to check against, the server's defaults are passed through as they are, or as
    // empty texts.
    if (state.clis.isEmpty()) return {state.defaultCli.value_or(QString()), state.defaultModel.value_or(QString())};

    // Points into `state.clis`, which the caller keeps alive for the whole call.
    const SessionRudezCLI* chosen = nullptr;
    if (state.defaultCli) {
        for (const SessionRudezCLI& c : state.clis)
            if (c.id == *state.defaultCli) {
                chosen = &c;
                break;
            }
    }
    if (!chosen) {
        for (const SessionRudezCLI& c : state.clis)
            if (c.id == QLatin1String("tolvane")) {
                chosen = &c;
                break;
            }
    }
    if (!chosen) chosen = &state.clis.first();

    const SessionRudezCLI& cli = *chosen;
    // The server's default model belongs to its default CLI. If the choice fell back to another
    // CLI, that model is ignored even when the other CLI lists the same id.
    if (state.defaultModel && state.defaultCli && *state.defaultCli == cli.id
        && rudezOffersModel(cli, *state.defaultModel))
        return {cli.id, *state.defaultModel};
    // "tolvane" skips its own default model and goes on to the search below.
    if (cli.id != QLatin1String("tolvane") && cli.defaultModel && rudezOffersModel(cli, *cli.defaultModel))
        return {cli.id, *cli.defaultModel};
    for (const SessionRudezModel& m : cli.models) {
        // Id and label are searched as one lowercase text, so the two words may be split between
        // them: id "deepseek-x" with label "Flash" matches.
        const QString text = (m.id + QLatin1Char(' ') + m.label).toLower();
        if (text.contains(QLatin1String("deepseek")) && text.contains(QLatin1String("flash"))) return {cli.id, m.id};
    }
    if (!cli.models.isEmpty()) return {cli.id, cli.models.first().id};
    return {cli.id, QString()};
}

// Used for a choice by hand, so the server's state plays no part. Unlike `pick`, it honours the
// default model of "tolvane" too and has no search by name.
QString model(const std::optional<SessionRudezCLI>& cli)
{
    if (!cli) return {};
    if (cli->defaultModel && rudezOffersModel(*cli, *cli->defaultModel)) return *cli->defaultModel;
    return cli->models.isEmpty() ? QString() : cli->models.first().id;
}

QList<SessionRudezSessionChoice> connectChoices(const SessionRudezState& state)
{
    const auto& r = state.rudez;
    // A link without all three identifying parts cannot be offered as a choice, so the server's
    // list is returned unchanged.
    if (!r || !r->hasLink() || !r->machine || !r->cli || !r->id) return state.sessions;
    SessionRudezSessionChoice current{*r->machine, *r->cli, *r->id, r->title.value_or(QString())};
    // Compared by id and not by whole record, so a differing title does not list the linked
    // session twice. The server's own entry and position win.
    for (const SessionRudezSessionChoice& s : state.sessions)
        if (s.id() == current.id()) return state.sessions;
    QList<SessionRudezSessionChoice> out;
    out.reserve(state.sessions.size() + 1);
    // `current` is moved from here, so this must stay after the loop that reads its id.
    out.append(std::move(current));
    out.append(state.sessions);
    return out;
}

} // namespace SessionRudezDefaults

} // namespace tolvane
