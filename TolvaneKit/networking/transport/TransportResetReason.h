/*
 * Declares three causes of a transport reset and their conversions to and from text, where parsing
 * may yield no value.
 */
#pragma once

#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class TransportResetReason { status0Twice, pathChange, vpnChange };

QString toString(TransportResetReason reason);
std::optional<TransportResetReason> transportResetReasonFromString(const QString& raw);

} // namespace tolvane
