#pragma once
// The one road to a saved recording's content ("/api/recordings/" + the file
// name as one escaped path segment, "/" escaped too), shared by the terminal
// tab's player and the settings player. A name that is empty, "." or "..",
// or that holds a control character, throws APIError::badURL before any
// request is made.

#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane::RecordingRoute {

Endpoint content(const QString& file);

} // namespace tolvane::RecordingRoute
