#pragma once
// What every page view of a window shares: the pages client (made per use
// from the signed-in server's client; none while signed out), the URL
// session page reads go out on, the record cache, the signed-in identity as
// pages see it, the clock, the error outbox, the link opener and clipboard,
// and the window's notice of saved answers. The window's link host owns it.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/pages/PagesAPI.h"

#include <functional>
#include <optional>

namespace tolvane {

class Clipboard;
class Clock;
class ErrorOutbox;
class PageMetadataCache;
class PageSentNotice;
class PagesIdentity;
class URLOpener;
class URLSession;

struct PagesEnvironment {
    std::function<std::optional<APIClient>()> client;
    URLSession* session = nullptr;
    PageMetadataCache* cache = nullptr;
    PagesIdentity* identity = nullptr;
    Clock* clock = nullptr;
    ErrorOutbox* errors = nullptr;
    URLOpener* opener = nullptr;
    Clipboard* clipboard = nullptr;
    PageSentNotice* sent = nullptr;

    /// The pages client, or none while signed out.
    std::optional<PagesAPI> api() const
    {
        if (!client || !session) return std::nullopt;
        std::optional<APIClient> made = client();
        if (!made) return std::nullopt;
        return PagesAPI(*made, session);
    }
};

} // namespace tolvane
