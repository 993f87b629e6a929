#pragma once
// The decoder families the fuzz driver feeds. Each runner takes one input and
// returns normally when every decoder either decoded it or refused it with its
// own error; a broken rule (a route that reaches another path, an error of an
// unexpected kind) is reported by throwing Finding.

#include "fuzz/Mutator.h"

#include <QtCore/QByteArray>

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
    /// Feeds it to the family's decoders.
    void (*run)(const QByteArray& input, Random& random);
};

const QList<Family>& families();

} // namespace tolvane::fuzz
