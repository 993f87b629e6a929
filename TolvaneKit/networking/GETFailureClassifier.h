#pragma once
// How a failed GET looks to the resume network policy: whether its error
// means "cancelled", a status-0 transport failure, or a resume-transient
// failure (timed out, connection lost, cancelled).

#include "TolvaneKit/networking/transport/GETFailure.h"

#include <exception>

namespace tolvane::GETFailureClassifier {

/// Timed out (as a transport error or a URL error), connection lost, or cancelled.
bool isResumeTransient(std::exception_ptr error);
/// A status-0 failure of a GET: below HTTP and not a cancellation or a
/// plain "no network" condition.
bool isStatusZeroGETFailure(std::exception_ptr error);
GETFailure classify(std::exception_ptr error);

} // namespace tolvane::GETFailureClassifier
