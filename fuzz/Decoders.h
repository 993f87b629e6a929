#pragma once
// The decoders the fuzz driver feeds: every type of the kit that reads itself
// from JSON (see generate_decoders.py).

#include <QtCore/QJsonValue>
#include <QtCore/QList>

namespace tolvane::fuzz {

struct Decoder {
    const char* name;
    void (*decode)(const QJsonValue& value);
};

const QList<Decoder>& decoders();

} // namespace tolvane::fuzz
