#pragma once

#include "TolvaneKit/networking/transport/HTTPResponseHead.h"

#include <optional>

namespace tolvane {

/// The shared answer of one coalesced attempt.
struct CoalescedResponse {
    QByteArray data;
    HTTPResponseHead response;
    std::optional<qint64> networkMilliseconds;

    friend bool operator==(const CoalescedResponse&, const CoalescedResponse&) = default;
};

} // namespace tolvane
