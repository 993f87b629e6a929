/*
 * Converts send attempts to and from JSON and supplies the date, UUID, string and Base64
 * primitives that the draft records build on. An attempt is read by fromJson and written either as
 * a QJsonObject or, by appendJson, straight into a caller's byte buffer. The byte writers append
 * to what the buffer already holds, so callers can chain them around literal punctuation. String
 * output makes two passes, one to measure and one to fill, and both must agree on which bytes are
 * escaped. The only state kept between calls is the per-thread random generator and the constant
 * Base64 table.
 */
#include "TolvaneKit/models/drafts/SessionDraftSubmission.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tolvane {

namespace {
// 2001-01-01 00:00:00 UTC in milliseconds since the Unix epoch.
constexpr qint64 kReferenceEpochMs = 978'307'200'000LL;
// Dates further out than about ±100,000 years are refused.
constexpr double kMaxAbsSeconds = 3.2e12;
} // namespace

namespace DraftJson {

double referenceSeconds(const QDateTime& when)
{
    // The subtraction is done in whole milliseconds, so the fraction carries them: 1,500 ms after
    // the reference date gives 1.5, and earlier dates come out negative.
    return double(when.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

QDateTime dateFromJson(const QJsonValue& value, const QString& path)
{
    const double seconds = json::decodeDouble(value, path);
    // The limit also protects the arithmetic below: 3.2e12 seconds is 3.2e15 ms, which a double
    // still holds as an exact whole number and which leaves ample room in a qint64 for the epoch
    // offset.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxAbsSeconds)
        json::fail(path, QStringLiteral("date out of range"));
    // Rounding undoes the binary error of decimal fractions, so a date written by referenceSeconds
    // returns to the same millisecond; truncating could land one lower.
    const std::optional<qint64> ms = json::toInt64(std::round(seconds * 1000.0), false);
    if (!ms) json::fail(path, QStringLiteral("date out of range"));
    return QDateTime::fromMSecsSinceEpoch(*ms + kReferenceEpochMs, Qt::UTC);
}

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QUuid uuidFromJson(const QJsonValue& value, const QString& path)
{
    const QString text = json::decodeString(value, path);
    // QUuid::fromString also accepts the form in braces, which is 38 characters long; the length
    // check refuses it.
    if (text.size() != 36) json::fail(path, QStringLiteral("expected a UUID"));
    const QUuid uuid = QUuid::fromString(text);
    // fromString returns the null UUID for text it cannot parse, so a null result counts as valid
    // only when the text really spells all zeros.
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        json::fail(path, QStringLiteral("expected a UUID"));
    return uuid;
}

namespace {
// splitmix64, seeded once per thread from the system generator: revisions
// only need to be unique, and a keystroke makes one.
quint64 nextRandom()
{
    // Each thread owns its state, so no lock is needed, and the system generator is asked just
    // once per thread.
    thread_local quint64 state = QRandomGenerator::system()->generate64();
    quint64 z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
} // namespace

QUuid fastRandomUuid()
{
    const quint64 hi = nextRandom();
    const quint64 lo = nextRandom();
    // Version 4, RFC 4122 variant.
    const quint16 w2 = quint16((hi & 0x0fff) | 0x4000);
    // The top two bits become binary 10, so this byte lies in 0x80 to 0xbf, as w2 lies in 0x4000
    // to 0x4fff. These fixed bits leave 122 random ones of the 128 drawn.
    const quint8 b0 = quint8(((lo >> 56) & 0x3f) | 0x80);
    return QUuid(uint(hi >> 32), ushort(hi >> 16), w2, b0, uchar(lo >> 48), uchar(lo >> 40), uchar(lo >> 32),
                 uchar(lo >> 24), uchar(lo >> 16), uchar(lo >> 8), uchar(lo));
}

QString newRequestID()
{
    // Uses Qt's own UUID source rather than the per-thread generator above.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

namespace {

/// Whether a byte of UTF-8 is escaped in a JSON string (the rest is copied).
inline bool draftJsonEscapes(unsigned char c)
{
    // Bytes from 0x80 up are not escaped, so multi-byte UTF-8 characters pass through unchanged.
    // draftJsonEscapeMask must select exactly the same bytes, or the measured size and the written
    // size would differ.
    return c < 0x20 || c == '"' || c == '\\';
}

/// Whether an escaped byte has a two-character escape (else "\u00XX").
inline bool draftJsonShortEscape(unsigned char c)
{
    return c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\f';
}

#if defined(__SSE2__)
/// One bit for each of the 16 bytes at p that needs an escape (a control
/// character, a quote or a backslash).
int draftJsonEscapeMask(const unsigned char* p)
{
    const __m128i controlTop = _mm_set1_epi8(0x1f);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The unsigned maximum with 0x1f equals 0x1f just for bytes 0x00 to 0x1f. A signed comparison
    // would also catch bytes from 0x80 up, which count as negative there.
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, controlTop), controlTop);
    return _mm_movemask_epi8(_mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))));
}
#endif

/// The bytes the escapes of p[0, n) add.
qsizetype draftJsonEscapeGrowth(const unsigned char* p, qsizetype n)
{
    qsizetype extra = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Only full blocks are loaded, so nothing past the end is read; the loop after this one
    // handles the last 0 to 15 bytes, or the whole text without SSE2.
    for (; i + 16 <= n; i += 16) {
        const int escapes = draftJsonEscapeMask(p + i);
        if (!escapes) continue;
        for (int k = 0; k < 16; ++k) {
            const unsigned char c = p[i + k];
            // A short escape turns 1 byte into 2, the long form turns 1 into 6. A line feed and a
            // 0x01 byte together add 1 + 5 = 6.
            if (draftJsonEscapes(c)) extra += draftJsonShortEscape(c) ? 1 : 5;
        }
    }
#endif
    for (; i < n; ++i)
        if (draftJsonEscapes(p[i])) extra += draftJsonShortEscape(p[i]) ? 1 : 5;
    return extra;
}

/// Where the next byte to escape is in p[from, n), or n.
qsizetype draftJsonNextEscape(const unsigned char* p, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const int escapes = draftJsonEscapeMask(p + i);
        // Bit k stands for byte k, so the lowest set bit is the first byte to escape. The mask
        // must not be zero here, as __builtin_ctz is undefined for it.
        if (escapes) return i + __builtin_ctz(unsigned(escapes));
    }
#endif
    while (i < n && !draftJsonEscapes(p[i])) ++i;
    return i;
}

} // namespace

