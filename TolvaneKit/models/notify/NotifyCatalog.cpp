/*
 * Holds the fixed wording of the notification settings and two sample server documents. The lists
 * and maps are function-local statics, built on the first call and then returned by reference,
 * while the machine names are computed anew from the directory passed in. The toggle ids tie these
 * texts to the settings code: `NotifySettings::isOn` and `NotifySettingsPatch::toggle` compare
 * against the same literal strings. The fixtures go through the ordinary `fromJson` decoders, so
 * they follow the same rules as a real answer.
 */
#include "TolvaneKit/models/notify/NotifyCatalog.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"

namespace tolvane {

namespace {

// The three texts are passed by position and share one type, so a swapped label and help would
// compile unnoticed.
NotifyToggle notifyToggle(const char* id, const char* label, const char* help)
{
    return NotifyToggle{QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(help)};
}

} // namespace

const QList<NotifyToggle>& NotifyCatalog::whereToggles()
{
    // An id added to a list here also needs a branch in `NotifySettings::isOn` and in
    // `NotifySettingsPatch::toggle`, unless it starts with "ntf-ev-". Without one, the switch
    // reads as off and produces no patch.
    static const QList<NotifyToggle> list{
        notifyToggle("ntf-ch-telegram", "Telegram", "Messages you can reply to. Replies go straight to that session."),
        notifyToggle("ntf-ch-push", "Push notifications", "Phone and browser alerts from the Tolvane app."),
    };
    return list;
}

const QList<NotifyToggle>& NotifyCatalog::whatToggles()
{
    // What follows "ntf-ev-" is used unchanged as the key in the settings' events map, so
    // "ntf-ev-needs_input" stands for "needs_input", underscore included. The restore notice has
    // no such prefix and is backed by its own settings object.
    static const QList<NotifyToggle> list{
        notifyToggle("ntf-ev-needs_input", "Needs your input",
                     "A session is waiting on a question, approval or sign-in. Sent right away, once per question."),
        notifyToggle("ntf-ev-finished", "Finished its turn",
                     "A session stopped working. Sent once per turn, after it has been quiet for two minutes."),
        notifyToggle("ntf-ev-stuck", "Looks stuck",
                     "A session has shown the same screen while \"working\" for ten minutes, or keeps retrying."),
        notifyToggle("ntf-ev-error", "Hit an error", "A session reported a failure."),
        notifyToggle("ntf-ev-idle", "Idle", "A session has been sitting untouched for fifteen minutes. Off by default."),
        notifyToggle("ntf-ev-signed_out", "Tell me when a CLI is signed out",
                     "One alert per CLI and machine, with the sign-in ready to open. Again only after it signs in and out again."),
        notifyToggle("ntf-restore-notice", "Tell me when sessions are restored",
                     "Off: a restart that brings every session back stays quiet. A session that does not come back always alerts you."),
    };
    return list;
}

const QList<NotifyToggle>& NotifyCatalog::whoToggles()
{
    // These two map to the top-level booleans `mainOnly` and `pushMainOnly`. Both read as on while
    // the settings say nothing about them.
    static const QList<NotifyToggle> list{
        notifyToggle("ntf-main-only", "Main sessions only",
                     "Helper agents only message you when they finish a turn or need you. Everything else from them stays quiet."),
        notifyToggle("ntf-push-main-only", "Push notifications: main sessions only",
                     "Phone, iPad, Mac and browser alerts come only from your main sessions. Helpers still reach Telegram."),
    };
    return list;
}

const QList<NotifyToggle>& NotifyCatalog::arrivalToggles()
{
    // Both live in one `arrivals` object but are switched separately. Left unset, the first reads
    // as on and the second as off.
    static const QList<NotifyToggle> list{
        notifyToggle("ntf-arrivals", "Tell me when a session starts on another device",
                     "A small notice with Open when you start a session somewhere else. Never for sessions this app started."),
        notifyToggle("ntf-arrivals-agents", "Include agent/worker sessions",
                     "Off: helper, worker and automation sessions (like sign-in terminals) start quietly."),
    };
    return list;
}

const NotifyToggle& NotifyCatalog::quietToggle()
{
    static const NotifyToggle toggle = notifyToggle(
        "ntf-quiet-enabled", "Quiet hours",
        "Hold everything during these hours (Eastern time). Held updates are counted in the next morning's summary.");
    return toggle;
}

const NotifyToggle& NotifyCatalog::quietNeedsToggle()
{
    // This one reads as on when unset, whereas quiet hours themselves read as off. Turning on
    // quiet hours alone therefore leaves questions shown as still getting through.
    static const NotifyToggle toggle = notifyToggle("ntf-quiet-needs", "Still send \"Needs your input\"",
                                                    "Questions and approvals get through even during quiet hours.");
    return toggle;
}

const QList<NotifyToggle>& NotifyCatalog::all()
{
    // The lambda runs once, when the static is initialised. `out` starts as a copy of the first
    // group, and Qt's implicit sharing detaches it on the first append, so the group's own list
    // stays as it was. A toggle added to an existing group appears here by itself; a new group or
    // single toggle has to be appended by hand.
    static const QList<NotifyToggle> list = [] {
        QList<NotifyToggle> out = whereToggles();
        out += whatToggles();
        out += whoToggles();
        out += arrivalToggles();
        out.append(quietToggle());
        out.append(quietNeedsToggle());
        return out;
    }();
    return list;
}

const QMap<QString, QString>& NotifyCatalog::kinds()
{
    // The keys are the event ids without their "ntf-ev-" prefix. Five of the names equal the
    // toggle labels; "signed_out" has a shorter one. A `QMap` iterates in key order, so a loop
    // starts with "error", not with the first entry written here.
    static const QMap<QString, QString> map{
        {QStringLiteral("finished"), QStringLiteral("Finished its turn")},
        {QStringLiteral("needs_input"), QStringLiteral("Needs your input")},
        {QStringLiteral("idle"), QStringLiteral("Idle")},
        {QStringLiteral("stuck"), QStringLiteral("Looks stuck")},
        {QStringLiteral("error"), QStringLiteral("Hit an error")},
        {QStringLiteral("signed_out"), QStringLiteral("Signed out")},
    };
    return map;
}

const QMap<QString, QString>& NotifyCatalog::reasons()
{
    // The two codes that mean a notification went out have texts starting with "Sent", the others
    // with "Held". `QMap::value` gives an empty string for an unlisted code, so a caller that
    // wants to show something for it needs its own fallback.
    static const QMap<QString, QString> map{
        {QStringLiteral("send"), QStringLiteral("Sent")},
        {QStringLiteral("child-orphan-escalation"), QStringLiteral("Sent — helper with no parent session")},
        {QStringLiteral("child"), QStringLiteral("Held — helper session (main sessions only)")},
        {QStringLiteral("child-finished"), QStringLiteral("Held — helper already finished")},
        {QStringLiteral("settling"), QStringLiteral("Held — waiting for the session to settle")},
        {QStringLiteral("already-sent"), QStringLiteral("Held — already sent this turn")},
        {QStringLiteral("event-off"), QStringLiteral("Held — this event is turned off")},
        {QStringLiteral("quiet-hours"), QStringLiteral("Held — quiet hours")},
        {QStringLiteral("muted"), QStringLiteral("Held — session is muted")},
        {QStringLiteral("dozozaziviz-muted"), QStringLiteral("Held — Dozozaziviz muted (Telegram)")},
        {QStringLiteral("no-channel"), QStringLiteral("Held — no channel is ready")},
    };
    return map;
}

QMap<QString, QString> NotifyCatalog::machines(const MachineDirectory& directory)
{
    QMap<QString, QString> out;
    for (const MachineID& id : directory.order) {
        // `QMap::insert` replaces an existing value, so this check is what lets the first
        // occurrence stand.
        if (out.contains(id.rawValue)) continue;
        const std::optional<MachineRow> row = directory.row(id);
        out.insert(id.rawValue, row ? row->name : id.rawValue);
    }
    // The result is sorted by machine key; the directory's own order is not kept.
    return out;
}

const QString& NotifyFixture::settingsJSON()
{
    // The adjacent raw strings join into one line of JSON. Some members, such as "version",
    // "settle" and the "email" channel, have no branch in the decoders and do not reach the
    // decoded settings. "signed_out" is not among the events, so `isOn` answers for it with its
    // default, on.
    static const QString text = QStringLiteral(
        R"({"version":1,"events":{"finished":true,"needs_input":true,"idle":false,"stuck":true,"error":true},)"
        R"("mainOnly":true,"settle":{"finishedSec":120},)"
        R"("quietHours":{"enabled":false,"start":"22:00","end":"07:00","tz":"America/New_York","allowNeedsInput":true},)"
        R"("channels":{"telegram":true,"push":true,"email":false},)"
        R"("mutes":[{"machine":"mac","cli":"codex","id":"m1","title":"Noisy build helper","until":null}],)"
        R"("arrivals":{"enabled":true,"includeAgents":false},"restoreNotice":{"enabled":false}})");
    return text;
}

const QString& NotifyFixture::statusJSON()
{
    // One entry was sent and one held, in step with the two daily totals. Their kinds and reasons
    // are keys of `kinds()` and `reasons()`, and the "event-off" on the idle entry agrees with the
    // settings sample, where idle is false.
    static const QString text = QStringLiteral(
        R"({"ok":true,"channels":{"telegram":{"enabled":true,"ready":true},)"
        R"("push":{"enabled":true,"ready":true,"devices":2},"email":{"enabled":false,"ready":false}},)"
        R"("sentToday":1,"heldToday":1,"recent":[)"
        R"({"at":"2026-10-30T16:11:00.000Z","session":{"machine":"server","cli":"claude","id":"a1"},)"
        R"("title":"Fix flaky tests","kind":"finished","send":true,"reason":"send","delivered":["telegram","push"],"failures":{}},)"
        R"({"at":"2026-10-30T16:11:00.000Z","session":{"machine":"windows","cli":"codex","id":"b2"},)"
        R"("title":"Sign-in terminal","kind":"idle","send":false,"reason":"event-off"}]})");
    return text;
}

std::optional<NotifySettings> NotifyFixture::settings()
{
    // Parsing and decoding are both inside the `try`, so a `JsonError` from either becomes an
    // empty result. Exceptions of other types still reach the caller.
    try {
        return NotifySettings::fromJson(json::parse(settingsJSON().toUtf8()), QString());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

std::optional<NotifyStatus> NotifyFixture::status()
{
    // Decoded independently of the settings sample, so a mistake in one text leaves the other
    // usable.
    try {
        return NotifyStatus::fromJson(json::parse(statusJSON().toUtf8()), QString());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace tolvane
