// Trigger request and reply with the acceptance rule, the small ok reply, and
// the live task records.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessionactions/LiveTask.h"
#include "TolvaneKit/models/sessionactions/OkResponse.h"
#include "TolvaneKit/models/sessionactions/TriggerResponse.h"
#include "TolvaneKit/networking/APIError.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

using Action = TriggerRequest::Action;

// The machine "studio-mac" and the codex kind are what a reply must repeat in the acceptance rows,
// so changing them here means changing those replies too.
TriggerRequest request(Action action, std::optional<QString> id = std::nullopt)
{
    return TriggerRequest{MachineID("studio-mac"), action, CLIKind::codex(), std::move(id), std::nullopt,
                          TriggerRequest::Surface::app};
}

TriggerResponse reply(const char* text)
{
    return TriggerResponse::fromJson(json::parse(text), QString());
}

} // namespace

// Bodies are compared byte for byte, so the key order is part of what is checked: machine, action
// and cli first, then the optional keys that have a value.
TEST(TriggerRecords, RequestEncodingLeavesAbsentKeysOut)
{
    const TriggerRequest bare{MachineID::server(), Action::new_, CLIKind::claude(), std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(bare.toJsonBytes(), QByteArray(R"({"machine":"server","action":"new","cli":"claude"})"));

    TriggerRequest withDir = bare;
    // An empty directory is a value and is sent as "", whereas an absent one leaves the key out.
    withDir.dir = QString("");
    EXPECT_EQ(withDir.toJsonBytes(), QByteArray(R"({"machine":"server","action":"new","cli":"claude","dir":""})"));

    // The conversation store's OpenCode resume.
    const TriggerRequest openCode{MachineID::server(), Action::resume, CLIKind::opencode(), QString("oc-1"),
                                  std::nullopt, TriggerRequest::Surface::app};
    EXPECT_EQ(openCode.toJsonBytes(),
              QByteArray(R"({"machine":"server","action":"resume","cli":"opencode","id":"oc-1","surface":"app"})"));
    EXPECT_EQ(TriggerRequest::fromJson(json::parse(openCode.toJsonBytes()), QString()), openCode);

    // Every optional is filled here, so a field lost on the way out or back would break the
    // equality. The kind "x" is not a known tool and must survive the trip unchanged.
    const TriggerRequest adopt{MachineID("w"), Action::adopt, CLIKind("x"), QString("i"), QString("/d"),
                               TriggerRequest::Surface::terminal};
    EXPECT_EQ(TriggerRequest::fromJson(json::parse(adopt.toJsonBytes()), QString()), adopt);

    // action and surface accept known words in exact case and throw on others, so "New" fails just
    // like "start". The last two texts lack a required machine or cli.
    for (const char* bad : {R"({"machine":"s","action":"start","cli":"c"})",
                            R"({"machine":"s","action":"new","cli":"c","surface":"web"})",
                            R"({"machine":"s","action":"New","cli":"c"})", R"({"action":"new","cli":"c"})",
                            R"({"machine":"s","action":"new"})"})
        EXPECT_THROW(TriggerRequest::fromJson(json::parse(bad), QString()), JsonError) << bad;
    // For optional keys an explicit null reads the same as a missing key.
    EXPECT_EQ(TriggerRequest::fromJson(json::parse(R"({"machine":"s","action":"new","cli":"c","id":null,"surface":null})"),
                                       QString())
                  .surface,
              std::nullopt);
}

TEST(TriggerRecords, ReplyDecodingIsStrictAboutTypesOnly)
{
    // No key is required: an empty object decodes to a default reply. It is the acceptance rule,
    // not the decoder, that turns such a reply into a refusal.
    const TriggerResponse empty = reply("{}");
    EXPECT_EQ(empty, TriggerResponse{});
    EXPECT_EQ(reply(R"({"ok":null,"liveRuntime":null,"extra":[1]})"), TriggerResponse{});
    EXPECT_THROW(reply(R"({"ok":"true"})"), JsonError);
    EXPECT_THROW(reply(R"({"liveRuntime":"yes"})"), JsonError);
    EXPECT_THROW(reply(R"({"id":5})"), JsonError);
    // This throws because machine is an object where a string is expected. The upper-case key is
    // merely unknown and ignored, as the next line shows.
    EXPECT_THROW(reply(R"({"OK":true,"machine":{}})"), JsonError);
    EXPECT_EQ(reply(R"({"OK":true})").ok, std::nullopt) << "keys are case-sensitive";
}

// Acceptance has two stages. ok must be true first; then a resume that names a session must also
// be confirmed by a reply showing a live runtime for that very session.
TEST(TriggerRecords, AcceptanceRule)
{
    const QString refusedResume =
        QString::fromUtf8("Resume refused: owner did not confirm fresh live runtime for session s-1.");
    struct Row {
        TriggerRequest request;
        const char* reply;
        std::optional<QString> refusal;
    };
    // Without a true ok the text comes from error, then message, then "trigger refused", for a
    // resume as well. New, adopt and a resume without an id need nothing more. A resume of s-1
    // also needs liveRuntime true and the same id, machine and cli, compared exactly: "Studio-Mac"
    // and "codex " both fail. Once ok is true, a failed confirmation gives the fixed sentence even
    // if the reply carries error "e".
    const Row rows[] = {
        {request(Action::new_), "{}", QString("trigger refused")},
        {request(Action::new_), R"({"ok":false})", QString("trigger refused")},
        {request(Action::new_), R"({"ok":false,"message":"m"})", QString("m")},
        {request(Action::new_), R"({"ok":false,"error":"e","message":"m"})", QString("e")},
        {request(Action::resume, QString("s-1")), R"({"message":"m"})", QString("m")},
        {request(Action::new_), R"({"ok":true})", std::nullopt},
        {request(Action::adopt, QString("s-1")), R"({"ok":true})", std::nullopt},
        {request(Action::resume), R"({"ok":true})", std::nullopt},
        {request(Action::resume, QString("s-1")),
         R"({"ok":true,"liveRuntime":true,"id":"s-1","machine":"studio-mac","cli":"codex"})", std::nullopt},
        {request(Action::resume, QString("s-1")), R"({"ok":true,"liveRuntime":true,"id":"s-1","machine":"studio-mac"})",
         refusedResume},
        {request(Action::resume, QString("s-1")),
         R"({"ok":true,"liveRuntime":true,"id":"s-1","machine":"Studio-Mac","cli":"codex"})", refusedResume},
        {request(Action::resume, QString("s-1")),
         R"({"ok":true,"liveRuntime":false,"id":"s-1","machine":"studio-mac","cli":"codex","error":"e"})", refusedResume},
        {request(Action::resume, QString("s-1")), R"({"ok":true,"id":"s-1","machine":"studio-mac","cli":"codex"})",
         refusedResume},
        {request(Action::resume, QString("s-1")),
         R"({"ok":true,"liveRuntime":true,"id":"s-2","machine":"studio-mac","cli":"codex"})", refusedResume},
        {request(Action::resume, QString("s-1")),
         R"({"ok":true,"liveRuntime":true,"id":"s-1","machine":"studio-mac","cli":"codex "})", refusedResume},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reply);
        const TriggerResponse response = reply(r.reply);
        EXPECT_EQ(TriggerAcceptance::refusal(r.request, response), r.refusal);
        if (r.refusal) {
            // A try block is used in place of EXPECT_THROW so the kind and text of the error can
            // be checked as well as the throw itself.
            try {
                TriggerAcceptance::accept(r.request, response);
                // Reached when accept returns normally, which would let a refused request pass as
                // done.
                ADD_FAILURE() << "accepted";
            } catch (const APIError& e) {
                EXPECT_EQ(e.kind(), APIError::Case::transport);
                // The refusal travels as a transport error, so its description gains a prefix: "m"
                // becomes "Network error: m".
                EXPECT_EQ(e.errorDescription(), QStringLiteral("Network error: ") + *r.refusal);
            }
        } else {
            // An accepted reply is handed back unchanged, so callers can go on using its fields.
            EXPECT_EQ(TriggerAcceptance::accept(r.request, response), response);
        }
    }
}

