#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace tolvane::AppLogBuild {

/// "mac-" + short version + "+" + build version of `info`; a part that is
/// absent or not text is "?".
QString fromInfo(const QVariantMap& info);
/// The build string of this application, read afresh on every call.
QString current();

} // namespace tolvane::AppLogBuild