void appendString(QByteArray& out, const QString& text)
{
    // A draft of a few hundred KB is written at every pause in typing: the
    // escaped length is counted first, then the string is written in place
    // into a buffer of that size, the runs between escapes copied whole
    // (both passes look at 16 bytes at a time where the processor can).
    const QByteArray utf8 = text.toUtf8();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.constData());
    const qsizetype n = utf8.size();
    const qsizetype start = out.size();
    // The 2 is for the quotes: a"b has 3 bytes and 1 byte of growth, so 6 are added. The writes
    // below are unchecked and rely on this size; the pointer is taken after the resize, which may
    // move the buffer.
    out.resize(start + n + draftJsonEscapeGrowth(p, n) + 2);
    char* o = out.data() + start;
    *o++ = '"';
    qsizetype i = 0;
    for (;;) {
        const qsizetype j = draftJsonNextEscape(p, i, n);
        std::memcpy(o, p + i, std::size_t(j - i));
        o += j - i;
        // Tested after the copy, so the run behind the last escape is written too. Empty text and
        // text ending in an escape arrive here with an empty run.
        if (j == n) break;
        const unsigned char c = p[j];
        i = j + 1;
        *o++ = '\\';
        switch (c) {
        case '"': *o++ = '"'; break;
        case '\\': *o++ = '\\'; break;
        case '\n': *o++ = 'n'; break;
        case '\r': *o++ = 'r'; break;
        case '\t': *o++ = 't'; break;
        case '\b': *o++ = 'b'; break;
        case '\f': *o++ = 'f'; break;
        default: {
            static const char hex[] = "0123456789abcdef";
            *o++ = 'u';
            *o++ = '0';
            *o++ = '0';
            *o++ = hex[c >> 4];
            *o++ = hex[c & 0xf];
        }
        }
    }
    *o = '"';
}