TEST(TriggerRecords, OkResponseAndStoppingATurn)
{
    const auto ok = [](const char* text) { return OkResponse::fromJson(json::parse(text), QString()); };
    // As with the trigger reply, keys may be missing but not mistyped: the number 1 is not taken
    // for true.
    EXPECT_EQ(ok("{}"), OkResponse{});
    EXPECT_THROW(ok(R"({"stopped":"no"})"), JsonError);
    EXPECT_THROW(ok(R"({"ok":1})"), JsonError);

    // With ok true, a missing stopped counts as stopped. An explicit false gives neither a notice
    // nor a failure: the request worked, but nothing was stopped, so there is nothing to tell.
    EXPECT_EQ(ok(R"({"ok":true})").stopNotice(), QString("Stopped"));
    EXPECT_EQ(ok(R"({"ok":true})").stopFailure(), std::nullopt);
    EXPECT_EQ(ok(R"({"ok":true,"stopped":true})").stopNotice(), QString("Stopped"));
    EXPECT_EQ(ok(R"({"ok":true,"stopped":false})").stopNotice(), std::nullopt);
    EXPECT_EQ(ok(R"({"ok":true,"stopped":false})").stopFailure(), std::nullopt);
    // Anything but a true ok is a failure, including a reply with no ok at all. error is preferred
    // to message, and the fixed sentence fills in when both are absent.
    EXPECT_EQ(ok(R"({"ok":false})").stopFailure(), QString("The session did not stop."));
    EXPECT_EQ(ok(R"({})").stopFailure(), QString("The session did not stop."));
    EXPECT_EQ(ok(R"({"ok":false,"message":"m"})").stopFailure(), QString("m"));
    EXPECT_EQ(ok(R"({"ok":false,"error":"e","message":"m"})").stopFailure(), QString("e"));
    EXPECT_EQ(ok(R"({"ok":false})").stopNotice(), std::nullopt);
    // QJsonObject keeps its keys sorted, so message comes before ok here whatever the field order.
    // The absent fields are left out and not written as null.
    EXPECT_EQ(QJsonDocument(OkResponse{true, std::nullopt, QString("m"), std::nullopt}.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"message":"m","ok":true})"));
}

