#include "TolvaneKit/core/JsonBytes.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace tolvane::json {

namespace bytes {

namespace {

/// Nesting deeper than this is refused (Qt's parser refuses the same depth).
constexpr int kMaxDepth = 1024;
/// A thread's reader keeps its buffers for the next document up to this size.
constexpr size_t kKeptReaderBytes = size_t(1) << 20;

/// The reader of this thread, reused from document to document (its buffers
/// grow with the documents, up to `kKeptReaderBytes` kept between them). A read that starts while another is
/// running on the same thread gets its own reader.
struct ThreadReader {
    simdjson::ondemand::parser parser;
    std::string padded;
    TextPool pool;
    bool busy = false;
};

ThreadReader& threadReader()
{
    thread_local ThreadReader reader;
    return reader;
}

} // namespace

void failRead(simdjson::error_code error)
{
    throw BytesSyntaxError(QString(), QStringLiteral("not valid JSON: ") + QString::fromUtf8(simdjson::error_message(error)));
}

namespace {

// The conversion recurs once per nesting level, up to kMaxDepth levels, so
// each level's frame holds only what a container needs: the scalar cases and
// the container loops live in functions of their own, never inlined into the
// recursion.

[[gnu::noinline]] QJsonValue bytesScalar(simdjson::ondemand::value& value, simdjson::ondemand::json_type type)
{
    switch (type) {
    case simdjson::ondemand::json_type::number: {
        // Whole numbers that fit int64 stay exact, the rest become doubles.
        const std::string_view token = value.raw_json_token();
        if (token.find_first_of(".eE") == std::string_view::npos) {
            int64_t n = 0;
            if (!value.get_int64().get(n)) return QJsonValue(qint64(n));
        }
        double d = 0;
        if (const auto error = value.get_double().get(d)) failRead(error);
        // Qt's parser refuses a number past the double range.
        if (!std::isfinite(d)) failRead(simdjson::NUMBER_ERROR);
        return QJsonValue(d);
    }
    case simdjson::ondemand::json_type::string: {
        std::string_view s;
        if (const auto error = value.get_string().get(s)) failRead(error);
        return QJsonValue(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    case simdjson::ondemand::json_type::boolean: {
        bool b = false;
        if (const auto error = value.get_bool().get(b)) failRead(error);
        return QJsonValue(b);
    }
    case simdjson::ondemand::json_type::null: {
        bool isNull = false;
        if (const auto error = value.is_null().get(isNull)) failRead(error);
        if (!isNull) failRead(simdjson::N_ATOM_ERROR);
        return QJsonValue(QJsonValue::Null);
    }
    default:
        break;
    }
    failRead(simdjson::INCORRECT_TYPE);
}

[[gnu::noinline]] QJsonValue bytesObject(simdjson::ondemand::value& value, const Path& path, int depth)
{
    simdjson::ondemand::object object;
    if (const auto error = value.get_object().get(object)) failRead(error);
    QJsonObject out;
    for (auto member : object) {
        simdjson::ondemand::field field;
        if (const auto error = std::move(member).get(field)) failRead(error);
        std::string_view key;
        if (const auto error = field.unescaped_key().get(key)) failRead(error);
        const Path at = path.utf8Key(key.data(), qsizetype(key.size()));
        // Insert replaces: the last of repeated keys wins, as with Qt's parser.
        out.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), toQJsonValue(field.value(), at, depth + 1));
    }
    return out;
}

[[gnu::noinline]] QJsonValue bytesArray(simdjson::ondemand::value& value, const Path& path, int depth)
{
    simdjson::ondemand::array array;
    if (const auto error = value.get_array().get(array)) failRead(error);
    QJsonArray out;
    qsizetype i = 0;
    for (auto element : array) {
        simdjson::ondemand::value v;
        if (const auto error = std::move(element).get(v)) failRead(error);
        const Path at = path.index(i++);
        out.append(toQJsonValue(v, at, depth + 1));
    }
    return out;
}

[[gnu::noinline]] void checkBytesScalar(simdjson::ondemand::value& value, simdjson::ondemand::json_type type)
{
    switch (type) {
    case simdjson::ondemand::json_type::number: {
        double d = 0;
        if (const auto error = value.get_double().get(d)) failRead(error);
        if (!std::isfinite(d)) failRead(simdjson::NUMBER_ERROR);
        return;
    }
    case simdjson::ondemand::json_type::string: {
        std::string_view s;
        if (const auto error = value.get_string().get(s)) failRead(error);
        return;
    }
    case simdjson::ondemand::json_type::boolean: {
        bool b = false;
        if (const auto error = value.get_bool().get(b)) failRead(error);
        return;
    }
    case simdjson::ondemand::json_type::null: {
        bool isNull = false;
        if (const auto error = value.is_null().get(isNull)) failRead(error);
        if (!isNull) failRead(simdjson::N_ATOM_ERROR);
        return;
    }
    default:
        break;
    }
    failRead(simdjson::INCORRECT_TYPE);
}

[[gnu::noinline]] void checkBytesObject(simdjson::ondemand::value& value, int depth)
{
    simdjson::ondemand::object object;
    if (const auto error = value.get_object().get(object)) failRead(error);
    for (auto member : object) {
        simdjson::ondemand::field field;
        if (const auto error = std::move(member).get(field)) failRead(error);
        std::string_view key;
        if (const auto error = field.unescaped_key().get(key)) failRead(error);
        checkSyntax(field.value(), depth + 1);
    }
}

[[gnu::noinline]] void checkBytesArray(simdjson::ondemand::value& value, int depth)
{
    simdjson::ondemand::array array;
    if (const auto error = value.get_array().get(array)) failRead(error);
    for (auto element : array) {
        simdjson::ondemand::value v;
        if (const auto error = std::move(element).get(v)) failRead(error);
        checkSyntax(v, depth + 1);
    }
}

} // namespace

QJsonValue toQJsonValue(simdjson::ondemand::value value, const Path& path, int depth)
{
    if (depth > kMaxDepth) throw BytesSyntaxError(QString(), QStringLiteral("not valid JSON: too deeply nested"));
    simdjson::ondemand::json_type type;
    if (const auto error = value.type().get(type)) failRead(error);
    if (type == simdjson::ondemand::json_type::object) return bytesObject(value, path, depth);
    if (type == simdjson::ondemand::json_type::array) return bytesArray(value, path, depth);
    return bytesScalar(value, type);
}

void checkSyntax(simdjson::ondemand::value value, int depth)
{
    if (depth > kMaxDepth) throw BytesSyntaxError(QString(), QStringLiteral("not valid JSON: too deeply nested"));
    simdjson::ondemand::json_type type;
    if (const auto error = value.type().get(type)) failRead(error);
    if (type == simdjson::ondemand::json_type::object) checkBytesObject(value, depth);
    else if (type == simdjson::ondemand::json_type::array) checkBytesArray(value, depth);
    else checkBytesScalar(value, type);
}

void RepeatedKeys::repeated()
{
    throw BytesSyntaxError(QString(), QStringLiteral("a key repeated in one object"));
}

bool readDocument(const QByteArray& bytes, const std::function<void(BytesNode&)>& read,
                  std::optional<JsonError>* recordError)
{
    // Raw control characters in text: refused by json::parse, passed over by the reader.
    if (rawControlCharacterInString(bytes) >= 0) return false;
    ThreadReader& shared = threadReader();
    std::unique_ptr<ThreadReader> own;
    ThreadReader* reader = &shared;
    if (shared.busy) {
        own = std::make_unique<ThreadReader>();
        reader = own.get();
    }
    reader->busy = true;
    struct Release {
        ThreadReader* r;
        ~Release()
        {
            r->busy = false;
            r->pool.clear();
            // Buffers past this size are let go after their document, so a pool thread
            // that once read a 5,000-row list does not keep its ten megabytes for good.
            if (r->padded.capacity() > kKeptReaderBytes) std::string().swap(r->padded);
            if (r->parser.capacity() > kKeptReaderBytes) r->parser = simdjson::ondemand::parser();
        }
    } release{reader};

    // The reader reads up to SIMDJSON_PADDING bytes past the end: use the
    // array's own spare room when it has enough, else a padded copy. The
    // room counts from the data's end (`capacity()` also counts any room
    // before the data).
    const auto size = size_t(bytes.size());
    simdjson::padded_string_view input;
    // (`data_ptr()` only reads here; Qt offers no const form of it.)
    if (const auto spare = size_t(const_cast<QByteArray&>(bytes).data_ptr().freeSpaceAtEnd());
        spare >= simdjson::SIMDJSON_PADDING) {
        input = simdjson::padded_string_view(bytes.constData(), size, size + spare);
    } else {
        reader->padded.assign(bytes.constData(), size);
        reader->padded.append(simdjson::SIMDJSON_PADDING, ' ');
        input = simdjson::padded_string_view(reader->padded.data(), size, reader->padded.size());
    }
    simdjson::ondemand::document document;
    if (reader->parser.iterate(input).get(document)) return false;
    try {
        simdjson::ondemand::value root;
        if (document.get_value().get(root)) return false;
        const Path path;
        BytesNode node(root, path, &reader->pool);
        read(node);
        node.checkUnread();
        // Anything after the document's value makes the bytes invalid.
        const char* rest = nullptr;
        return document.current_location().get(rest) == simdjson::OUT_OF_BOUNDS;
    } catch (const BytesSyntaxError&) {
        return false;
    } catch (const JsonError& error) {
        if (recordError) *recordError = error;
        return false;
    }
}

} // namespace bytes

