/*
 * Feeds generated input to the app's decoders, stream readers, frame codec, error classifiers and
 * route builders, and throws a `Finding` when one of them breaks a property checked here. Each
 * family pairs a function that makes an input with one that runs it and returns whether the input
 * was accepted. `prepare` has to come first: it sizes the per-decoder state and sorts the seeds by
 * which decoder or reader accepts them. The two JSON families pass their current target from make
 * to run through a global index, so an input must be run before the next one of its family is
 * made. The counts gathered on the way end up in `printDecoderReport`.
 */
#include "fuzz/Families.h"

#include "fuzz/Decoders.h"
#include "fuzz/ReaderComparison.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/cli/CLISignInRefusal.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/PercentEscaping.h"
#include "TolvaneKit/networking/ServerFailure.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/streams/SSEEventAssembler.h"
#include "TolvaneKit/networking/streams/SSELineSplitter.h"
#include "TolvaneKit/networking/streams/SessionConversationSSEDecoder.h"
#include "TolvaneKit/networking/streams/TtydProtocol.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <cstdio>
#include <functional>
#include <limits>

namespace tolvane::fuzz {

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// ---- every fromJson type ----------------------------------------------------

/// For every decoder, the seed values it accepts (documents and the objects
/// and lists inside them), found by `prepare`.
struct DecoderSeeds {
    // Compact JSON, at most 16 entries; empty when the decoder refused everything `prepare`
    // offered it.
    QList<QByteArray> accepted;
    // Inputs made for this decoder that also parsed as JSON. Trials in `prepare`, and inputs aimed
    // at another decoder, are not counted.
    qint64 fed = 0;
    qint64 acceptedInputs = 0;
};
QList<DecoderSeeds>& decoderSeeds()
{
    // Empty until `prepare` gives it one entry per decoder; indexes match those of `decoders()`.
    static QList<DecoderSeeds> all;
    return all;
}
/// The decoder the input being made is meant for.
qsizetype g_targetDecoder = 0;

// Turns a decoder's outcome into accepted or refused. A `JsonError` is the ordinary refusal;
// another standard exception is a bug in the decoder and is reported under its name.
bool decodes(const Decoder& decoder, const QJsonValue& value)
{
    try {
        decoder.decode(value);
        return true;
    } catch (const JsonError&) {
        return false;
    } catch (const std::exception& e) {
        throw Finding(std::string(decoder.name) + " threw something other than JsonError: " + e.what());
    }
}

QByteArray makeJson(const QList<QByteArray>& seeds, Random& random)
{
    // Round robin over the decoders, each from a document it accepts.
    static qsizetype next = 0;
    // With 3 decoders the targets run 0, 1, 2, 0, so rare types get as many inputs as common ones.
    g_targetDecoder = next++ % decoders().size();
    const QList<QByteArray>& own = decoderSeeds().at(g_targetDecoder).accepted;
    // A decoder without a seed of its own borrows one from the full set, in the hope that mutation
    // reaches something it accepts.
    const QByteArray& seed = own.isEmpty() ? random.pick(seeds) : random.pick(own);
    return random.chance(8) ? seed : mutateJson(seed, random);
}

// Parses once, counts the result for the target decoder, then offers the value to the whole list
// of decoders. The return value speaks for the target and the whole document alone.
bool runJson(const QByteArray& input, Random& random)
{
    QJsonValue value;
    try {
        value = json::parse(input);
    } catch (const JsonError&) {
        return false; // refused with its error: fine
    }
    // Reached after a successful parse, so malformed text does not weigh on the target's counts.
    DecoderSeeds& target = decoderSeeds()[g_targetDecoder];
    ++target.fed;
    const bool accepted = decodes(decoders().at(g_targetDecoder), value);
    if (accepted) ++target.acceptedInputs;
    // The whole document, and now and then one member of it, to every decoder.
    QList<QJsonValue> values{value};
    // The emptiness checks keep `below` from being asked for an index into nothing.
    if (value.isObject() && !value.toObject().isEmpty()) {
        const QJsonObject object = value.toObject();
        values.append(object.value(object.keys().at(random.below(object.size()))));
    } else if (value.isArray() && !value.toArray().isEmpty()) {
        const QJsonArray array = value.toArray();
        values.append(array.at(random.below(array.size())));
    }
    // The answers are dropped: this pass is there for the `Finding` that `decodes` throws when a
    // decoder fails with the wrong exception. The target sees the whole document a second time
    // here, uncounted.
    for (const QJsonValue& v : values)
        for (const Decoder& decoder : decoders()) (void)decodes(decoder, v);
    return accepted;
}

/// Every object and list inside `value`, itself included.
void collectValues(const QJsonValue& value, QList<QJsonValue>& out, int depth = 0)
{
    // Scalars are left out, so a document that is a bare number adds nothing. The depth limit
    // bounds the recursion: the outermost value is depth 0, and nesting below depth 64 is ignored.
    if (depth > 64 || !(value.isObject() || value.isArray())) return;
    // Appended before its children, so the first entry is the outermost value. `prepare` relies on
    // this to tell a document from its parts.
    out.append(value);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) collectValues(it.value(), out, depth + 1);
    } else {
        for (const QJsonValue& element : value.toArray()) collectValues(element, out, depth + 1);
    }
}

