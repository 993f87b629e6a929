/*
 * Plays the chat side of a demo home server: it keeps conversations as event lists in memory,
 * serves them as history pages and pushes new events over open event streams. Conversations come
 * from fixtures and are found by a key of machine, CLI and id. append() is the path for live
 * changes: it stores events, then sends them with a cursor frame to the streams of that key. A
 * timer calls tick(), which plays a repeating work session through setActivity() and append().
 * Read failures, delays and cut streams can be scripted. Route handlers hold plain pointers to the
 * state, so it has to live as long as the server.
 */
#include "homesim/demo/ConversationDemo.h"

#include "homesim/demo/PagesDemo.h"
#include "homesim/demo/SidePanelDemo.h"
#include "homesim/demo/ConversationSendDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/SseStream.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace tolvane::homesim {

namespace {

// Largest history page, and also the longest backlog a new stream sends by itself; beyond it the
// reader is sent back to history reads.
constexpr int conversationDemoPageLimit = 500;

// Resource names without folder or ".json"; loadFixtures() adds both and skips a name it cannot
// open.
const QStringList& conversationDemoFixtures()
{
    static const QStringList names{QStringLiteral("server-claude-backup"),
                                   QStringLiteral("workstation-opencode-importer"),
                                   QStringLiteral("server-claude-audit"),
                                   QStringLiteral("workstation-claude-onboarding"),
                                   QStringLiteral("server-codex-release"),
                                   QStringLiteral("workstation-claude-signin")};
    return names;
}

QString conversationDemoTime(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC).toString(Qt::ISODate);
}

// Compact output has no line breaks, and breaks inside strings are escaped, so a frame fits on one
// data line of an event stream.
QByteArray conversationDemoBytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

/// Adds the session's current terminal screen and owner warning to a history
/// page or a cursor frame. A reader takes an answer without them as "no live
/// output" and "no warning", so every page and every cursor frame that is not
/// a reset carries them, whatever else it says.
void conversationDemoAddSessionState(QJsonObject& answer, const ConversationDemoState::Conversation& c)
{
    if (!c.liveOutput.isEmpty()) answer.insert(QStringLiteral("liveOutput"), c.liveOutput);
    if (!c.ownerWarning.isEmpty()) answer.insert(QStringLiteral("ownerWarning"), c.ownerWarning);
}

/// The start of a database file: a header, NUL bytes and a page of binary.
QByteArray demoDatabaseBytes()
{
    // The text has 15 characters; the length of 16 takes in its closing NUL, as the SQLite header
    // does. With the 4080 NUL bytes below, the first part is exactly 4096 bytes.
    QByteArray bytes("SQLite format 3", 16);
    bytes.append(QByteArray(4080, '\0'));
    // 37 is odd, so each run of 256 bytes holds every byte value once: 11, 48, 85 and so on. That
    // makes the content clearly not text.
    for (int i = 0; i < 4096; ++i) bytes.append(char((i * 37 + 11) & 0xff));
    return bytes;
}

/// The content type a real server would give the file (the app reads only the bytes).
QByteArray sessionFileType(const QString& path)
{
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) return "application/pdf";
    if (path.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) return "application/octet-stream";
    return "text/plain";
}

} // namespace

// The data behind the public class. The server is held by reference and must outlive this object.
struct ConversationDemoState::Private {
    HomeServer& server;
    SignedIn signedIn;
    QHash<QString, Conversation> conversations;
    // Uses the same keys as `conversations`. The QPointers turn null when a stream is deleted, so
    // users test them before sending.
    QHash<QString, QList<QPointer<SseStream>>> streams;
    // History reads still to fail. Each failed read takes one off, and at zero reads work again.
    int failCount = 0;
    int failStatus = 503;
    // Null while no ticker runs; startTicker() and stopTicker() rely on that.
    QPointer<QTimer> ticker;
    // Ticks so far, over all rounds. It is not reset when the ticker stops, so a restarted ticker
    // goes on where it was and does not reuse event ids.
    int tickStep = 0;
    /// Files of the session machines the preview can read, by absolute path.
    QHash<QString, QByteArray> files{
        {QStringLiteral("/opt/shared-handoffs/a.txt"),
         QByteArrayLiteral("Onboarding hand-off\n\n- import step first\n- profile step optional\n- skip link on import\n")},
        // A three-page PDF, and a file that is neither a picture, a PDF nor text.
        {QStringLiteral("/opt/shared-handoffs/onboarding-flow.pdf"), DemoFleet::fixtureFile(QStringLiteral("files/onboarding-flow.pdf"))},
        {QStringLiteral("/opt/shared-handoffs/import-sample.db"), demoDatabaseBytes()}};
    Private(HomeServer& s, SignedIn g) : server(s), signedIn(std::move(g)) {}
};