void appendBase64(QByteArray& out, const QByteArray& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Two output characters per 12 input bits: a draft file holds a long
    // outbox, and it is written on the main thread before every send.
    static const auto pairs = [] {
        // One entry per 12-bit value, two characters each: entry 16 is "AQ", since 16 >> 6 is 0
        // and 16 & 63 is 16. The table is built on first use.
        std::array<char, 2 * 4096> table{};
        for (int v = 0; v < 4096; ++v) {
            table[2 * v] = alphabet[v >> 6];
            table[2 * v + 1] = alphabet[v & 63];
        }
        return table;
    }();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    const qsizetype start = out.size();
    out.resize(start + (n + 2) / 3 * 4);
    char* o = out.data() + start;
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        // The bytes 01 02 03 give 0x010203, whose halves 0x010 and 0x203 look up "AQ" and "ID".
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(o, &pairs[2 * (v >> 12)], 2);
        std::memcpy(o + 2, &pairs[2 * (v & 0xfff)], 2);
        o += 4;
    }
    // One or two bytes are left over. A single 01 becomes "AQ==", while two bytes fill three
    // characters and take one "=".
    if (i < n) {
        const quint32 v = (quint32(in[i]) << 16) | (i + 1 < n ? quint32(in[i + 1]) << 8 : 0);
        o[0] = alphabet[v >> 18];
        o[1] = alphabet[(v >> 12) & 63];
        o[2] = i + 1 < n ? alphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
}

} // namespace DraftJson

QStringList SessionDraftSubmission::attachmentList() const
{
    if (attachmentIDs.isEmpty()) return {};
    QStringList list(attachmentIDs.begin(), attachmentIDs.end());
    // A QSet has no dependable order; sorting makes equal attempts produce equal bytes.
    std::sort(list.begin(), list.end());
    return list;
}

QList<SessionMessageAttachment> SessionDraftSubmission::messageAttachments() const
{
    QList<SessionMessageAttachment> out;
    // An absent list and an empty one both give an empty result here, though the JSON keeps them
    // apart.
    if (!stagedAttachments) return out;
    out.reserve(stagedAttachments->size());
    for (const SessionAttachment& a : *stagedAttachments) out.append(SessionMessageAttachment::from(a));
    return out;
}

// Writes members in a fixed order of its own, whereas a QJsonObject sorts its keys, so compare the
// two forms as JSON and not byte by byte. A new field has to be added here, in toJson and in
// fromJson.
void SessionDraftSubmission::appendJson(QByteArray& out) const
{
    using DraftJson::appendString;
    out += "{\"requestID\":";
    appendString(out, requestID);
    out += ",\"target\":{\"machine\":";
    appendString(out, target.machine);
    out += ",\"cli\":";
    appendString(out, target.cli);
    out += ",\"id\":";
    appendString(out, target.id);
    out += "},\"revision\":\"";
    out += revision.toByteArray(QUuid::WithoutBraces).toUpper();
    out += "\",\"text\":";
    appendString(out, text);
    out += ",\"attachmentIDs\":[";
    const QStringList ids = attachmentList();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i) out += ',';
        appendString(out, ids.at(i));
    }
    out += ']';
    // An absent value leaves out the whole member; a present empty string is written as "". The
    // key is copied without escaping, so it must be plain text.
    const auto optionalText = [&out](const char* key, const std::optional<QString>& value) {
        if (!value) return;
        out += ",\"";
        out += key;
        out += "\":";
        appendString(out, *value);
    };
    optionalText("sentText", sentText);
    optionalText("inputMode", inputMode);
    if (createdAt) {
        out += ",\"createdAt\":";
        // Shortest form writes the fewest digits that still read back as the same double, so the
        // date survives the round trip.
        out += QByteArray::number(DraftJson::referenceSeconds(*createdAt), 'g', QLocale::FloatingPointShortest);
    }
    optionalText("state", state);
    optionalText("failure", failure);
    // Three states are kept: true, false and, by omission, unknown.
    if (serverClaimed) out += *serverClaimed ? ",\"serverClaimed\":true" : ",\"serverClaimed\":false";
    optionalText("retryOf", retryOf);
    if (stagedAttachments) {
        out += ",\"stagedAttachments\":[";
        for (qsizetype i = 0; i < stagedAttachments->size(); ++i) {
            if (i) out += ',';
            out += QJsonDocument(stagedAttachments->at(i).toJson()).toJson(QJsonDocument::Compact);
        }
        out += ']';
    }
    out += '}';
}