TEST(LiveTaskRecords, RequestBody)
{
    // dir is absent at first, so its key must not appear. Setting it afterwards on the same object
    // adds the key at the end and leaves the earlier bytes as they were.
    LiveTaskRequest r{MachineID::server(), CLIKind::claude(), "Fix the build", std::nullopt};
    EXPECT_EQ(r.toJsonBytes(), QByteArray(R"({"machine":"server","cli":"claude","prompt":"Fix the build"})"));
    r.dir = QString("/srv/app");
    EXPECT_EQ(r.toJsonBytes(), QByteArray(R"({"machine":"server","cli":"claude","prompt":"Fix the build","dir":"/srv/app"})"));
}

TEST(LiveTaskRecords, ReplyIsStrictAndAcceptedOnlyWhenDelivered)
{
    const auto decode = [](const char* text) { return LiveTaskResponse::fromJson(json::parse(text), QString()); };
    // A tool name unknown to this code is kept as given, a null title reads as absent, and the
    // extra key is skipped, so replies may grow without breaking the decoder.
    const LiveTaskResponse good = decode(
        R"({"ok":true,"session":{"machine":"lab","cli":"new-cli","id":"s1","title":null},"receipt":{"status":"delivered","clientEventId":"e1"},"extra":1})");
    EXPECT_TRUE(good.isDeliveryConfirmed());
    EXPECT_EQ(good.session.machine, MachineID("lab"));
    EXPECT_EQ(good.session.cli, CLIKind("new-cli"));
    EXPECT_EQ(good.session.title, std::nullopt);
    EXPECT_EQ(good.receipt.clientEventID, "e1");

    // These decode without error but do not count as delivered. Confirmation needs ok true
    // together with the exact status "delivered"; a capital D, "queued" or a false ok is each
    // enough to deny it.
    const char* refused[] = {
        R"({"ok":true,"session":{"machine":"m","cli":"c","id":"s"},"receipt":{"status":"Delivered","clientEventId":"e"}})",
        R"({"ok":true,"session":{"machine":"m","cli":"c","id":"s"},"receipt":{"status":"queued","clientEventId":"e"}})",
        R"({"ok":false,"session":{"machine":"m","cli":"c","id":"s"},"receipt":{"status":"delivered","clientEventId":"e"}})",
    };
    for (const char* text : refused) EXPECT_FALSE(decode(text).isDeliveryConfirmed()) << text;

    // Unlike the trigger reply, this one has required parts: ok, the session with its id, and the
    // receipt. A null session counts as missing, and the key clientEventID does not stand in for
    // clientEventId. title may be left out, but a number there still throws.
    const char* malformed[] = {
        R"({"ok":true,"session":{"machine":"m","cli":"c","id":"s"}})",
        R"({"ok":true,"session":{"machine":"m","cli":"c","id":"s"},"receipt":{"status":"delivered","clientEventID":"e"}})",
        R"({"session":{"machine":"m","cli":"c","id":"s"},"receipt":{"status":"delivered","clientEventId":"e"}})",
        R"({"ok":"true","session":{"machine":"m","cli":"c","id":"s"},"receipt":{"status":"delivered","clientEventId":"e"}})",
        R"({"ok":true,"session":{"machine":"m","cli":"c"},"receipt":{"status":"delivered","clientEventId":"e"}})",
        R"({"ok":true,"session":{"machine":"m","cli":"c","id":"s","title":3},"receipt":{"status":"delivered","clientEventId":"e"}})",
        R"({"ok":true,"session":null,"receipt":{"status":"delivered","clientEventId":"e"}})",
    };
    for (const char* text : malformed) EXPECT_THROW(decode(text), JsonError) << text;
}
