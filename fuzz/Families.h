#pragma once
// The decoder families the fuzz driver feeds. Each runner takes one input and
// returns normally when every decoder either decoded it or refused it with its
// own error; a broken rule (a route that reaches another path, an error of an
// unexpected kind) is reported by throwing Finding.

#include "fuzz/Mutator.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <stdexcept>
#include <string>

namespace tolvane::fuzz {

class Finding : public std::runtime_error {
public:
    explicit Finding(const std::string& what) : std::runtime_error(what) {}
};

struct Family {
    const char* name;
    /// Makes one input from the seeds.
    QByteArray (*make)(const QList<QByteArray>& seeds, Random& random);
    /// Feeds it to the family's decoders; true when it was accepted (decoded,
    /// or read to the end without an error).
    bool (*run)(const QByteArray& input, Random& random);
};

const QList<Family>& families();

/// Before a run: finds for every decoder the seed values it accepts, and for
/// every hot answer the documents both of its readers accept. Returns the
/// decoders (and answers) without one: each needs a valid seed (a test's
/// JSON or a file in fuzz/seeds).
QStringList prepare(const QList<QByteArray>& seeds);
/// After a run: how many decoders accepted at least one input, and which never did.
void printDecoderReport();

} // namespace tolvane::fuzz
