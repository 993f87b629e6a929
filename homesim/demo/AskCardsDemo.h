#pragma once
// The demo fleet's ask cards: a card per field kind (choice, text with a
// confirm, secret, one-time code, a relayed confirm, a kind this app does not
// know, and a card whose id holds "/" and a space) on one demo session, listed
// on GET "/api/home/ask-cards" and answered, declined or dismissed on POST
// "/api/home/ask-cards/<id>/answer|decline|dismiss". A card that no longer
// waits refuses with 409 "not_waiting". Scripted sessions ("sim-ask-…") answer
// the list with an HTML 500 or a malformed list, and their answers with 409,
// an HTML 500, {"ok": false} or after 3 s. Cards are dated from install time.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

void installAskCardsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);

} // namespace tolvane::homesim
