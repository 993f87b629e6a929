/*
 * Reads machine keys from JSON and gives them one hash and one order, both taken from the raw text
 * alone. The order goes through compareCodePoints, which walks two texts in step and joins
 * surrogate pairs, so it reports equality only for texts that operator== also holds equal.
 */
#include "TolvaneKit/models/MachineID.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

std::optional<MachineID> MachineID::homeMachine() const
{
    if (isServer()) return std::nullopt;
    return *this;
}

MachineID MachineID::fromJson(const QJsonValue& value, const QString& /*path*/)
{
    if (value.isString()) return MachineID(value.toString());
    return MachineID();
}

std::strong_ordering operator<=>(const MachineID& a, const MachineID& b)
{
    return compareCodePoints(a.rawValue, b.rawValue);
}

size_t qHash(const MachineID& id, size_t seed) noexcept
{
    return qHash(id.rawValue, seed);
}

std::strong_ordering compareCodePoints(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca = a.at(i).unicode();
        char32_t cb = b.at(j).unicode();
        // Joining pairs changes the order: U+FF5E against U+1F600 is less as code points, although
        // by code units 0xFF5E exceeds 0xD83D. An unpaired surrogate is compared by its own value.
        if (QChar::isHighSurrogate(ca) && i + 1 < a.size() && a.at(i + 1).isLowSurrogate()) {
            ca = QChar::surrogateToUcs4(a.at(i), a.at(i + 1));
            ++i;
        }
        if (QChar::isHighSurrogate(cb) && j + 1 < b.size() && b.at(j + 1).isLowSurrogate()) {
            cb = QChar::surrogateToUcs4(b.at(j), b.at(j + 1));
            ++j;
        }
        if (ca != cb) return ca < cb ? std::strong_ordering::less : std::strong_ordering::greater;
        ++i;
        ++j;
    }
    const bool aDone = i >= a.size();
    const bool bDone = j >= b.size();
    if (aDone && bDone) return std::strong_ordering::equal;
    return aDone ? std::strong_ordering::less : std::strong_ordering::greater;
}

} // namespace tolvane