ConversationDemoState::ConversationDemoState(HomeServer& server, SignedIn signedIn)
    : d(std::make_unique<Private>(server, std::move(signedIn)))
{
}

ConversationDemoState::~ConversationDemoState()
{
    // The timer is a child of the server and may already be gone, in which case the QPointer is
    // null.
    if (d->ticker) d->ticker->deleteLater();
}

QString ConversationDemoState::demoMachine(const QString& machine)
{
    // A local tab names this computer "mac"; the fleet lists its sessions
    // under the computer's registry key: the demo's Linux workstation, which
    // the app takes as this computer when it runs on Linux.
    return machine == QLatin1String("mac") ? QStringLiteral("workstation") : machine;
}

// All lookups must go through here so that both names of this computer meet: "mac", "claude", "x"
// and "workstation", "claude", "x" both give "workstation|claude|x".
QString ConversationDemoState::key(const QString& machine, const QString& cli, const QString& id)
{
    return demoMachine(machine) + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

// Finds the conversation or creates an empty one. The reference is into a hash, so do not keep it
// across a call that may create another conversation, which can move the entries.
ConversationDemoState::Conversation& ConversationDemoState::conversation(const QString& machine, const QString& cli,
                                                                         const QString& id)
{
    Conversation& c = d->conversations[key(machine, cli, id)];
    c.machine = demoMachine(machine);
    c.cli = cli;
    c.id = id;
    return c;
}

// Asks without creating, unlike conversation().
bool ConversationDemoState::has(const QString& machine, const QString& cli, const QString& id) const
{
    return d->conversations.contains(key(machine, cli, id));
}

QJsonObject ConversationDemoState::event(const QString& id, const QString& at, const QString& type,
                                         const QString& source, const QString& content)
{
    QJsonObject e{{QStringLiteral("eventId"), id},
                  {QStringLiteral("at"), at},
                  {QStringLiteral("type"), type},
                  {QStringLiteral("source"), source}};
    // Null and empty differ here: a null string leaves "content" out, an empty one is sent as
    // empty content.
    if (!content.isNull()) e.insert(QStringLiteral("content"), content);
    return e;
}

// Fills the conversations from the resource files. Run it before adding events by hand, because it
// clears the events of each conversation it loads.
void ConversationDemoState::loadFixtures()
{
    for (const QString& name : conversationDemoFixtures()) {
        QFile file(QStringLiteral(":/homesim/fixtures/conversations/%1.json").arg(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonObject fixture = QJsonDocument::fromJson(file.readAll()).object();
        Conversation& c = conversation(fixture.value(QStringLiteral("machine")).toString(),
                                       fixture.value(QStringLiteral("cli")).toString(),
                                       fixture.value(QStringLiteral("id")).toString());
        // The entry may exist already; clearing it keeps a second load from doubling the events.
        c.events.clear();
        for (const QJsonValue& value : fixture.value(QStringLiteral("events")).toArray()) c.events.append(value.toObject());
        const int generate = fixture.value(QStringLiteral("generate")).toInt(0);
        // A long audit: alternating questions and answers, one minute apart.
        const qint64 start = QDateTime(QDate(2026, 12, 16), QTime(6, 0), Qt::UTC).toSecsSinceEpoch();
        for (int i = 0; i < generate; ++i) {
            // Even indexes ask and odd ones answer, and i / 2 + 1 gives both the same package
            // number. So i = 0 is "audit-0001" asking about package 1, and i = 1 is "audit-0002"
            // answering for package 1, "8 days ago" (1 * 7 % 90 + 1), one minute later.
            const bool owner = i % 2 == 0;
            const QString id = QStringLiteral("audit-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            const QString text = owner ? QStringLiteral("Check package %1 for known advisories.").arg(i / 2 + 1)
                                       : QStringLiteral("Package %1: no advisories; the pinned version is current.\n\n"
                                                        "- licence unchanged\n- last release %2 days ago")
                                             .arg(i / 2 + 1)
                                             .arg((i * 7) % 90 + 1);
            c.events.append(event(id, conversationDemoTime(start + qint64(i) * 60),
                                  owner ? QStringLiteral("user.message") : QStringLiteral("assistant.output"),
                                  owner ? QStringLiteral("protocol") : QStringLiteral("native"), text));
        }
        // Only a working fixture sets the activity. Others leave it empty, which the activity
        // route reports as idle.
        if (fixture.value(QStringLiteral("working")).toBool()) {
            c.activity = QStringLiteral("working");
            c.phrase = fixture.value(QStringLiteral("phrase")).toString(QStringLiteral("Checking the spare disk"));
        }
        // A missing field gives an empty object, which conversationDemoAddSessionState() leaves
        // out of answers.
        c.liveOutput = fixture.value(QStringLiteral("liveOutput")).toObject();
        c.ownerWarning = fixture.value(QStringLiteral("ownerWarning")).toObject();
    }
}

// Adds or replaces the file at an absolute path; nullopt removes it, while an empty byte array is
// kept as an empty file.
void ConversationDemoState::setFile(const QString& path, const std::optional<QByteArray>& bytes)
{
    if (bytes) d->files.insert(path, *bytes);
    else d->files.remove(path);
}

// Registers the routes. The handlers read the state on each request, so conversations and files
// added later are served as well.
void ConversationDemoState::install()
{
    Private* p = d.get();
    ConversationDemoState* self = this;

    const auto pageAnswer = [p, self](const SimRequest& request) -> SimResponse {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        const QString cli = request.queryValue(QStringLiteral("cli"));
        const QString id = request.queryValue(QStringLiteral("id"));
        if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
            return SimResponse::error(400, QStringLiteral("Expected machine, cli and id"));
        // Comes after the parameter check, so a malformed request gets its 400 and does not use up
        // a scripted failure. The scripted delay applies to failures too.
        if (p->failCount > 0) {
            --p->failCount;
            SimResponse failed = SimResponse::error(p->failStatus, QStringLiteral("scripted history failure"));
            if (self->m_stallMs > 0) failed.withDelay(self->m_stallMs);
            return failed;
        }
        bool limitOk = false;
        int limit = request.queryValue(QStringLiteral("limit")).toInt(&limitOk);
        // A limit that is missing, not a number, zero, negative or above 500 becomes 500; no error
        // is sent.
        if (!limitOk || limit <= 0 || limit > conversationDemoPageLimit) limit = conversationDemoPageLimit;
        // value() returns a copy and creates nothing, so an unknown conversation is answered as an
        // empty page with "ok": true.
        const Conversation c = p->conversations.value(key(machine, cli, id));
        const qsizetype total = c.events.size();
        const auto indexOf = [&c](const QString& eventID) -> qsizetype {
            for (qsizetype i = 0; i < c.events.size(); ++i) {
                if (c.events.at(i).value(QStringLiteral("eventId")).toString() == eventID) return i;
            }
            return -1;
        };
        // Echoes the machine name as the client sent it, so a request for "mac" gets "mac" back
        // although the lookup used "workstation".
        QJsonObject page{{QStringLiteral("ok"), true},
                         {QStringLiteral("machine"), machine},
                         {QStringLiteral("cli"), cli},
                         {QStringLiteral("id"), id}};
        conversationDemoAddSessionState(page, c);
        QJsonArray events;
        // Reads backwards from the newest event, but the events inside a page stay oldest first.
        // With 1200 events and a limit of 500, the pages cover indexes 700 to 1199, then 200 to
        // 699, then 0 to 199.
        if (request.queryValue(QStringLiteral("order")) == QLatin1String("desc")) {
            const QString before = request.queryValue(QStringLiteral("before"));
            qsizetype end = total;
            if (!before.isEmpty()) {
                // The named event is the exclusive end: the client has it already, so the page
                // stops just before it.
                end = indexOf(before);
                if (end < 0) {
                    page.insert(QStringLiteral("events"), QJsonArray());
                    page.insert(QStringLiteral("hasMore"), false);
                    // An id that is not in the list gives no position to page from, so the client
                    // is told to drop it. "ok" stays true, as this is not a failed read.
                    page.insert(QStringLiteral("resetBefore"), true);
                    return SimResponse::json(page);
                }
            }
            const qsizetype start = std::max<qsizetype>(0, end - limit);
            for (qsizetype i = start; i < end; ++i) events.append(pagesDemoFill(c.events.at(i), request));
            page.insert(QStringLiteral("events"), events);
            page.insert(QStringLiteral("hasMore"), start > 0);
            // Names the oldest event of this page, which is the "before" of the next request. It
            // is left out once the start is reached.
            if (start > 0) page.insert(QStringLiteral("nextBefore"), c.events.at(start).value(QStringLiteral("eventId")));
            // Only the first page, asked for without "before", names the newest event.
            if (before.isEmpty() && total > 0)
                page.insert(QStringLiteral("latestEventId"), c.events.last().value(QStringLiteral("eventId")));
        } else {
            const QString cursor = request.queryValue(QStringLiteral("cursor"));
            qsizetype begin = 0;
            if (!cursor.isEmpty()) {
                const qsizetype at = indexOf(cursor);
                if (at < 0) {
                    page.insert(QStringLiteral("events"), QJsonArray());
                    page.insert(QStringLiteral("hasMore"), false);
                    page.insert(QStringLiteral("resetCursor"), true);
                    return SimResponse::json(page);
                }
                // The cursor names the last event the client has, so reading goes on one after it.
                // An empty cursor starts at the first event.
                begin = at + 1;
            }
            const qsizetype end = std::min<qsizetype>(total, begin + limit);
            for (qsizetype i = begin; i < end; ++i) events.append(pagesDemoFill(c.events.at(i), request));
            page.insert(QStringLiteral("events"), events);
            page.insert(QStringLiteral("hasMore"), end < total);
            // Moves the cursor to the last event sent. With 1200 events and a cursor at index 499,
            // indexes 500 to 999 are sent, the new cursor is the id at 999 and "hasMore" is true.
            // A reader that is up to date gets its own cursor back and can use it again.
            if (end > begin) page.insert(QStringLiteral("nextCursor"), c.events.at(end - 1).value(QStringLiteral("eventId")));
            else if (!cursor.isEmpty()) page.insert(QStringLiteral("nextCursor"), cursor);
        }
        SimResponse answer = SimResponse::json(page);
        if (self->m_stallMs > 0) answer.withDelay(self->m_stallMs);
        return answer;
    };
    d->server.route("GET", QStringLiteral("/api/home/chat/events"), d->signedIn(pageAnswer));

    // A file on a session's machine, for the transcript's file preview.
    d->server.route("GET", QStringLiteral("/api/home/session-file"), d->signedIn([p](const SimRequest& request) {
        // The machine must be given but does not take part in the lookup: files are kept by path
        // alone, so a path gives the same bytes for each machine.
        const QString path = request.queryValue(QStringLiteral("path"));
        if (request.queryValue(QStringLiteral("machine")).isEmpty() || !path.startsWith(QLatin1Char('/')))
            return SimResponse::error(400, QStringLiteral("machine and an absolute path are required"));
        const auto file = p->files.constFind(path);
        if (file == p->files.constEnd()) return SimResponse::error(404, QStringLiteral("no such file"));
        return SimResponse::text(*file, 200, sessionFileType(path));
    }));

    // Reports what setActivity() or a fixture stored last. An unknown conversation answers as idle
    // and "Ready".
    d->server.route("GET", QStringLiteral("/api/home/chat/activity"), d->signedIn([p](const SimRequest& request) {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        const QString cli = request.queryValue(QStringLiteral("cli"));
        const QString id = request.queryValue(QStringLiteral("id"));
        const Conversation c = p->conversations.value(key(machine, cli, id));
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        QString label = QStringLiteral("Ready");
        if (c.activity == QLatin1String("working")) label = QStringLiteral("Working");
        else if (c.activity == QLatin1String("waiting")) label = QStringLiteral("Waiting for input");
        else if (c.activity == QLatin1String("waiting_on_helpers")) label = QStringLiteral("Waiting on 2 helpers");
        QJsonObject activity{{QStringLiteral("state"), c.activity.isEmpty() ? QStringLiteral("idle") : c.activity},
                             {QStringLiteral("label"), label},
                             {QStringLiteral("source"), QStringLiteral("demo")},
                             {QStringLiteral("observedAt"), now},
                             {QStringLiteral("expiresAt"), QDateTime::currentDateTimeUtc().addSecs(30).toString(Qt::ISODate)}};
        if (!c.phrase.isEmpty()) activity.insert(QStringLiteral("phrase"), c.phrase);
        if (c.activity == QLatin1String("waiting_on_helpers")) activity.insert(QStringLiteral("helperCount"), 2);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("machine"), machine},
                                             {QStringLiteral("cli"), cli},
                                             {QStringLiteral("id"), id},
                                             {QStringLiteral("activity"), activity}});
    }));

    d->server.sseRoute(QStringLiteral("/api/home/chat/stream"), [p](SseStream* stream, const SimRequest& request) {
        // A stream handler returns no response, so signedIn cannot wrap it directly. It wraps a
        // small handler that answers 200 instead, and another status means the sign-in turned the
        // request away.
        const SimResponse gate = p->signedIn([](const SimRequest&) { return SimResponse::json(QJsonObject{}); })(request);
        if (gate.status != 200) {
            stream->close();
            return;
        }
        const QString k = key(request.queryValue(QStringLiteral("machine")), request.queryValue(QStringLiteral("cli")),
                              request.queryValue(QStringLiteral("id")));
        const Conversation c = p->conversations.value(k);
        const QString cursor = request.queryValue(QStringLiteral("cursor"));
        qsizetype begin = 0;
        // Sets -1 first so that an unknown cursor can be told from one at the very start; a match
        // moves it to the event after the cursor.
        if (!cursor.isEmpty()) {
            begin = -1;
            for (qsizetype i = 0; i < c.events.size(); ++i) {
                if (c.events.at(i).value(QStringLiteral("eventId")).toString() == cursor) begin = i + 1;
            }
            if (begin < 0) {
                // Tells the reader to start over. The return skips the registration at the end, so
                // append() sends nothing to this stream.
                stream->send(QStringLiteral("cursor"),
                             conversationDemoBytes(QJsonObject{{QStringLiteral("hasMore"), false},
                                                               {QStringLiteral("resetCursor"), true}}));
                return;
            }
        }
        // More than a page behind: the reader catches up with history reads first.
        const qsizetype missing = c.events.size() - begin;
        if (missing > conversationDemoPageLimit) {
            // The cursor goes back unmoved with "hasMore" true, and no event is sent. With 1200
            // events and a cursor at index 99, 1100 are missing and this branch runs; with exactly
            // 500 missing they are sent below.
            QJsonObject frame{{QStringLiteral("nextCursor"), cursor}, {QStringLiteral("hasMore"), true}};
            conversationDemoAddSessionState(frame, c);
            stream->send(QStringLiteral("cursor"), conversationDemoBytes(frame));
        } else {
            for (qsizetype i = begin; i < c.events.size(); ++i)
                stream->send(QStringLiteral("session-event"), conversationDemoBytes(pagesDemoFill(c.events.at(i), request)));
            // Closes the backlog. A reader can take "nextCursor" as its position, since everything
            // up to that event has been sent.
            QJsonObject frame{{QStringLiteral("hasMore"), false}};
            if (!c.events.isEmpty()) frame.insert(QStringLiteral("nextCursor"), c.events.last().value(QStringLiteral("eventId")));
            conversationDemoAddSessionState(frame, c);
            stream->send(QStringLiteral("cursor"), conversationDemoBytes(frame));
        }
        // From here on append(), resetStreams() and cutStreams() reach this stream, including one
        // that still has to catch up by history reads.
        p->streams[k].append(QPointer<SseStream>(stream));
    });

    d->server.route("POST", QStringLiteral("/api/homesim/conversation/script"), [self](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        // Reads a whole number within a range. A missing, non-numeric or out-of-range value gives
        // the fallback and is not clamped: "status" 700 becomes 503. Fractions are cut off.
        const auto number = [&body](const char* name, int fallback, int low, int high) {
            const QJsonValue v = body.value(QLatin1String(name));
            if (!v.isDouble()) return fallback;
            const double value = v.toDouble();
            if (!(value >= low && value <= high)) return fallback;
            return int(value);
        };
        // Failures and delay are set by each post, even if the body leaves them out, so posting {}
        // clears both. {"failReads": 2, "status": 500} fails the next two reads and also ends an
        // earlier delay.
        self->failReads(number("failReads", 0, 0, 1000), number("status", 503, 400, 599));
        self->setReadStallMs(number("stallMs", 0, 0, 120'000));
        // Cuts before it stops the ticker: the final frame that stopTicker() sends then finds no
        // open stream.
        if (body.value(QStringLiteral("cutStreams")).toBool()) self->cutStreams();
        if (body.value(QStringLiteral("stopTicker")).toBool()) self->stopTicker();
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
}

// Stores events and pushes them to the open streams of the conversation. An empty list is useful
// too: it sends just the cursor frame, which carries the current live output and warning.
void ConversationDemoState::append(const QString& machine, const QString& cli, const QString& id,
                                   const QList<QJsonObject>& events)
{
    Conversation& c = conversation(machine, cli, id);
    for (const QJsonObject& e : events) {
        const QString eventID = e.value(QStringLiteral("eventId")).toString();
        bool replaced = false;
        // An event with a known id replaces the old one in place, so its position, and with it
        // each cursor and page order, stays as it was.
        for (QJsonObject& existing : c.events) {
            if (existing.value(QStringLiteral("eventId")).toString() == eventID) {
                existing = e;
                replaced = true;
                break;
            }
        }
        if (!replaced) c.events.append(e);
    }
    QList<QPointer<SseStream>>& open = d->streams[key(machine, cli, id)];
    // Drops streams that were deleted or closed, so the loop below can use each one without
    // testing it, and the list does not grow with every reconnect.
    open.removeIf([](const QPointer<SseStream>& s) { return !s || !s->isOpen(); });
    QJsonObject frame{{QStringLiteral("hasMore"), false}};
    // Names the last event of the conversation, not the last one sent here. The two differ when an
    // older event was only replaced.
    if (!c.events.isEmpty()) frame.insert(QStringLiteral("nextCursor"), c.events.last().value(QStringLiteral("eventId")));
    conversationDemoAddSessionState(frame, c);
    for (const QPointer<SseStream>& stream : std::as_const(open)) {
        for (const QJsonObject& e : events) stream->send(QStringLiteral("session-event"), conversationDemoBytes(e));
        // Sent after the events, so a reader moves its cursor only once it has them.
        stream->send(QStringLiteral("cursor"), conversationDemoBytes(frame));
    }
}

// Changes the stored state only. Streams are not told; the activity route reports it on the next
// request.
void ConversationDemoState::setActivity(const QString& machine, const QString& cli, const QString& id,
                                        const QString& state, const QString& phrase)
{
    Conversation& c = conversation(machine, cli, id);
    c.activity = state;
    c.phrase = phrase;
}

// Makes the readers of one conversation drop their cursor. The stored events do not change, and
// the streams stay open and registered.
void ConversationDemoState::resetStreams(const QString& machine, const QString& cli, const QString& id)
{
    for (const QPointer<SseStream>& stream : d->streams.value(key(machine, cli, id))) {
        if (stream && stream->isOpen())
            stream->send(QStringLiteral("cursor"), conversationDemoBytes(QJsonObject{{QStringLiteral("hasMore"), false},
                                                                                     {QStringLiteral("resetCursor"), true}}));
    }
}

// Breaks the open streams of every conversation with abort(), without a closing frame, as a lost
// connection would. Later events reach only streams opened afterwards.
void ConversationDemoState::cutStreams()
{
    for (auto it = d->streams.begin(); it != d->streams.end(); ++it) {
        for (const QPointer<SseStream>& stream : std::as_const(it.value())) {
            if (stream && stream->isOpen()) stream->abort();
        }
        it.value().clear();
    }
}

// Makes the next `count` history reads fail with `status`. A new call replaces what was left of
// the last one, and zero or a negative count ends the failures.
void ConversationDemoState::failReads(int count, int status)
{
    d->failCount = std::max(0, count);
    d->failStatus = status;
}

namespace {
// The session the ticker works on: the backup job on the server.
QString conversationDemoTickedMachine() { return QStringLiteral("server"); }
// Together with the machine and the id this names one conversation; tick() and stopTicker() both
// use the three, so that stopping cleans up the session that was ticked.
QString conversationDemoTickedCLI() { return QStringLiteral("claude"); }
QString conversationDemoTickedID() { return QStringLiteral("5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"); }
} // namespace

// Plays one step of the round. State and live output are set before append(), because the cursor
// frame it sends carries the live output.
void ConversationDemoState::tick()
{
    const QString machine = conversationDemoTickedMachine();
    const QString cli = conversationDemoTickedCLI();
    const QString id = conversationDemoTickedID();
    // Must be as long as `commands`, since one step index is used for both.
    static const QStringList words{QStringLiteral("Mounting the spare disk."), QStringLiteral("Copying yesterday's snapshot."),
                                   QStringLiteral("Pointing the job at /mnt/spare."), QStringLiteral("Running the job once by hand."),
                                   QStringLiteral("Done: the backup finished in 4 min 12 s.")};
    static const QStringList commands{QStringLiteral("bash: mount /dev/sdb1 /mnt/spare"),
                                      QStringLiteral("bash: rsync -a /srv/snapshots/ /mnt/spare/"),
                                      QStringLiteral("edit: /etc/backup/job.conf"),
                                      QStringLiteral("bash: /usr/local/bin/backup --once"),
                                      QStringLiteral("read: /var/log/backup.log")};
    // One round: a tool step per word while working (the run folds into a live chip and the
    // live screen grows), the reply, then waiting for the owner, waiting on helpers and idle.
    const int round = int(words.size()) + 3;
    // Five words and three closing steps make a round of 8, so ticks 0 to 7 give steps 0 to 7 and
    // tick 8 starts again at 0.
    const int step = d->tickStep++ % round;
    // Read after the increment, so it already goes up on the last step of a round. That step adds
    // no event, so the working steps of one round share a number: "bk-tool-0-0" to "bk-tool-0-4",
    // then "bk-tool-1-0".
    const int serial = d->tickStep / round;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // Stays valid through the calls below, because they look up this same conversation and so add
    // no new entry to the hash.
    Conversation& c = conversation(machine, cli, id);
    if (step < words.size()) {
        setActivity(machine, cli, id, QStringLiteral("working"), words.at(step));
        QStringList screen;
        // Rebuilds the screen from the first step each time, so it grows by two lines per tick.
        // section() drops the tool name: "bash: mount /dev/sdb1 /mnt/spare" becomes "$ mount
        // /dev/sdb1 /mnt/spare".
        for (int i = 0; i <= step; ++i) {
            screen << QStringLiteral("$ ") + commands.at(i).section(QStringLiteral(": "), 1);
            screen << QStringLiteral("  ") + words.at(i);
        }
        c.liveOutput = QJsonObject{{QStringLiteral("available"), true},
                                   {QStringLiteral("source"), QStringLiteral("tmux")},
                                   {QStringLiteral("text"), screen.join(QLatin1Char('\n'))},
                                   {QStringLiteral("truncated"), false}};
        QList<QJsonObject> added{event(QStringLiteral("bk-tool-%1-%2").arg(serial).arg(step), now,
                                       QStringLiteral("tool.activity"), QStringLiteral("native"), commands.at(step))};
        // The last working step adds the reply as well, after its tool event, with all five
        // sentences joined.
        if (step == words.size() - 1)
            added.append(event(QStringLiteral("bk-live-%1").arg(serial), now, QStringLiteral("assistant.output"),
                               QStringLiteral("native"), words.join(QLatin1Char(' '))));
        append(machine, cli, id, added);
        return;
    }
    // 0, 1 and 2 are the three closing steps. The screen stays up while waiting and is emptied
    // only at idle.
    const int after = step - int(words.size());
    setActivity(machine, cli, id,
                after == 0 ? QStringLiteral("waiting") : (after == 1 ? QStringLiteral("waiting_on_helpers") : QStringLiteral("idle")));
    if (after == 2) c.liveOutput = QJsonObject();
    // No new events, but the frame tells the readers whether there is still live output.
    append(machine, cli, id, {});
}

// Does nothing while a ticker runs, so a second call does not change the interval. The first tick
// comes after one full interval, not at once.
void ConversationDemoState::startTicker(int intervalMs)
{
    if (d->ticker) return;
    auto* timer = new QTimer(&d->server);
    timer->setInterval(intervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [this] { tick(); });
    timer->start();
    d->ticker = timer;
}

void ConversationDemoState::stopTicker()
{
    if (!d->ticker) return;
    d->ticker->stop();
    // deleteLater() keeps the timer valid until control is back in the event loop, in case its
    // timeout is still being handled.
    d->ticker->deleteLater();
    d->ticker = nullptr;
    // Without a tick the conversation still holds what its fixture gave it, and that is left
    // alone. Otherwise the step may have stopped midway, so the session is set to idle and its
    // screen emptied.
    if (d->tickStep == 0) return;
    const QString machine = conversationDemoTickedMachine();
    const QString cli = conversationDemoTickedCLI();
    const QString id = conversationDemoTickedID();
    setActivity(machine, cli, id, QStringLiteral("idle"));
    conversation(machine, cli, id).liveOutput = QJsonObject();
    // Sends a frame without live output, so that open readers take the last screen down.
    append(machine, cli, id, {});
}

// Builds the state, adds the extra events and files, then registers the routes and starts the
// ticker.
void installConversationDemo(HomeServer& server, const ConversationDemoState::SignedIn& signedIn)
{
    // The state lives as long as the server.
    auto* holder = new QObject(&server);
    // The routes and the timer keep only plain pointers to this, so the shared_ptr captured at the
    // end is what keeps it alive for them.
    auto state = std::make_shared<ConversationDemoState>(server, signedIn);
    // Has to come before the events added below; loading a fixture of the same conversation
    // afterwards would clear them.
    state->loadFixtures();
    // A link to the demo's second computer, then the pages demo's links (a web
    // page of this server and a page).
    state->conversation(QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("s-onboarding"))
        .events.append(ConversationDemoState::event(QStringLiteral("on-computer"), QStringLiteral("2026-12-17T09:21:15Z"),
                                                    QStringLiteral("assistant.output"), QStringLiteral("native"),
                                                    QStringLiteral("The sign-up check runs in a browser on "
                                                                   "[Computer 2](tolvane://open?openComputer=2): open it to watch.")));
    // (The owner's question ends that turn, so the link stays a message of its own.)
    state->conversation(QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("s-onboarding"))
        .events.append(ConversationDemoState::event(QStringLiteral("on-links-ask"), QStringLiteral("2026-12-17T09:21:20Z"),
                                                    QStringLiteral("user.message"), QStringLiteral("protocol"),
                                                    QStringLiteral("Any links for today?")));
    state->conversation(QStringLiteral("workstation"), QStringLiteral("claude"), QStringLiteral("s-onboarding"))
        .events.append(ConversationDemoState::event(QStringLiteral("on-pages"), QStringLiteral("2026-12-17T09:21:30Z"),
                                                    QStringLiteral("assistant.output"), QStringLiteral("native"),
                                                    pagesDemoMessage()));
    // The files the side panel lists open through this route.
    for (const auto& [path, bytes] : sidePanelDemoFiles()) state->setFile(path, bytes);
    state->install();
    // A step every 4 seconds, so one round of 8 steps takes 32 seconds.
    state->startTicker(4000);
    installConversationSendDemo(server, state, signedIn);
    // The lambda owns a reference to the state. The holder is a child of the server, so the
    // server's destruction deletes it, and `destroyed` then gives that reference up. The lambda is
    // mutable because reset() changes its captured copy.
    QObject::connect(holder, &QObject::destroyed, [state]() mutable { state.reset(); });
}

} // namespace tolvane::homesim
