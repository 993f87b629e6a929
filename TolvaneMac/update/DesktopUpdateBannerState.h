#pragma once
// What the update banner shows: a ready update (with its version), a failed
// one (with its text), the restart in progress, or nothing; and the texts of
// each. Pure values.

#include <QtCore/QString>

namespace tolvane {

struct DesktopUpdateBannerState {
    enum class Kind { ready, failed, hidden, restarting };
    Kind kind = Kind::hidden;
    QString text; // the version (ready) or the failure text (failed)

    static DesktopUpdateBannerState ready(QString version) { return {Kind::ready, std::move(version)}; }
    static DesktopUpdateBannerState failed(QString text) { return {Kind::failed, std::move(text)}; }
    static DesktopUpdateBannerState hidden() { return {}; }
    static DesktopUpdateBannerState restarting() { return {Kind::restarting, {}}; }

    QString label() const
    {
        switch (kind) {
        case Kind::ready: return QStringLiteral("Tolvane ") + text + QStringLiteral(" is ready.");
        case Kind::failed: return QStringLiteral("The Tolvane update did not finish.");
        case Kind::restarting: return QStringLiteral("Restarting Tolvane…");
        case Kind::hidden: break;
        }
        return {};
    }
    QString note() const
    {
        switch (kind) {
        case Kind::ready: return QStringLiteral("Your sessions and background services keep running.");
        case Kind::failed: return text.isEmpty() ? QStringLiteral("Something went wrong.") : text;
        case Kind::restarting:
            return QStringLiteral("Tolvane closes and reopens by itself. Your sessions and background services keep running.");
        case Kind::hidden: break;
        }
        return {};
    }

    bool operator==(const DesktopUpdateBannerState& o) const
    {
        return kind == o.kind && ((kind != Kind::ready && kind != Kind::failed) || text == o.text);
    }
};

} // namespace tolvane
