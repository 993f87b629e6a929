#pragma once

namespace tolvane {

/// Result of the readiness probe of the service's public web origin.
enum class EndpointReadiness {
    legacyOnly,         // the public web origin is not proven ready
    newServiceVerified, // every discovery document validated
};

} // namespace tolvane
