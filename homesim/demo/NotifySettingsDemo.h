#pragma once
// Demo routes of the notification settings (state per server, seeded from
// fixtures/notify-settings/):
//   GET  "/api/home/notify/settings"  {"ok", "settings"}: the canned document;
//   PUT  "/api/home/notify/settings"  a patch: each present key replaces the
//        document's, objects merged one level deep; answers the document;
//   GET  "/api/home/notify/status"    readiness and recent decisions;
//   POST "/api/home/notify/test"      Telegram delivered, push failed; the test
//        also becomes the newest recent decision;
//   POST "/api/home/notify/unmute"    {"session":{"machine","cli","id"}}: the
//        mute goes; answers the document;
//   GET/PUT "/api/home/dozozaziviz/mute"  {"duration", "until"?, "setBy"}:
//        "1h", "4h", "8h", "until_unmute", "custom" (with "until"), "off";
//   POST "/api/homesim/notify-settings/script" {"route": "settings-get" |
//        "settings-put" | "status" | "test" | "unmute" | "mute-get" |
//        "mute-put", "answer": "refused" | "refused-bare" | "html500" |
//        "wrong-type", "times": n}: the next n calls of that route answer so.
// Every route needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installNotifySettingsDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
