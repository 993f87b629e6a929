#pragma once
// Which detail keys, with which value types and values, may leave the device.
// Every detail entry passes `accepts` when an event is recorded and again when
// it is encoded; entries that fail are dropped silently.

#include "TolvaneKit/telemetry/InteractionDetailValue.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tolvane::InteractionDetailContract {

/// The 28 keys that may leave the device.
const QSet<QString>& allowed();
/// The 15 keys whose values must be integers.
const QSet<QString>& numeric();
/// The 5 keys whose values must be Booleans.
const QSet<QString>& booleanKeys();
/// The six values "keyClass" may take.
const QStringList& keyClassValues();

/// Whether the entry `key` -> `value` may be kept.
bool accepts(const InteractionDetailValue& value, const QString& key);

/// The entries of `detail` that `accepts` keeps (possibly none).
InteractionDetail filtered(const InteractionDetail& detail);

} // namespace tolvane::InteractionDetailContract