QByteArray compact(const QJsonValue& value)
{
    // `QJsonDocument` holds an object or an array, so these two can be written directly.
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: written inside a list, then taken out of it.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets: `["codex"]` is 9 bytes, and the 7 from index 1 are `"codex"` with
    // its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

// ---- both readers of every hot answer ---------------------------------------

struct HotAnswer {
    const char* name;
    // True when the input counts as accepted by both readers. It may throw a `Finding`, which
    // `prepare` swallows and `runReaders` lets through.
    bool (*compare)(const char* name, const QByteArray& input);
    QList<QByteArray> seeds; // documents both readers accept
    // Raised by `runReaders` for the targeted answer, whether or not the input turns out to be
    // valid JSON.
    qint64 fed = 0;
    qint64 accepted = 0;
};

/// Every answer with a byte reader (the generated list), in name order.
QList<HotAnswer>& hotAnswers()
{
    // Built once, so the order stays fixed and an index in `g_targetAnswer` keeps meaning the same
    // answer. The seed lists start empty and are filled by `prepare`.
    static QList<HotAnswer> all = [] {
        QList<HotAnswer> answers;
        for (const ByteReader& reader : byteReaders()) answers.append({reader.name, reader.compare, {}});
        return answers;
    }();
    return all;
}

/// The documents both readers of the conversation event accept: the event
/// stream's data.
const QList<QByteArray>& eventSeeds()
{
    // Static because the function returns a reference: the empty list must outlive the call when
    // no answer has this name.
    static const QList<QByteArray> none;
    for (const HotAnswer& answer : hotAnswers())
        if (qstrcmp(answer.name, "SessionConversationEvent") == 0) return answer.seeds;
    return none;
}
// Set by `makeReaders` and read by `runReaders`; making a second input in between would count the
// first for the wrong answer.
qsizetype g_targetAnswer = 0;

QByteArray makeReaders(const QList<QByteArray>& seeds, Random& random)
{
    static qsizetype next = 0;
    g_targetAnswer = next++ % hotAnswers().size();
    const QList<QByteArray>& own = hotAnswers().at(g_targetAnswer).seeds;
    // The emptiness test comes first, so `pick` is not called on an empty `own`. Foreign seeds are
    // mixed in even when there are own ones, which gives the readers documents of another type to
    // refuse.
    const QByteArray& seed = own.isEmpty() || random.chance(10) ? random.pick(seeds) : random.pick(own);
    // Of the eight outcomes, one keeps the seed, one damages its bytes and six change it as JSON.
    // Byte damage mostly ends in a syntax error, while JSON changes get further into the readers.
    switch (random.below(8)) {
    case 0: return seed;
    case 1: return mutateBytes(seed, random);
    default: return mutateJson(seed, random);
    }
}

bool runReaders(const QByteArray& input, Random& /*random*/)
{
    HotAnswer& answer = hotAnswers()[g_targetAnswer];
    ++answer.fed;
    const bool accepted = answer.compare(answer.name, input);
    if (accepted) ++answer.accepted;
    return accepted;
}

// ---- the event stream, as the app reads it ----------------------------------

QByteArray makeStream(const QList<QByteArray>& seeds, Random& random)
{
    // The empty name and the one with a trailing blank test how an event's name is read, not just
    // which names are known.
    static const QList<QByteArray> kinds{"session-event", "cursor", "ping", "", "session-event "};
    static const QList<QByteArray> ends{"\n", "\r\n", "\r"};
    // Chosen once per stream, so the line ends agree with each other apart from the blank line
    // that closes an event.
    const QByteArray end = random.chance(3) ? random.pick(ends) : QByteArray("\n");
    const QList<QByteArray>& events = eventSeeds();
    QByteArray stream;
    const int count = 1 + int(random.below(6));
    for (int i = 0; i < count; ++i) {
        const QByteArray kind = random.pick(kinds);
        // An empty kind gives either no event line at all or one with an empty value, two forms a
        // reader has to handle.
        if (!kind.isEmpty() || random.chance(2)) stream += "event: " + kind + end;
        const QByteArray& seed = events.isEmpty() || random.chance(4) ? random.pick(seeds) : random.pick(events);
        QByteArray data = random.chance(3) ? mutateJson(seed, random) : seed;
        if (kind == "cursor" && random.chance(2)) data = R"({"nextCursor":"c1","hasMore":true})";
        // A line feed in the data would end the field, so the data is split over several `data`
        // lines. The blank after the colon is optional in the format, and both forms are produced.
        for (const QByteArray& line : data.split('\n')) stream += (random.chance(2) ? "data: " : "data:") + line + end;
        if (random.chance(8)) stream += ": comment" + end;
        // The blank line ends the event. Writing it as CRLF at times mixes line ends within one
        // stream.
        stream += random.chance(6) ? QByteArray("\r\n") : end;
    }
    return random.chance(4) ? mutateBytes(stream, random) : stream;
}

/// The events of `input` read in the given chunks, through the byte road (as
/// the app reads a stream) or the text road; "!" items name an error.
QList<QByteArray> streamEvents(const QByteArray& input, const QList<qsizetype>& chunks, SSELineSplitter::LineEnds ends,
                               bool small, SSEEventAssembler::DataText dataText, bool bytes)
{
    // The small bounds, 64 bytes for a line and 128 for an event, let inputs of ordinary size
    // reach both error paths.
    SSELineSplitter splitter(small ? 64 : SSELineSplitter::kMaxLineBytes, ends);
    SSEEventAssembler assembler(small ? 128 : SSEEventAssembler::kMaxEventDataBytes, dataText);
    QList<QByteArray> out;
    const auto take = [&](std::optional<SSEEvent> event) {
        // One item is the name, a NUL and the data, so name `ping` with data `{}` is 7 bytes.
        // `runStream` splits it again at the first NUL.
        if (event) out.append(event->name.toUtf8() + '\0' + event->data);
        return true;
    };
    const auto onBytes = [&](QByteArrayView line) { return take(assembler.consumeBytes(line)); };
    const auto onText = [&](const QString& line) { return take(assembler.consume(line)); };
    try {
        qsizetype at = 0;
        for (const qsizetype n : chunks) {
            // `sliced` needs the range to lie inside the input, so the chunk sizes must not add up
            // to more than its size.
            const QByteArrayView chunk = QByteArrayView(input).sliced(at, n);
            if (bytes) splitter.feedBytes(chunk, onBytes);
            else splitter.feed(chunk, onText);
            at += n;
        }
        // The splitter has to hand over its last unended line before the assembler is asked for
        // its unfinished event, or that line would be missing from it. Both steps can meet a
        // bound, so they stay inside the `try`.
        if (bytes) splitter.finishBytes(onBytes);
        else splitter.finish(onText);
        take(assembler.takeUnfinished());
    } catch (const SSELineTooLongError&) {
        // The events read before the error stay in `out`. Comparing the two roads therefore also
        // checks that they fail with the same error and after the same events.
        out.append("!line too long");
    } catch (const SSEEventTooLargeError&) {
        // Going over the bound must leave no half-built event behind that could leak into the next
        // one.
        if (!assembler.isIdle()) throw Finding("the assembler was not idle after an event over its bound");
        out.append("!event too large");
    }
    // Checked after success and error alike: what the assembler still holds may not exceed the
    // buffer it is allowed to keep plus the read padding.
    if (assembler.retainedBytes() > SSEEventAssembler::kKeptBufferBytes + SSEEventAssembler::kReadPadding)
        throw Finding("a large event's buffer was kept");
    return out;
}

bool runStream(const QByteArray& input, Random& random)
{
    // Random chunking (the same for both roads), small bounds now and then.
    QList<qsizetype> chunks;
    // Chunks are 1 to 8 or 1 to 4096 bytes, cut to what is left: 20 bytes with draws of 8, 8 and 8
    // give 8, 8 and 4. Tiny chunks split line ends and multi-byte characters. An empty input gives
    // no chunks, and the finishing steps still run.
    for (qsizetype at = 0; at < input.size();) {
        const qsizetype n = std::min<qsizetype>(input.size() - at, 1 + random.below(random.chance(2) ? 8 : 4096));
        chunks.append(n);
        at += n;
    }
    const bool small = random.chance(4);
    const auto ends = random.chance(2) ? SSELineSplitter::LineEnds::lf : SSELineSplitter::LineEnds::any;
    const auto dataText = random.chance(2) ? SSEEventAssembler::DataText::trimBlanks : SSEEventAssembler::DataText::oneSpace;
    // Both calls get identical chunks, bounds and modes, so a difference can come only from the
    // road taken.
    const QList<QByteArray> events = streamEvents(input, chunks, ends, small, dataText, /*bytes=*/true);
    if (events != streamEvents(input, chunks, ends, small, dataText, /*bytes=*/false))
        throw Finding("the byte road and the text road read different events");
    // Every event through the conversation decoder, from its bytes as the app does.
    bool decoded = false;
    for (const QByteArray& item : events) {
        // Error markers carry no event to decode.
        if (item.startsWith('!')) continue;
        const qsizetype nul = item.indexOf('\0');
        SSEEvent event{QString::fromUtf8(item.left(nul)), item.mid(nul + 1)};
        try {
            // `frameOf` stands on the left of `||` so that it runs for each event; the other way
            // round, the first success would skip the rest. A `JsonError` is a plain refusal.
            decoded = SessionConversationSSEDecoder::frameOf(event).has_value() || decoded;
        } catch (const JsonError&) {
        }
    }
    return decoded;
}

// ---- the line splitter against a plain model of it --------------------------

QByteArray makeLines(const QList<QByteArray>& seeds, Random& random)
{
    // The odd pairs separate the modes: with LF ends `\r\r\n` is one end that drops one CR, while
    // with any end it is two, a CR and then a CRLF.
    static const QList<QByteArray> ends{"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
    QByteArray out;
    const int lines = int(random.below(12));
    for (int i = 0; i < lines; ++i) {
        out += random.chance(3) ? random.pick(seeds).left(random.below(200)) : randomBytes(random, random.below(70));
        out += random.pick(ends);
    }
    return random.chance(3) ? mutateBytes(out, random) : out;
}

/// What the splitter must give: lines cut at LF (one CR before it dropped) or
/// at LF, CR and CRLF; a last unended line and an empty line after it; an
/// error when a line is longer than `max` (CR included for LF ends).
QList<QByteArray> modelLines(const QByteArray& input, SSELineSplitter::LineEnds ends, qsizetype max, bool& tooLong)
{
    // A byte-by-byte version of the splitter that knows nothing of chunks, which makes it simple
    // enough to check by eye.
    QList<QByteArray> out;
    QByteArray line;
    tooLong = false;
    const auto end = [&](QByteArray text, qsizetype rawSize) {
        if (rawSize > max) tooLong = true;
        out.append(std::move(text));
    };
    for (qsizetype i = 0; i < input.size() && !tooLong; ++i) {
        const char c = input.at(i);
        if (c == '\n') {
            const qsizetype raw = line.size();
            if (ends == SSELineSplitter::LineEnds::lf && line.endsWith('\r')) line.chop(1);
            // Hands the line over and leaves an empty one to collect the next.
            end(std::exchange(line, QByteArray()), raw);
        } else if (c == '\r' && ends == SSELineSplitter::LineEnds::any) {
            const qsizetype raw = line.size();
            end(std::exchange(line, QByteArray()), raw);
            // Takes the LF of a CRLF with its CR: `a\r\nb` gives `a` and then `b`, where a second
            // end would put an empty line between them.
            if (i + 1 < input.size() && input.at(i + 1) == '\n') ++i;
        } else {
            // With LF ends a CR lands here like any other byte. With `max` 2, `ab\r\n` is refused
            // at the CR, although the line without it would fit; with any end the CR is not stored
            // and the line passes.
            line += c;
            if (line.size() > max) tooLong = true;
        }
    }
    // `a\nb` gives `a`, `b` and an empty line, while `a\n` gives just `a`. The extra empty line
    // closes an event whose last line had no end.
    if (!tooLong && !line.isEmpty()) {
        out.append(line);
        out.append(QByteArray());
    }
    return out;
}

bool runLines(const QByteArray& input, Random& random)
{
    const auto ends = random.chance(2) ? SSELineSplitter::LineEnds::any : SSELineSplitter::LineEnds::lf;
    // Bounds of 1 to 80 bytes lie within the lengths `makeLines` produces, so lines fall on both
    // sides of them.
    const qsizetype max = random.chance(3) ? 1 + random.below(80) : SSELineSplitter::kMaxLineBytes;
    bool modelTooLong = false;
    const QList<QByteArray> expected = modelLines(input, ends, max, modelTooLong);
    SSELineSplitter splitter(max, ends);
    QList<QByteArray> lines;
    bool tooLong = false;
    const auto onLine = [&](QByteArrayView line) {
        // Copied, because a view does not own the bytes it points to.
        lines.append(line.toByteArray());
        return true;
    };
    try {
        for (qsizetype at = 0; at < input.size();) {
            // Chunks of 1 to 3 bytes often part a CR from its LF, the case where the splitter must
            // remember state between feeds.
            const qsizetype n = std::min<qsizetype>(input.size() - at, 1 + random.below(random.chance(2) ? 3 : 64));
            splitter.feedBytes(QByteArrayView(input).sliced(at, n), onLine);
            at += n;
        }
        splitter.finishBytes(onLine);
    } catch (const SSELineTooLongError&) {
        // Lines given out before the error remain in `lines` and must still be the beginning of
        // the model's list.
        tooLong = true;
    }
    if (tooLong != modelTooLong)
        throw Finding(std::string("the splitter ") + (tooLong ? "refused" : "accepted") + " a line the model " +
                      (modelTooLong ? "refused" : "accepted"));
    // Up to an error, the lines are the model's.
    if (tooLong ? lines != expected.mid(0, lines.size()) : lines != expected)
        throw Finding("the splitter cut other lines than the model");
    return !tooLong;
}

// ---- the terminal frame codec -----------------------------------------------

QByteArray makeFrame(const QList<QByteArray>& seeds, Random& random)
{
    QByteArray payload = random.chance(2) ? randomBytes(random, random.below(64)) : random.pick(seeds).left(256);
    // The first byte is the frame's type: either one of `0`, `1` and `2`, or an arbitrary byte, so
    // that known and unknown types both occur.
    payload.prepend(char(random.chance(2) ? '0' + random.below(3) : random.next() & 0xFF));
    return random.chance(3) ? mutateBytes(payload, random) : payload;
}

// The result reflects `decode` alone. The encoders get the same bytes as text typed by a user and
// must cope with them.
bool runFrame(const QByteArray& input, Random& random)
{
    const bool accepted = TtydProtocol::decode(input).has_value();
    const QString typed = QString::fromUtf8(input);
    const QByteArray out = TtydProtocol::encodeInput(typed);
    // Holds for empty text too: the frame then still carries its type byte.
    if (out.isEmpty() || out.at(0) != '0') throw Finding("input frame without its type byte");
    (void)TtydProtocol::encodeInputBytes(input);
    // Zero, negative values, both sides of the 16-bit limit and the extremes of `qint64`, where
    // narrowing or arithmetic on a size would go wrong.
    static const QList<qint64> sizes{0, -1, 1, 80, 65535, 65536, std::numeric_limits<qint64>::max(),
                                     std::numeric_limits<qint64>::min()};
    (void)TtydProtocol::encodeResize(random.pick(sizes), random.pick(sizes));
    (void)TtydProtocol::handshake(typed, random.pick(sizes), random.pick(sizes));
    return accepted;
}

// ---- error bodies -----------------------------------------------------------

QByteArray makeErrorBody(const QList<QByteArray>& seeds, Random& random)
{
    // Covers a plain message, a nested one, one padded with blanks, HTML pages in two spellings,
    // bare text, an empty body and a refusal with extra fields.
    static const QList<QByteArray> bodies{
        R"({"error":"Machine is busy"})", R"({"error":{"message":"nested"}})", R"({"message":"  spaced  "})",
        "<!DOCTYPE html><html><body>Restarting</body></html>", "<TITLE>x", "Bad gateway", "",
        R"({"error":"Sign-in already running","code":"busy","startAgain":true})"};
    const QByteArray base = random.chance(3) ? random.pick(seeds) : random.pick(bodies);
    return random.chance(2) ? mutateJson(base, random) : mutateBytes(base, random);
}

bool runErrorBody(const QByteArray& input, Random& random)
{
    // Includes numbers that are no HTTP status, such as 0, -1 and 99999.
    static const QList<int> statuses{0, 200, 302, 400, 401, 403, 404, 408, 409, 429, 500, 502, 503, 504, 599, -1, 99999};
    const int status = random.pick(statuses);
    const QString body = QString::fromUtf8(input);
    const bool accepted = APIError::serverError(body).has_value();
    const QString kept = APIError::errorBodyText(input);
    // The bound is on UTF-8 bytes, not characters: 200 characters of three bytes each make 600 and
    // would be over it.
    if (kept.toUtf8().size() > 500) throw Finding("an error body kept more than 500 bytes");
    (void)APIError::containsHTMLMarker(body);
    (void)APIError::isRestart(status, body);
    const APIError error = APIError::fromResponse(status, input);
    (void)error.errorDescription();
    // The final path can be absent, the login page or the root.
    static const QList<std::optional<QString>> finalPaths{std::nullopt, QStringLiteral("/login"), QStringLiteral("/")};
    const ServerFailure failure = ServerFailure::classify(status, input, random.pick(finalPaths));
    (void)failure;
    (void)CLISignInRefusal::from(body);
    // Accepted: the body's own message was found.
    return accepted;
}

// ---- route builders ---------------------------------------------------------

struct PathRoute {
    QString prefix;
    QString suffix;
    // Selects the escaping `runRoute` expects: `queryValue` when true, `pathSegment` when false.
    // It must match what the builder uses, or ordinary ids are reported as findings.
    bool queryEscaped;
    std::function<Endpoint(const QString&)> build;
};

const QList<PathRoute>& pathRoutes()
{
    using E = Endpoint;
    // Prefix, escaped id and suffix joined must equal the built path exactly, including a fixed
    // query such as `?format=json`. A row covers a builder that takes a single id.
    static const QList<PathRoute> routes{
        {"/api/home/ask-cards/", "/answer", false, [](const QString& id) { return E::askCardAnswer(id); }},
        {"/api/home/ask-cards/", "/decline", false, [](const QString& id) { return E::askCardDecline(id); }},
        {"/api/home/ask-cards/", "/dismiss", false, [](const QString& id) { return E::askCardDismiss(id); }},
        {"/api/home/connections/", "", false, [](const QString& id) { return E::connection(id); }},
        {"/api/home/connections/", "/enabled", false, [](const QString& id) { return E::connectionEnabled(id); }},
        {"/api/home/connections/", "/test", false, [](const QString& id) { return E::connectionTest(id); }},
        {"/api/home/mcp/servers/", "/tools", false, [](const QString& id) { return E::mcpServerTools(id); }},
        {"/api/home/notify/audit/", "", true, [](const QString& id) { return E::notifyAuditItem(id); }},
        {"/api/home/notify/audit/", "/feedback", true, [](const QString& id) { return E::notifyAuditFeedback(id); }},
        {"/api/home/notify/audit/", "/recheck", true, [](const QString& id) { return E::notifyAuditRecheck(id); }},
        {"/api/home/opencode/sessions/", "/commands", false, [](const QString& id) { return E::openCodeCommands(id); }},
        {"/api/home/opencode/sessions/", "/settings", false, [](const QString& id) { return E::openCodeSettings(id); }},
        {"/api/home/opencode/sessions/", "/title", false, [](const QString& id) { return E::openCodeTitle(id); }},
        {"/api/home/pages/", "", true, [](const QString& id) { return E::page(id); }},
        {"/api/home/pages/", "/open?format=json", true, [](const QString& id) { return E::pageOpen(id); }},
        {"/api/home/tolvane-subscriptions/login/", "", false, [](const QString& id) { return E::subscriptionsLoginState(id); }},
        {"/api/recordings/", "", false, [](const QString& id) { return E::recording(id); }},
        {"/api/sessions/", "", false, [](const QString& id) { return E::sessionKill(id); }},
        {"/api/sessions/", "/title", false, [](const QString& id) { return E::sessionTitle(id); }},
        {"/chat/api/sessions/", "", false, [](const QString& id) { return E::chatSession(id); }},
        {"/chat/api/sessions/", "/title", false, [](const QString& id) { return E::chatSessionTitle(id); }},
        {"/t/home/", "/token", false, [](const QString& id) { return E::terminalToken(MachineID(id)); }},
        {"/api/home/machines/", "/connection", false, [](const QString& id) { return E::machineConnection(id); }},
        {"/api/home/machines/", "/reconnect", false, [](const QString& id) { return E::machineReconnect(id); }},
    };
    return routes;
}

QByteArray makeRouteId(const QList<QByteArray>& seeds, Random& random)
{
    if (random.chance(2)) return hostileText(random).toUtf8();
    QByteArray id = random.chance(2) ? random.pick(seeds).left(40) : QByteArray("session-1");
    return mutateBytes(id, random);
}

bool runRoute(const QByteArray& input, Random& /*random*/)
{
    // Invalid UTF-8 turns into replacement characters here, so the builders receive a valid string
    // whatever the bytes were.
    const QString id = QString::fromUtf8(input);
    const QUrl base(QStringLiteral("https://home.example.org/"));
    // Ids that escaping cannot protect, as dots stay as they are: `..` between `/api/sessions/`
    // and `/title` would resolve to `/api/title`, and an empty id would leave no segment at all.
    const bool refusable = id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..");
    for (const PathRoute& route : pathRoutes()) {
        std::optional<Endpoint> endpoint;
        try {
            endpoint = route.build(id);
        } catch (const APIError& error) {
            // A refusal is right only for these ids and only as `badURL`; either condition failing
            // is a finding.
            if (!refusable || error.kind() != APIError::Case::badURL)
                throw Finding("refused the id \"" + text(id) + "\" on " + text(route.prefix));
            continue;
        }
        if (refusable) throw Finding("built a route for the id \"" + text(id) + "\": " + text(endpoint->path()));
        const QString escaped = route.queryEscaped ? PercentEscaping::queryValue(id) : PercentEscaping::pathSegment(id);
        // For the id `session-1` the title route must be `/api/sessions/session-1/title`.
        const QString expected = route.prefix + escaped + route.suffix;
        if (endpoint->path() != expected) throw Finding("path " + text(endpoint->path()) + " is not " + text(expected));
        const auto url = ServerOrigin::resolve(base, endpoint->path());
        if (!url) throw Finding("path does not resolve: " + text(expected));
        // Without scheme and authority, the path, query and any fragment remain. Comparing them
        // with the expected text shows whether resolving changed an escape or dropped a segment.
        const QString resolved = QString::fromLatin1(url->toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        if (resolved != expected) throw Finding("resolved to " + text(resolved) + " instead of " + text(expected));
    }
    // Query routes: the values stay inside their query items.
    const MachineID machine(id);
    const CLIKind cli(id);
    // Built for the refusable ids as well: inside a query value an empty text or `..` does not
    // change the path.
    const QList<std::pair<QString, Endpoint>> queries{
        {"/api/home/tail", Endpoint::homeTail(machine, cli, id)},
        {"/api/home/sessions/usage", Endpoint::sessionUsage(machine, cli, id)},
        {"/api/home/session-catalog", Endpoint::homeSessionCatalog(machine)},
        {"/api/fs/list", Endpoint::fsList(id)},
        {"/api/home/harnesses/test", Endpoint::harnessTest(id, id)},
    };
    for (const auto& [path, endpoint] : queries) {
        const auto url = ServerOrigin::resolve(base, endpoint.path());
        if (!url) throw Finding("query route does not resolve: " + text(endpoint.path()));
        // An unescaped `#` in the id would start a fragment, and a changed path would mean that
        // the value had spilled out of the query.
        if (url->path(QUrl::FullyEncoded) != path || url->hasFragment())
            throw Finding("query value left its item: " + text(endpoint.path()));
    }
    return !refusable;
}

} // namespace

// Gives each decoder and each pair of readers the seeds it accepts, and returns the names of those
// left without one.
QStringList prepare(const QList<QByteArray>& seeds)
{
    // Every document, and the objects and lists inside them, once each; the
    // documents first.
    QList<QJsonValue> values;
    QSet<QByteArray> seen;
    QList<QJsonValue> nested;
    for (const QByteArray& seed : seeds) {
        QJsonValue value;
        try {
            value = json::parse(seed);
        } catch (const JsonError&) {
            // Skipped for the decoders; the byte readers below still try the raw seed.
            continue;
        }
        QList<QJsonValue> inside;
        collectValues(value, inside);
        // Index 0 is the document itself. Keeping the parts apart lets whole documents come first,
        // which matters because a decoder stops collecting at 16.
        for (qsizetype i = 0; i < inside.size(); ++i) (i == 0 ? values : nested).append(inside.at(i));
    }
    values += nested;
    // Scalars, for the decoders of single values (kinds, ids).
    values += QList<QJsonValue>{QJsonValue(QStringLiteral("codex")), QJsonValue(1), QJsonValue(true),
                                QJsonValue(0.5), QJsonValue(QJsonValue::Null)};
    QList<QJsonValue> unique;
    QList<QByteArray> uniqueBytes;
    for (const QJsonValue& value : std::as_const(values)) {
        // Compact bytes are the identity, so documents that differ only in white space count once.
        QByteArray bytes = compact(value);
        if (seen.contains(bytes)) continue;
        // Must come before the move below, which takes the bytes away.
        seen.insert(bytes);
        unique.append(value);
        uniqueBytes.append(std::move(bytes));
    }
    QStringList withoutSeed;
    QList<DecoderSeeds>& all = decoderSeeds();
    // Replaces the list outright, so the decoders' counts start again from zero too.
    all = QList<DecoderSeeds>(decoders().size());
    // The type's own example goes first, then the unique values in order until there are 16 seeds,
    // so an accepted example leaves room for 15 others.
    for (qsizetype d = 0; d < decoders().size(); ++d) {
        const Decoder& decoder = decoders().at(d);
        // A default value the type writes itself, when it reads it back.
        if (decoder.example) {
            const QJsonValue example = decoder.example();
            // An undefined example means the type offers no default value in JSON. One that its
            // own decoder refuses is passed over without a report.
            if (!example.isUndefined() && decodes(decoder, example)) all[d].accepted.append(compact(example));
        }
        // A few accepted values are enough to start from.
        for (qsizetype v = 0; v < unique.size() && all[d].accepted.size() < 16; ++v)
            if (decodes(decoder, unique.at(v))) all[d].accepted.append(uniqueBytes.at(v));
        if (all[d].accepted.isEmpty()) withoutSeed.append(QString::fromUtf8(decoders().at(d).name));
    }
    for (HotAnswer& answer : hotAnswers()) {
        answer.seeds.clear();
        for (const QByteArray& seed : seeds) {
            try {
                // A `Finding` at this stage merely keeps the seed off the list; `runReaders` lets
                // it through if the same input turns up in fuzzing.
                if (answer.compare(answer.name, seed)) answer.seeds.append(seed);
            } catch (const Finding&) {
            }
        }
        if (answer.seeds.isEmpty()) withoutSeed.append(QStringLiteral("%1 (both readers)").arg(answer.name));
    }
    return withoutSeed;
}

void printDecoderReport()
{
    const QList<DecoderSeeds>& all = decoderSeeds();
    qsizetype fed = 0;
    QStringList never;
    for (qsizetype d = 0; d < all.size(); ++d) {
        // A decoder that was not targeted in this run has proved nothing, so it is not listed as
        // never accepting.
        if (all.at(d).fed == 0) continue;
        ++fed;
        if (all.at(d).acceptedInputs == 0) never.append(QString::fromUtf8(decoders().at(d).name));
    }
    // With 100 decoders, 90 fed and 5 of those without an accepted input, the line reads 100, 90
    // and 85.
    std::printf("json-decoders: %lld decoders, %lld fed, %lld accepted at least one input\n", (long long)all.size(),
                (long long)fed, (long long)(fed - never.size()));
    if (!never.isEmpty()) std::printf("  never accepted: %s\n", never.join(QStringLiteral(", ")).toUtf8().constData());
    for (const HotAnswer& answer : hotAnswers())
        std::printf("json-readers: %-32s %4lld agreeing seeds, %7lld inputs, %7lld accepted by both\n", answer.name,
                    (long long)answer.seeds.size(), (long long)answer.fed, (long long)answer.accepted);
}

const QList<Family>& families()
{
    // Name, make and run for each family. The two functions of a row belong together, since they
    // agree on the input's form and in the JSON families on the target index.
    static const QList<Family> all{
        {"json-decoders", &makeJson, &runJson},
        {"json-readers", &makeReaders, &runReaders},
        {"event-stream", &makeStream, &runStream},
        {"line-splitter", &makeLines, &runLines},
        {"terminal-frames", &makeFrame, &runFrame},
        {"error-bodies", &makeErrorBody, &runErrorBody},
        {"route-builders", &makeRouteId, &runRoute},
    };
    return all;
}

} // namespace tolvane::fuzz
