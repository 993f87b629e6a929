#pragma once
// The light or dark appearance of the application.
//
// Qt 6.4 has no colour-scheme API, so one object decides: the account's own
// setting first, then the desktop portal's "color-scheme" when it can be read,
// then the lightness of the application palette. Colours are resolved against
// the scheme each time they are drawn, so a change only needs a repaint: views
// connect to `changed` (or use `follow`) and update themselves.
//
// A subtree of widgets can be held in one scheme (a fixture window, a preview,
// a snapshot) with `setSchemeOverride`; `of(widget)` answers for the nearest
// override first.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QObject>

#include <functional>

class QPalette;
class QWidget;

namespace tolvane {

class ColorSchemePortal;

class Appearance final : public QObject {
    Q_OBJECT
public:
    /// The process-wide appearance (main thread). Created on first use; it follows
    /// the application palette, and the desktop portal once the application
    /// context hands it one (`followPortal`).
    static Appearance* instance();

    /// A stand-alone appearance that follows nothing until `watchPlatform` is called
    /// or its sources are set by hand (tests).
    explicit Appearance(QObject* parent = nullptr);
    ~Appearance() override;

    /// The scheme in effect: always `light` or `dark`.
    ColorScheme scheme() const { return m_scheme; }
    bool isDark() const { return m_scheme == ColorScheme::dark; }

    /// The account's choice; `unknown` follows the desktop.
    ColorScheme accountScheme() const { return m_account; }
    void setAccountScheme(ColorScheme scheme);

    /// What the desktop portal says; `unknown` when it has no preference or cannot be read.
    ColorScheme portalScheme() const { return m_portal; }
    void setPortalScheme(ColorScheme scheme);

    /// Whether the application palette is a dark one.
    bool paletteIsDark() const { return m_paletteDark; }
    void setPaletteIsDark(bool dark);

    /// Starts following the application palette.
    void watchPlatform();
    /// Follows the desktop's colour-scheme portal (the application context
    /// hands in its platform's portal) and starts it.
    void followPortal(ColorSchemePortal* portal);

    /// The rule: the account's scheme when it names one, else the portal's, else the palette's.
    static ColorScheme resolve(ColorScheme account, ColorScheme portal, bool paletteIsDark);
    /// The portal's "org.freedesktop.appearance color-scheme" value: 1 prefers dark,
    /// 2 prefers light, anything else (0 = no preference) is `unknown`.
    static ColorScheme fromPortalValue(qint64 value);
    /// A palette is dark when its window colour is darker than mid grey.
    static bool isDarkPalette(const QPalette& palette);

    /// The scheme in which `widget` is drawn: the nearest override on it or its
    /// ancestors, else the process-wide scheme. `widget` may be null.
    static ColorScheme of(const QWidget* widget);
    /// Holds `root` and everything inside it in `scheme` (`unknown` lifts the override)
    /// and announces a change so that every view redraws.
    static void setSchemeOverride(QWidget* root, ColorScheme scheme);

    /// Calls `apply` now and after every change of the process-wide appearance, for as
    /// long as `context` lives.
    static void follow(QObject* context, std::function<void()> apply);

Q_SIGNALS:
    /// The scheme or an override changed; views redraw.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forgetOverride(QObject* root);
    void recompute();

    ColorScheme m_account = ColorScheme::unknown;
    ColorScheme m_portal = ColorScheme::unknown;
    bool m_paletteDark = false;
    ColorScheme m_scheme = ColorScheme::light;
    bool m_watching = false;
};

} // namespace tolvane
