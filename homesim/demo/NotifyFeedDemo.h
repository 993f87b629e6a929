#pragma once
// Demo routes of the notifications on this computer:
//   GET  "/api/home/notify/feed?after=&wait=&device="  the device's feed: items newer than
//        "after" at once, otherwise held up to "wait" seconds (at most 25) and answered as
//        soon as an item arrives, else with no items; {"seq", "items"}. A new demo item
//        (fixtures/notify/feed.json, in turn) arrives every few seconds
//        (TOLVANE_HOMESIM_NOTIFY_INTERVAL_MS, default 7000; 0: none);
//   POST "/api/home/notify/reply" {machine, cli, id, action, text, clientEventId}: the
//        scripted answer (ok; refused with or without "error"; a non-JSON page), else ok;
//   POST "/api/home/push/apns/register" {deviceToken, platform, env, bundleId} and
//        "/api/home/push/apns/unregister" {deviceToken}: {"ok", "devices"};
//   POST "/api/homesim/notify/item"  adds the next demo item now (or the payload given);
//   POST "/api/homesim/notify/reply-script" {"answer": "ok" | "refused" | "refused-bare"
//        | "unreadable", "times": n}: the next n replies get that answer.
// Every route needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installNotifyFeedDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
