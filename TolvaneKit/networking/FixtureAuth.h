#pragma once
// The provider of clients that run on canned data: adds nothing, never
// throws, and a refusal does nothing.

#include "TolvaneKit/networking/AuthProvider.h"
#include "TolvaneKit/networking/transport/URLRequest.h"

namespace tolvane {

class FixtureAuth final : public AuthProvider {
public:
    QCoro::Task<URLRequest> authorize(URLRequest request) const override { co_return request; }
    QCoro::Task<void> signOut() const override { co_return; }
    QCoro::Task<void> handleUnauthorized(std::optional<QString>) const override { co_return; }
};

} // namespace tolvane
