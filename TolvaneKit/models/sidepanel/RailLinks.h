#pragma once
// Link text of the side panel into an address: text that parses with a
// scheme comes back as parsed (any scheme: opening it goes through the link
// router, which refuses what must not open); otherwise it is resolved
// against the server base, and without a base there is none.

#include <QtCore/QUrl>

#include <optional>

namespace tolvane::RailLinks {

std::optional<QUrl> resolve(const QString& text, const std::optional<QUrl>& base);
/// What the panel says when the router refuses `url` (its scheme only).
QString refusedNotice(const QUrl& url);

} // namespace tolvane::RailLinks