qint64 BytesNode::int64()
{
    expect(NodeKind::number, "a whole number");
    std::string_view token = m_value.raw_json_token();
    // The raw token runs up to the next structural character; drop blanks.
    while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t'))
        token.remove_suffix(1);
    if (!token.empty() && token.find_first_of(".eE") == std::string_view::npos) {
        // An integer: exact, and refused when it leaves the int64 range at either end.
        int64_t n = 0;
        const auto error = m_value.get_int64().get(n);
        if (!error) {
            m_consumed = true;
            return n;
        }
        // The reader gives "wrong type" for digits past the int64 range.
        const bool digits = token.size() > size_t(token.front() == '-') &&
                            token.find_first_not_of("0123456789", token.front() == '-' ? 1 : 0) == std::string_view::npos;
        if (digits && (error == simdjson::INCORRECT_TYPE || error == simdjson::NUMBER_OUT_OF_RANGE))
            fail(m_path, QStringLiteral("expected a whole number that fits 64 bits"));
        bytes::failRead(error);
    }
    // A fraction or exponent form: whole and inside the range (-2^63 counts
    // as outside, as in the value form).
    double d = 0;
    if (const auto error = m_value.get_double().get(d)) bytes::failRead(error);
    m_consumed = true;
    const auto whole = toInt64(d);
    if (!whole || d <= -9223372036854775808.0) fail(m_path, QStringLiteral("expected a whole number that fits 64 bits"));
    return *whole;
}

int BytesNode::int32()
{
    const qint64 n = int64();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(m_path, QStringLiteral("expected a whole number that fits 32 bits"));
    return int(n);
}

} // namespace tolvane::json
