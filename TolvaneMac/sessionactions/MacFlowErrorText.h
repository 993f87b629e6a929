#pragma once
// The owner's sentence for a failure of a desktop session flow: the desktop's
// own errors (FleetError, the hand-off coordinator's refusals) and every kit
// error the kit knows how to word.

#include <QtCore/QString>

#include <exception>

namespace tolvane::MacFlowErrorText {

QString of(const std::exception_ptr& failure);

} // namespace tolvane::MacFlowErrorText
