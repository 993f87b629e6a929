#pragma once
// Demo routes of Google Drive and of the Google Cloud command-line tool
// (state per server, the Drive seeded from fixtures/google/drive.json).
// Every "/api" route needs the sign-in.
//   GET  "/api/google/drive/files?q=&folderId=&pageToken="  Recent without a
//        query; "folderId=root" My Drive in pages of three ("nextPageToken"
//        "mydrive-2", "mydrive-3"; the last page repeats a file of the first);
//        a folder id its children; "q" the names holding q (any case), within
//        the folder when one is given. An unknown folder is an empty listing.
//   POST "/api/google/drive/attach" {"machine","cli","id","fileId"} -> {"ok",
//        "attachment"}: a session attachment (Docs, Sheets and Slides as PDF);
//        an unknown file 404 "file_not_found", a folder 400.
//   GET  "/demo/google/drive/thumbnail?id=…" (public): the image's thumbnail;
//        its link names the host "localhost" (a second loopback host), so a
//        fetch of it never carries this server's cookie.
//   GET  "/api/home/google-cloud/status" and POST ".../login/start", ".../login/code"
//        {"code"}, ".../project" {"project"}, ".../logout": the tool starts
//        installed and signed out; a start waits for a code ("bad-code" is
//        refused with "startAgain"), a code signs in owner@example.com with the
//        project "tolvane-demo-fleet".
//   POST "/api/homesim/google/cloud-state" {"state": "not-installed" |
//        "signed-out" | "waiting" | "signed-in"}.
// Scripted answers: POST "/api/homesim/google/script" {"route": "files" |
// "attach" | "thumbnail" | "status" | "start" | "code" | "project" | "logout",
// "answer": "403-signin" | "403" | "api-disabled" | "invalid_grant" |
// "ok-false" | "ok-false-signin" | "size-cap" | "timeout" | "hold" (no answer) |
// "500" | "500-echo" (a 500 repeating the posted code) | "404" |
// "wrong-shape" | "wrong-status" | "ok-string" | "attachment-null" | "refused" |
// "refused-bare" | "many" (5,000 files in one page) | "409-start-again" | "400-bare" | "ok-no-url" |
// "big" (a 2 MiB thumbnail) | "not-image" | "delay" (the real answer after
// 300 ms), "times": n (default 1; -1: every call)}.

#include "homesim/demo/DraftsDemo.h"

namespace tolvane::homesim {

void installGoogleDriveDemo(HomeServer& server, const DemoSignedIn& signedIn);

} // namespace tolvane::homesim
