#pragma once
// The demo Computer service: three remote computers (slots 1 to 3, seeded
// from fixtures/computer/computers.json) and their screen streams.
//   GET  "/api/home/computer/status"            {"ok", "limit", "keepWarm", "computers": [...]}
//   POST "/api/home/computer/start"  {"slot"}   {"ok", "state": "starting"}; "ready" after
//        TOLVANE_HOMESIM_COMPUTER_START_MS (default 1500 ms)
//   POST "/api/home/computer/stop"   {"slot"}   {"ok", "state": "off"}
//   POST "/api/home/computer/control" {"mode", "agent"?, "slot"}  {"ok", "controller"}; "human"
//        pauses the driving agent and ends the slot's wait for a person, "agent" hands back to
//        the agent given (or the paused one)
//   GET/POST "/api/home/computer/settings"      {"ok", "keepWarm"}; POST takes {"keepWarm": [n...]}
//   POST "/api/home/computer/recheck-internet" {"slot"}  {"ok", "route", "homeHealthy"}
//   POST "/api/home/computer/human-input" {"slot", "action", ...}  recorded; {"ok": true}
//   POST "/api/home/machines/repair-helper?machine=<id>"  {"ok", "health": {"ok"}} (an unknown
//        machine: "ok" false)
//   POST "/api/homesim/computer/fault" {"path", "method"?, "status", "body", "times"}: the next
//        `times` calls of that route answer `status` with `body` as it is (a test or demo fault)
//   WebSocket "/api/home/computer/stream?slot=N": signed in and same-origin only; sends a
//        "page" notice at once, then while the slot is ready one frame (0x01 + image) every
//        1000 / TOLVANE_HOMESIM_COMPUTER_FPS ms (default 4) from the frame source, when one is
//        set; records every input text frame and answers a click with a "focus" notice.
//   POST "/api/homesim/computer/focus" {"slot", "editable", "kind"?}: a scripted "focus" notice
//        on every open stream of the slot
//   POST "/api/homesim/computer/script" {"slot", "state"?, "controller"?, "agent"?, "needsHuman"?,
//        "route"?, "homeReason"?, "exitNode"?}: sets the slot's fields as given (null clears one;
//        "route" overrides the one the exit node's health gives), {"ok", "computer"}
//   POST "/api/homesim/computer/drop" {"slot", "afterFrames"}: the slot's streams close after
//        that many more frames, once (TOLVANE_HOMESIM_COMPUTER_DROP_AFTER: every stream, always)
// Malformed bodies answer 400 {"ok": false, "code": "bad_request", "error"}. Every route
// needs the sign-in.

#include "homesim/demo/DraftsDemo.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

namespace tolvane::homesim {

/// What one frame of a slot shows.
struct ComputerDemoScreen {
    int slot = 1;
    QString state;
    QString controller;
    QString pageTitle;
    QString pageUrl;
    /// The last input the slot received (empty before any).
    QJsonObject lastInput;
    qint64 frame = 0;
};

/// Encodes one frame's image (JPEG, PNG ...); empty bytes send no frame.
using ComputerFrameSource = std::function<QByteArray(const ComputerDemoScreen&)>;
/// The process-wide frame source of the stream sockets (none: no frames).
void setComputerFrameSource(ComputerFrameSource source);

void installComputerDemo(HomeServer& server, const DemoSignedIn& signedIn);

/// The input frames the stream sockets of the last installed demo received, oldest first.
QList<QJsonObject> computerDemoInputs();
/// The keep-warm list of the last installed demo.
QList<qint64> computerDemoKeepWarm();

} // namespace tolvane::homesim
