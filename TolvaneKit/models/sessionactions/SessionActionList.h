#pragma once
// The ordered list of what can be done to one session, built from its facts.
// A pure function of the context, the CLI display names and the icon map read
// at the time of the call.

#include "TolvaneKit/models/sessionactions/SessionActionContext.h"
#include "TolvaneKit/models/sessionactions/SessionActionItem.h"

#include <QtCore/QList>

namespace tolvane::SessionActionList {

/// Never empty: rename, pin or unpin, change type, archive or restore,
/// delete and copy are always there.
QList<SessionActionItem> build(const SessionActionContext& context);

/// The 27 plain identifiers in the order `build` can emit them at the top level.
const QList<SessionActionID>& canonicalOrder();

/// The control row's title for a place: "Control here — session stays on <place>".
QString controlHereTitle(const QString& placeName);
/// The control row's title for a local terminal.
QString takeOverTitle();

} // namespace tolvane::SessionActionList
