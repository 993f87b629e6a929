#pragma once
// The demo fleet's session side panel: the session-rail routes (summary,
// to-dos with older notes, pages, files with links and session files,
// helpers in their four groups, tests) and the session questions. Every
// session starts from the same fixture (the backup conversation has its own
// questions, answered in its transcript); adds, to-do changes and test
// answers change that session's copy in memory. Every route can be scripted
// over with HomeServer::script.

#include "homesim/HomeServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <functional>

namespace tolvane::homesim {

void installSidePanelDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn);

/// The session files the panel lists, with their contents (served by the
/// conversation demo's session-file route).
QList<QPair<QString, QByteArray>> sidePanelDemoFiles();

inline constexpr const char* kSidePanelRailPath = "/api/home/session-rail";
inline constexpr const char* kSidePanelQuestionsPath = "/api/home/session-questions";

} // namespace tolvane::homesim
