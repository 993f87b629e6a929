#pragma once
// Short relative time texts in the abbreviated English style: "5 min. ago",
// "2 hr. ago", "3 days ago", "1 wk. ago", "in 4 mo.".
//
// The unit is the largest non-zero calendar component between the two dates
// (years, months, weeks, days, hours, minutes, seconds), counted in the local
// time zone; its value is that component alone (90 minutes is "1 hr.").

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace tolvane::RelativeTimeText {

QString abbreviated(const QDateTime& date, const QDateTime& reference);

} // namespace tolvane::RelativeTimeText
