#pragma once
// The headings of transcript rows: the agent's CLI name with the model, the
// owner's profile name, and the shared row date style.

#include "TolvaneKit/models/HarnessCatalog.h"
#include "TolvaneKit/models/account/AccountProfile.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <optional>

namespace tolvane::ChatRowLabel {

/// The CLI's display name: the label of its profile in `catalog` (the
/// application context's catalogue) when it has one, "Tolvane CLI" for
/// "tolvane", else the key capitalised.
QString cliName(const QString& cli, const HarnessCatalog& catalog);
/// "<CLI name> · <model>", or the name alone without a model label.
QString title(const QString& cli, const std::optional<QString>& modelLabel, const HarnessCatalog& catalog);
/// "Assistant" becomes the agent title; any other title stays.
QString assistantTitle(const QString& proposed, const QString& cli, const std::optional<QString>& modelLabel,
                       const HarnessCatalog& catalog);
/// "You" becomes the profile's display name when it has one.
QString userTitle(const QString& proposed, const std::optional<AccountProfile>& profile);
/// The last "/"-separated part of a model id; none for a missing or empty id.
std::optional<QString> shortModel(const std::optional<QString>& model);
/// Month, day and year with two digits each, in the locale's order (01/31/25).
QString formatDate(const QDateTime& date, const QLocale& locale = QLocale());
QString formatDate(QDate date, const QLocale& locale = QLocale());
/// The date and time this computer's zone shows at an instant, as a UTC
/// value whose fields are that wall clock (read its date and time only).
QDateTime wallClock(qint64 msecsSinceEpoch);
/// A row's time: the date as `formatDate` writes it, a space and the
/// locale's short time, in this computer's zone.
QString timeCaption(qint64 msecsSinceEpoch, const QLocale& locale = QLocale());

} // namespace tolvane::ChatRowLabel
