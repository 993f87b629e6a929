#pragma once
// The two JSON readers of an answer that has both: the byte reader
// (`fromBytes`, straight from the answer's bytes) and the value reader
// (`fromJson` of `json::parse`). The generated list of byte readers
// (generate_decoders.py) instantiates `compareReaders` for every type that
// declares both, so a new hot answer is fuzzed from the build on.

#include "fuzz/Families.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/chat/SessionConversationPage.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <tuple>

namespace tolvane::fuzz {

/// Same record: by the type's equality, or by what it writes of itself.
template <class T> bool sameRecord(const T& a, const T& b)
{
    if constexpr (requires { a == b; }) return a == b;
    else if constexpr (requires { a.toJson(); }) return a.toJson() == b.toJson();
    else static_assert(sizeof(T) == 0, "a type with both JSON readers needs operator== or toJson() to be compared");
}

inline bool sameRecord(const SessionConversationPage& a, const SessionConversationPage& b)
{
    return std::tie(a.ok, a.protocolVersion, a.machine, a.cli, a.id, a.events, a.nextCursor, a.hasMore, a.liveOutput,
                    a.ownerWarning, a.resetCursor, a.nextBefore, a.latestEventId, a.resetBefore) ==
           std::tie(b.ok, b.protocolVersion, b.machine, b.cli, b.id, b.events, b.nextCursor, b.hasMore, b.liveOutput,
                    b.ownerWarning, b.resetCursor, b.nextBefore, b.latestEventId, b.resetBefore);
}

/// Both readers must agree on every input: both accept it with the same
/// record, or both refuse it with the same error (else Finding). True when
/// both accepted.
template <class T> bool compareReaders(const char* name, const QByteArray& input)
{
    std::optional<T> fromBytes, fromValue;
    QString bytesError, valueError;
    try {
        fromBytes.emplace(T::fromBytes(input));
    } catch (const JsonError& e) {
        bytesError = e.text();
    }
    try {
        fromValue.emplace(T::fromJson(json::parse(input), QString()));
    } catch (const JsonError& e) {
        valueError = e.text();
    }
    if (fromBytes.has_value() != fromValue.has_value())
        throw Finding(std::string(name) + ": the byte reader " + (fromBytes ? "accepted" : "refused") +
                      " what the value reader " + (fromValue ? "accepted" : "refused") + " (" +
                      (bytesError + valueError).toStdString() + ")");
    if (!fromBytes) {
        if (bytesError != valueError)
            throw Finding(std::string(name) + ": the readers refused with different errors: \"" +
                          bytesError.toStdString() + "\" and \"" + valueError.toStdString() + "\"");
        return false;
    }
    if (!sameRecord(*fromBytes, *fromValue)) throw Finding(std::string(name) + ": the readers read different records");
    return true;
}

struct ByteReader {
    const char* name;
    bool (*compare)(const char* name, const QByteArray& input);
};

/// Every type that reads itself both from bytes and from a value, in
/// TolvaneKit and TolvaneMac (generated at build time).
const QList<ByteReader>& byteReaders();

} // namespace tolvane::fuzz
