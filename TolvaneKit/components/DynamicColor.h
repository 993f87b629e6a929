#pragma once
// A colour with a light and a dark value, chosen each time it is drawn.
//
// The choice follows one rule everywhere: the dark value when the scheme in
// effect is dark, the light value in every other case (also `unknown`). The
// channels are fixed when the colour is made; only the choice happens at
// drawing time, so an appearance change needs nothing rebuilt.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QtGlobal>
#include <QtGui/QColor>

class QWidget;

namespace tolvane {

/// sRGB red, green, blue and opacity, each 0 to 1.
struct ColorComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    /// 0xRRGGBB; bits 24-31 are ignored; each channel becomes channel / 255.
    static constexpr ColorComponents hex(quint32 value, double opacity = 1)
    {
        return {double((value >> 16) & 0xFF) / 255.0, double((value >> 8) & 0xFF) / 255.0,
            double(value & 0xFF) / 255.0, opacity};
    }
    /// Whole 8-bit channels.
    static constexpr ColorComponents rgb8(int red, int green, int blue, double opacity = 1)
    {
        return {red / 255.0, green / 255.0, blue / 255.0, opacity};
    }

    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity)); }
    constexpr bool operator==(const ColorComponents&) const = default;
};

class DynamicColor {
public:
    constexpr DynamicColor(ColorComponents light, ColorComponents dark)
        : m_light(light)
        , m_dark(dark)
    {
    }
    /// The same value in every scheme.
    static constexpr DynamicColor fixed(ColorComponents value) { return {value, value}; }

    constexpr const ColorComponents& light() const { return m_light; }
    constexpr const ColorComponents& dark() const { return m_dark; }
    constexpr const ColorComponents& components(ColorScheme scheme) const
    {
        return scheme == ColorScheme::dark ? m_dark : m_light;
    }
    constexpr bool isAdaptive() const { return !(m_light == m_dark); }

    /// The value for `scheme`.
    QColor resolve(ColorScheme scheme) const { return components(scheme).toQColor(); }
    /// The value for the scheme in which `widget` is drawn (see Appearance::of).
    QColor resolve(const QWidget* widget) const;

    /// The colour with its opacity multiplied by `factor` in both schemes.
    constexpr DynamicColor opacity(double factor) const
    {
        return {{m_light.red, m_light.green, m_light.blue, m_light.opacity * factor},
            {m_dark.red, m_dark.green, m_dark.blue, m_dark.opacity * factor}};
    }

    constexpr bool operator==(const DynamicColor&) const = default;

private:
    ColorComponents m_light;
    ColorComponents m_dark;
};

} // namespace tolvane
