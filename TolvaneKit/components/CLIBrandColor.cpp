/*
 * Both lookups end in fromCatalogueColor, which turns a catalogue string into an opaque colour.
 * forKind asks a callback for the string and of reads it from the kind's catalogue profile. An
 * absent callback, profile, colour or well-formed value leads to the same fallback grey, so
 * callers need no error path.
 */
#include "TolvaneKit/components/CLIBrandColor.h"

namespace tolvane::CLIBrandColor {

QColor fallback()
{
    return QColor::fromRgbF(0.42f, 0.42f, 0.42f, 1.0f);
}

QColor fromCatalogueColor(const std::optional<QString>& color)
{
    if (!color) return fallback();
    QStringView hex(*color);
    while (hex.startsWith(QLatin1Char('#'))) hex = hex.mid(1);
    while (hex.endsWith(QLatin1Char('#'))) hex = hex.chopped(1);
    if (hex.size() != 6) return fallback();
    // The digits are checked one by one because toUInt in base 16 also takes a "0x" prefix:
    // "0x12ab" has six characters and would pass as a number.
    for (const QChar ch : hex) {
        const bool digit = (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
        if (!digit) return fallback();
    }
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok) return fallback();
    // Red is the top byte: "#FF8000" gives red 255, green 128 and blue 0, each divided by 255.
    return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
        float(value & 0xFF) / 255.0f, 1.0f);
}

QColor forKind(const QString& key, const std::function<std::optional<QString>(const QString&)>& catalogueColor)
{
    return fromCatalogueColor(catalogueColor ? catalogueColor(key) : std::nullopt);
}

QColor of(const CLIKind& kind, const HarnessCatalog& catalog)
{
    const std::optional<HarnessProfile> profile = catalog.profile(kind.rawValue);
    return fromCatalogueColor(profile ? profile->color : std::nullopt);
}

} // namespace tolvane::CLIBrandColor
