/*
 * Compares each scroll sample with the last accepted one to decide whether the view keeps
 * following the newest row. Reaching within 2 points of the bottom turns following on, and a
 * user's upward scroll turns it off. A re-pin is asked for only while following.
 */
#include "TolvaneKit/models/chat/ChatScrollPolicy.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

bool ChatScrollPolicy::observe(const Geometry& sample, bool userInitiated)
{
    viewportChanged = false;
    // Written as a negation so that NaN is rejected too. A rejected sample leaves the stored one
    // untouched.
    if (!(sample.viewportHeight > 0) || sample.contentHeight < 0 || !std::isfinite(sample.offset) ||
        !std::isfinite(sample.contentHeight) || !std::isfinite(sample.viewportHeight))
        return false;
    // Content 1000, viewport 400 and offset 550 leave 50; scrolling past the end gives 0.
    const double distance = std::max(0.0, sample.contentHeight - sample.viewportHeight - sample.offset);
    if (!previous) {
        distanceFromBottom = distance;
        if (distance <= 2) followsLatest = true;
        previous = sample;
        return distance > 2 && followsLatest;
    }
    const double moved = std::abs(sample.offset - previous->offset);
    const double grew = std::abs(sample.contentHeight - previous->contentHeight);
    const double resized = std::abs(sample.viewportHeight - previous->viewportHeight);
    // The sample is not stored, so slow drift adds up against the old one until it passes a
    // threshold.
    if (moved < 0.5 && grew < 1 && resized < 1) return false;
    viewportChanged = resized >= 1;
    distanceFromBottom = distance;
    // Returns before the bottom test, so a small upward scroll that ends within 2 points still
    // stops following. A resize is excluded because it can move the offset by itself.
    if (userInitiated && sample.offset < previous->offset - 0.5 && resized < 1) {
        followsLatest = false;
        previous = sample;
        return false;
    }
    if (distance <= 2) followsLatest = true;
    previous = sample;
    return (grew >= 1 || resized >= 1) && distance > 2 && followsLatest;
}

} // namespace tolvane
