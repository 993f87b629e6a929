#pragma once
// Demo routes of saved terminal recordings ("/api/recordings" and
// "/api/recordings/<file>"): the terminal demo's cast, a cast with colours,
// a title and an input event, one with CR LF line ends, and a long one of
// 200,000 events made on its first request. Installed after the terminal
// and tags demos, whose list route it replaces.

#include "homesim/HomeServer.h"

#include <functional>

namespace tolvane::homesim {

inline constexpr const char* kDemoColourRecordingFile = "release-checks-20261218-101500.cast";
inline constexpr const char* kDemoCRLFRecordingFile = "windows-build-20261218-111000.cast";
inline constexpr const char* kDemoLongRecordingFile = "long-soak-200000-events.cast";
inline constexpr int kDemoLongRecordingEvents = 200000;

/// The long cast's text (a header line and `events` output lines).
QByteArray demoLongRecording(int events);

void installRecordingsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
