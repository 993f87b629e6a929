/*
 * Reduces server status answers to a fixed set of fields, and writes and reads the cache file that
 * holds them. prepare sends raw answers through passiveMatrix and passiveStatus; fileBytes embeds
 * the resulting JSON texts in one object without reducing them again. fromFileBytes first tries a
 * simdjson reader and falls back to Qt's. Both readers must give the same bytes for the same file,
 * because hasSameContent compares the matrix as text; the canonical check in the fast reader
 * exists to guarantee that.
 */
#include "TolvaneKit/stores/settings/SettingsStatusCopy.h"

#include "TolvaneKit/core/JsonBytes.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <functional>

namespace tolvane {

// These sets are allow-lists: a field that is not named is dropped, so a new server field stays
// out of the reduced answer until it is added here. A kept field keeps its whole value, including
// anything nested in it.
const QSet<QString>& StatusCopyFields::passive()
{
    static const QSet<QString> fields{"cli", "state", "kind", "label", "providers", "defaultProvider", "unsupported", "longLived"};
    return fields;
}

const QSet<QString>& StatusCopyFields::cell()
{
    static const QSet<QString> fields{"machine", "cli", "installed", "version", "canInstall", "reason", "auth", "checking"};
    return fields;
}

const QSet<QString>& StatusCopyFields::auth()
{
    static const QSet<QString> fields{"state", "detail"};
    return fields;
}

const QSet<QString>& StatusCopyFields::harness()
{
    static const QSet<QString> fields{"id", "label", "hidden"};
    return fields;
}

const QSet<QString>& StatusCopyFields::machine()
{
    static const QSet<QString> fields{"key", "label"};
    return fields;
}

namespace {

// None for bytes that do not parse and for a top-level array, so callers can look up keys straight
// away.
std::optional<QJsonObject> statusCopyObject(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

/// Only the keys in `fields`; values are not touched.
QJsonObject statusCopyKeep(const QJsonObject& from, const QSet<QString>& fields)
{
    QJsonObject out;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (fields.contains(it.key())) out.insert(it.key(), it.value());
    return out;
}

/// Every element reduced, in order (none dropped); not an array: empty.
QJsonArray statusCopyEach(const QJsonValue& list, const std::function<QJsonValue(const QJsonValue&)>& reduce)
{
    // A missing list also lands here, so the reduced answer still has the key, with an empty
    // array.
    if (!list.isArray()) return {};
    QJsonArray out;
    for (const QJsonValue& v : list.toArray()) out.append(reduce(v));
    return out;
}

} // namespace

std::optional<QByteArray> SettingsStatusCopy::passiveMatrix(const QByteArray& bytes)
{
    const std::optional<QJsonObject> o = statusCopyObject(bytes);
    if (!o) return std::nullopt;
    const QJsonValue cells = o->value(QLatin1String("cells"));
    // Only cells is indispensable: without that array the whole answer is refused, while missing
    // machines or harnesses merely become empty lists.
    if (!cells.isArray()) return std::nullopt;
    // The inner lambda keeps a reference to the set, not a copy. That holds because the
    // StatusCopyFields functions return function-local statics; a temporary set passed here would
    // dangle. An element that is not an object becomes {} and keeps its place.
    const auto reduceWith = [](const QSet<QString>& fields) {
        return [&fields](const QJsonValue& v) -> QJsonValue { return statusCopyKeep(v.toObject(), fields); };
    };
    QJsonObject out;
    out.insert(QStringLiteral("machines"), statusCopyEach(o->value(QLatin1String("machines")), reduceWith(StatusCopyFields::machine())));
    out.insert(QStringLiteral("harnesses"), statusCopyEach(o->value(QLatin1String("harnesses")), reduceWith(StatusCopyFields::harness())));
    out.insert(QStringLiteral("cells"), statusCopyEach(cells, [](const QJsonValue& v) -> QJsonValue {
                   QJsonObject cell = statusCopyKeep(v.toObject(), StatusCopyFields::cell());
                   // The cell filter keeps auth whole, so its inside needs a second pass:
                   // {"state":"ok","user":"x"} becomes {"state":"ok"}. An auth that is not an
                   // object turns into {}. The contains test keeps a cell without auth from
                   // gaining an empty one.
                   if (cell.contains(QLatin1String("auth")))
                       cell.insert(QStringLiteral("auth"), statusCopyKeep(cell.value(QLatin1String("auth")).toObject(), StatusCopyFields::auth()));
                   return cell;
               }));
    const QJsonValue refreshedAt = o->value(QLatin1String("refreshedAt"));
    if (refreshedAt.isString()) out.insert(QStringLiteral("refreshedAt"), refreshedAt);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> SettingsStatusCopy::passiveStatus(const QByteArray& bytes)
{
    const std::optional<QJsonObject> o = statusCopyObject(bytes);
    if (!o) return std::nullopt;
    QJsonValue clis = o->value(QLatin1String("clis"));
    // Two shapes are accepted, and a top-level clis object wins. Otherwise
    // {"cached":{"clis":{"a":{"state":"ok"}}}} is unwrapped and comes out as
    // {"clis":{"a":{"state":"ok"}}}. With neither shape there is nothing to keep and the answer is
    // refused.
    if (!clis.isObject()) {
        const QJsonValue cached = o->value(QLatin1String("cached"));
        if (!cached.isObject()) return std::nullopt;
        clis = cached.toObject().value(QLatin1String("clis"));
        if (!clis.isObject()) return std::nullopt;
    }
    QJsonObject reduced;
    const QJsonObject map = clis.toObject();
    // The map's keys are all kept, since the allow-list applies to the fields inside an entry. An
    // entry that is not an object stays as {}.
    for (auto it = map.begin(); it != map.end(); ++it)
        reduced.insert(it.key(), statusCopyKeep(it.value().toObject(), StatusCopyFields::passive()));
    QJsonObject out{{QStringLiteral("clis"), reduced}};
    const QJsonValue refreshedAt = o->value(QLatin1String("refreshedAt"));
    if (refreshedAt.isString()) out.insert(QStringLiteral("refreshedAt"), refreshedAt);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

SettingsStatusCopy::PreparedAnswers SettingsStatusCopy::prepare(const std::optional<QByteArray>& matrix,
                                                                const QList<QPair<QString, QByteArray>>& machines)
{
    PreparedAnswers out;
    if (matrix) out.matrix = passiveMatrix(*matrix);
    // An answer that cannot be reduced is left out without affecting the others, so the result can
    // be shorter than the input. Match entries by id, not by position.
    for (const auto& [id, bytes] : machines)
        if (const std::optional<QByteArray> status = passiveStatus(bytes)) out.machines.append({id, *status});
    return out;
}

namespace {

std::optional<QJsonValue> statusCopyJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) return std::nullopt;
    // A parsed document holds either an object or an array at the top, so the second branch needs
    // no test of its own.
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

// Expects an object or an array; any other value would come out as [], so the callers check the
// type first.
QByteArray statusCopyCompact(const QJsonValue& value)
{
    return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                            : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray SettingsStatusCopy::fileBytes() const
{
    // The time is stored as seconds with a fraction: 1500 ms is written as 1.5, and the readers
    // multiply by 1000 to get 1500 back.
    QJsonObject out{{QStringLiteral("version"), 1}, {QStringLiteral("savedAt"), double(savedAt.toMSecsSinceEpoch()) / 1000.0}};
    QJsonArray list;
    // A status text that does not parse drops its machine from the file, and an unparsable matrix
    // below leaves out its key; the rest is still written.
    for (const Machine& machine : machines)
        if (const std::optional<QJsonValue> status = statusCopyJson(machine.status))
            list.append(QJsonObject{{QStringLiteral("machine"), machine.id}, {QStringLiteral("status"), *status}});
    out.insert(QStringLiteral("machines"), list);
    if (matrix)
        if (const std::optional<QJsonValue> m = statusCopyJson(*matrix)) out.insert(QStringLiteral("matrix"), *m);
    if (account) out.insert(QStringLiteral("account"), *account);
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

namespace {

/// Whether a text is written back by Qt's JSON writer exactly as it stands:
/// nothing to escape, so the file held it without a backslash.
bool statusCopyPlainText(std::string_view text)
{
    for (const char c : text)
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

/// Whether `element` is already in the form Qt writes (compact, keys sorted,
/// no doubles, no text with escapes), so that simdjson's minified form of it
/// is byte for byte Qt's compact serialisation.
bool statusCopyCanonical(simdjson::dom::element element, int depth = 0)
{
    // Bounds the recursion on deeply nested input. Giving up is not an error: false only sends the
    // file to the Qt reader.
    if (depth > 64) return false;
    // Example: {"a":1,"b":"x"} passes, with or without spaces between tokens, because minify
    // removes them. {"b":1,"a":2} fails since Qt would write a first, and {"a":1.0} fails because
    // it holds a double.
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
        std::string_view previous;
        bool first = true;
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(element)) {
            // UTF-8 and UTF-16 order disagree for some keys: U+FF5E sorts before U+1F600 as bytes
            // (EF before F0), but after it as UTF-16 units (FF5E after D83D). With ASCII keys the
            // byte comparison below matches Qt's order.
            for (const char c : field.key)
                if (static_cast<unsigned char>(c) >= 0x80) return false; // UTF-16 order may differ
            if (!statusCopyPlainText(field.key)) return false;
            if (!first && !(previous < field.key)) return false; // unsorted or repeated
            previous = field.key;
            first = false;
            if (!statusCopyCanonical(field.value, depth + 1)) return false;
        }
        return true;
    }
    case simdjson::dom::element_type::ARRAY:
        for (const simdjson::dom::element item : simdjson::dom::array(element))
            if (!statusCopyCanonical(item, depth + 1)) return false;
        return true;
    case simdjson::dom::element_type::STRING:
        return statusCopyPlainText(std::string_view(element));
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::BOOL:
    case simdjson::dom::element_type::NULL_VALUE:
        return true;
    default: // doubles and integers past int64: Qt writes them its own way
        return false;
    }
}

/// The file read with simdjson when every kept value is already canonical;
/// none sends the bytes to the Qt reader, which decides.
std::optional<SettingsStatusCopy> statusCopyFastRead(const QByteArray& bytes)
{
    // The parser is reused to save allocations. Its elements and string views point into its own
    // buffers and last only until the next parse on this thread, so everything kept is copied into
    // Qt types before returning.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(bytes.constData(), size_t(bytes.size())).get(doc) != simdjson::SUCCESS) return std::nullopt;
    simdjson::dom::object top;
    if (doc.get_object().get(top) != simdjson::SUCCESS) return std::nullopt;
    SettingsStatusCopy copy;
    std::optional<double> savedAt;
    QSet<QByteArray> keys;
    for (const simdjson::dom::key_value_pair field : top) {
        const QByteArray key(field.key.data(), qsizetype(field.key.size()));
        if (keys.contains(key)) return std::nullopt; // the last one wins in Qt's reader
        keys.insert(key);
        if (key == "savedAt") {
            double value = 0;
            // get_double also accepts integers, which matters because a whole number of seconds is
            // written without a fraction. For another type the Qt reader takes over and words the
            // problem.
            if (field.value.get_double().get(value) != simdjson::SUCCESS) return std::nullopt;
            savedAt = value;
        } else if (key == "account") {
            std::string_view text;
            // An account that is not a string is ignored instead of refusing the file, as in the
            // Qt reader.
            if (field.value.get_string().get(text) == simdjson::SUCCESS) copy.account = QString::fromUtf8(text.data(), qsizetype(text.size()));
        } else if (key == "matrix") {
            // A matrix of another type counts as absent, the same outcome as in the Qt reader;
            // only a usable but non-canonical one makes the fast path give up.
            if (!field.value.is_object() && !field.value.is_array()) continue;
            if (!statusCopyCanonical(field.value)) return std::nullopt;
            const std::string compact = simdjson::minify(field.value);
            copy.matrix = QByteArray(compact.data(), qsizetype(compact.size()));
        } else if (key == "machines") {
            simdjson::dom::array list;
            if (field.value.get_array().get(list) != simdjson::SUCCESS) continue;
            for (const simdjson::dom::element entry : list)
                if (!entry.is_object()) return std::nullopt; // not an array of objects: Qt's rules decide
            for (const simdjson::dom::element entry : list) {
                std::string_view id;
                simdjson::dom::element status;
                if (entry["machine"].get_string().get(id) != simdjson::SUCCESS) continue;
                if (entry["status"].get(status) != simdjson::SUCCESS || !(status.is_object() || status.is_array())) continue;
                // One non-canonical status abandons the whole fast read, including machines
                // already collected. Taking minified text that differs from Qt's form would make
                // equal content look changed in hasSameContent.
                if (!statusCopyCanonical(status)) return std::nullopt;
                const std::string compact = simdjson::minify(status);
                copy.machines.append({QString::fromUtf8(id.data(), qsizetype(id.size())), QByteArray(compact.data(), qsizetype(compact.size()))});
            }
        }
    }
    // savedAt is the one field a file cannot do without; the version that fileBytes writes is not
    // looked at by either reader.
    if (!savedAt) return std::nullopt;
    copy.savedAt = QDateTime::fromMSecsSinceEpoch(qint64(*savedAt * 1000.0), QTimeZone::utc());
    return copy;
}

} // namespace

std::optional<SettingsStatusCopy> SettingsStatusCopy::fromFileBytes(const QByteArray& bytes, QString* problem)
{
    // The file as this app writes it reads straight from its bytes; anything
    // else (or anything in doubt) goes through Qt's reader below.
    if (std::optional<SettingsStatusCopy> fast = statusCopyFastRead(bytes)) return fast;
    // Only this path fills problem, so a fast-path failure is never reported by itself. Broken
    // bytes are parsed twice, once by each reader.
    return fromFileBytesSlow(bytes, problem);
}

std::optional<SettingsStatusCopy> SettingsStatusCopy::fromFileBytesSlow(const QByteArray& bytes, QString* problem)
{
    const auto refuse = [problem](const QString& why) -> std::optional<SettingsStatusCopy> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return refuse(QStringLiteral("not JSON: ") + error.errorString());
    if (!doc.isObject()) return refuse(QStringLiteral("not a JSON object"));
    const QJsonObject o = doc.object();
    const QJsonValue savedAt = o.value(QLatin1String("savedAt"));
    // A savedAt held as text, such as "1.5", is refused too; no conversion is attempted.
    if (!savedAt.isDouble()) return refuse(QStringLiteral("no numeric savedAt"));
    SettingsStatusCopy copy;
    copy.savedAt = QDateTime::fromMSecsSinceEpoch(qint64(savedAt.toDouble() * 1000.0), QTimeZone::utc());
    const QJsonValue m = o.value(QLatin1String("matrix"));
    // Parsing and writing again sorts the keys and removes the spacing, so a file with {"b": 1,
    // "a": 2} gives {"a":2,"b":1}. This is the form the fast reader has to reproduce.
    if (m.isObject() || m.isArray()) copy.matrix = statusCopyCompact(m);
    // A missing or non-array machines value gives an empty list, not a refusal. Inside the list,
    // an entry without a text id or without an object or array as status is skipped and the others
    // keep their order.
    for (const QJsonValue& entry : o.value(QLatin1String("machines")).toArray()) {
        const QJsonValue id = entry.toObject().value(QLatin1String("machine"));
        const QJsonValue status = entry.toObject().value(QLatin1String("status"));
        if (!id.isString() || !(status.isObject() || status.isArray())) continue;
        copy.machines.append({id.toString(), statusCopyCompact(status)});
    }
    const QJsonValue account = o.value(QLatin1String("account"));
    if (account.isString()) copy.account = account.toString();
    return copy;
}

std::optional<SettingsStatusCopy> SettingsStatusCopy::read(const QString& path, QString* problem)
{
    QFile file(path);
    // A missing file returns none with problem untouched, which lets a caller tell it from a file
    // that cannot be opened or decoded.
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem) *problem = file.errorString();
        return std::nullopt;
    }
    return fromFileBytes(file.readAll(), problem);
}

// savedAt is deliberately not compared, so the same answers recorded at a later time count as
// unchanged. The matrix is compared byte by byte, which works because the reducers and both
// readers produce compact text with sorted keys. None never matches, not even a copy with nothing
// in it.
bool SettingsStatusCopy::hasSameContent(const std::optional<SettingsStatusCopy>& other) const
{
    return other && other->matrix == matrix && other->machines == machines && other->account == account;
}

} // namespace tolvane
