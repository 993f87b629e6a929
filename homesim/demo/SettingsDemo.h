#pragma once
// Demo routes of the Settings window's catalog:
//   GET  "/api/home/settings/catalog"  the built-in catalog with the demo's
//        current "values" and a section badge (fixtures/settings/catalog.json);
//   POST "/api/homesim/settings/script" {"answer": "500" | "malformed",
//        "times": n}: the next n catalog reads fail with a 500 or answer a
//        catalog without "badges".
// Every route needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installSettingsDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
