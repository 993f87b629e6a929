#pragma once
// Version numbers of agent CLIs: pulling a clean version out of whatever a CLI
// prints, parsing it, and ordering two versions (pre-releases before their
// release, numeric identifiers by value, others by code unit).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane::CLIVersionCompare {

struct Parsed {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    /// Pre-release identifiers in order; empty for a release.
    QStringList pre;

    friend bool operator==(const Parsed&, const Parsed&) = default;
};

/// The bare version number in a text ("tool-cli 0.46.0" -> "0.46.0",
/// "v1.2.3-beta.1+build.5" -> "1.2.3-beta.1"); a text without one comes back
/// with only a leading "v" dropped and cut at "+", "(" or white space.
std::optional<QString> plain(const std::optional<QString>& text);

/// Major, minor, optional patch and pre-release of a text; none when it holds
/// no usable version or a numeric part does not fit 64 bits.
std::optional<Parsed> parse(const std::optional<QString>& text);

/// -1 when a is older than b, 0 when equal, 1 when newer; none when either
/// side does not parse.
std::optional<int> compare(const std::optional<QString>& a, const std::optional<QString>& b);
/// The same for two parsed versions.
int compare(const Parsed& a, const Parsed& b);

/// True exactly when `compare(installed, latest)` is -1.
bool isBehind(const std::optional<QString>& installed, const std::optional<QString>& latest);

/// A decimal integer that fits 64 bits: an optional "+" or "-", then one or
/// more ASCII digits and nothing else.
std::optional<qint64> parseInteger(QStringView text);

} // namespace tolvane::CLIVersionCompare
