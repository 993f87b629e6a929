#pragma once
// The desktop's preferred colour scheme (the settings portal's
// "org.freedesktop.appearance color-scheme"): `unknown` until read, when the
// desktop has no preference, or when no portal answers.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QObject>

namespace tolvane {

class ColorSchemePortal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ColorSchemePortal() override = default;

    ColorScheme scheme() const { return m_scheme; }
    /// Starts reading and following the desktop (asynchronous).
    virtual void start() = 0;

    /// The portal's value: 1 prefers dark, 2 prefers light, anything else
    /// (0 = no preference) is `unknown`.
    static ColorScheme fromPortalValue(qint64 value)
    {
        switch (value) {
        case 1: return ColorScheme::dark;
        case 2: return ColorScheme::light;
        default: return ColorScheme::unknown;
        }
    }

Q_SIGNALS:
    void schemeChanged(tolvane::ColorScheme scheme);

protected:
    /// Implementations report what the desktop said.
    void setScheme(ColorScheme scheme)
    {
        if (scheme == m_scheme) return;
        m_scheme = scheme;
        Q_EMIT schemeChanged(scheme);
    }

private:
    ColorScheme m_scheme = ColorScheme::unknown;
};

} // namespace tolvane
