#pragma once
// What the session information sheet shows about one session besides its live
// figures, and the three texts derived from it: the line under the title
// (`headerLine`), the Status row (`statusLine`) and the shortened id
// (`shortID`). Pure; rebuilt by its producer whenever its header redraws.

#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace tolvane {

struct SessionTitleInfo {
    QString title;
    QString cliName;
    QString machineName;
    QString machineSymbol;
    std::optional<SessionType> type;
    std::optional<QDateTime> started;
    bool live = true;
    std::optional<SessionActivity> activity;
    QString sessionID;
    std::optional<QString> workingFolder;

    /// "Main session" (also for an absent type), "Worker session" or
    /// "Automation session"; with a start time " · started " and the short time
    /// (on `now`'s day in `zone`) or the abbreviated date and short time.
    QString headerLine(const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                       const QLocale& locale = QLocale()) const;
    /// "Not running" when not live; else the state's label with the trimmed
    /// phrase after " · " unless equal ignoring case ("Live · waiting for you"
    /// for a waiting session without phrase).
    QString statusLine() const;
    /// The whole id under 11 user-perceived characters, else the first 8 and "…".
    QString shortID() const;

    bool operator==(const SessionTitleInfo&) const = default;
};

} // namespace tolvane
