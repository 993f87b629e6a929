#pragma once
// The demo fleet's agent skills, over one in-memory set (homesim/fixtures/skills/):
//   GET  "/api/home/skills/list"          {"ok", "skills": [...]}
//   POST "/api/home/skills/preview"       {url}: a public GitHub link gives the
//                                         fixture preview (three files, one warning)
//                                         named after the link's repository; any
//                                         other link is refused 400
//   POST "/api/home/skills/install"       {previewId}: the last preview joins the set
//   POST "/api/home/skills/check-update"  {name}: "release-notes" has an update
//                                         until it is updated
//   POST "/api/home/skills/update"        {name}
//   POST "/api/home/skills/enable"        {name, enabled}
//   POST "/api/home/skills/remove"        {name}: added skills only
//   GET  "/api/home/skills/status"        per machine and CLI, every skill of the
//                                         set; Codex on the server has
//                                         "release-notes" stale until fixed, the
//                                         Studio Mac does not answer
//   POST "/api/home/skills/fix"           {machine, cli?, dryRun: false}
// Every other method than GET carries "Origin" and a JSON body, or is refused 400.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installSkillsDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