SessionDraftSubmission SessionDraftSubmission::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionDraftSubmission s;
    s.requestID = r.required<QString>(u"requestID");
    if (!r.has(u"target")) json::fail(r.pathOf(u"target"), QStringLiteral("missing"));
    s.target = SessionConversationTarget::fromJson(r.raw(u"target"), r.pathOf(u"target"));
    if (!r.has(u"revision")) json::fail(r.pathOf(u"revision"), QStringLiteral("missing"));
    s.revision = DraftJson::uuidFromJson(r.raw(u"revision"), r.pathOf(u"revision"));
    s.text = r.required<QString>(u"text");
    const QStringList ids = r.required<QStringList>(u"attachmentIDs");
    // Repeated ids collapse into one, and their order in the file is lost.
    s.attachmentIDs = QSet<QString>(ids.begin(), ids.end());
    s.sentText = r.optional<QString>(u"sentText");
    s.inputMode = r.optional<QString>(u"inputMode");
    // A date that is present but out of range throws, which fails the whole attempt rather than
    // just dropping the date.
    if (r.has(u"createdAt")) s.createdAt = DraftJson::dateFromJson(r.raw(u"createdAt"), r.pathOf(u"createdAt"));
    s.state = r.optional<QString>(u"state");
    s.failure = r.optional<QString>(u"failure");
    s.serverClaimed = r.optional<bool>(u"serverClaimed");
    s.retryOf = r.optional<QString>(u"retryOf");
    s.stagedAttachments = r.optional<QList<SessionAttachment>>(u"stagedAttachments");
    return s;
}

QJsonObject SessionDraftSubmission::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("requestID"), requestID);
    o.insert(QStringLiteral("target"), target.toJson());
    o.insert(QStringLiteral("revision"), DraftJson::uuidText(revision));
    o.insert(QStringLiteral("text"), text);
    o.insert(QStringLiteral("attachmentIDs"), QJsonArray::fromStringList(attachmentList()));
    if (sentText) o.insert(QStringLiteral("sentText"), *sentText);
    if (inputMode) o.insert(QStringLiteral("inputMode"), *inputMode);
    if (createdAt) o.insert(QStringLiteral("createdAt"), DraftJson::referenceSeconds(*createdAt));
    if (state) o.insert(QStringLiteral("state"), *state);
    if (failure) o.insert(QStringLiteral("failure"), *failure);
    if (serverClaimed) o.insert(QStringLiteral("serverClaimed"), *serverClaimed);
    if (retryOf) o.insert(QStringLiteral("retryOf"), *retryOf);
    if (stagedAttachments) {
        // An engaged but empty list is still written as [], so reading it back does not turn it
        // into an absent one.
        QJsonArray list;
        for (const SessionAttachment& a : *stagedAttachments) list.append(a.toJson());
        o.insert(QStringLiteral("stagedAttachments"), list);
    }
    return o;
}

} // namespace tolvane
