#pragma once
// The line of a session's RUDEZ link in its action list: a title and an
// optional caption under it.

#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessionlifecycle/SessionRudezSummary.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionRudezRowInfo {
    QString title;
    std::optional<QString> caption;

    /// Main sessions only: "RUDEZ: None" without a link, else "RUDEZ: " and
    /// the linked title (or its id) with the summary's caption. Worker,
    /// automation and untyped sessions have no line.
    static std::optional<SessionRudezRowInfo> make(std::optional<SessionType> type,
                                                   const std::optional<SessionRudezSummary>& rudez);

    bool operator==(const SessionRudezRowInfo&) const = default;
};

} // namespace tolvane
