#pragma once
// The demo fleet's CLI management, sharing one state with the catalogue
// route ("/api/home/harnesses/catalog") and the machines x CLIs matrix of the
// sign-in demo: a hide, show, save or removal bumps the catalogue's revision
// (so the next conditional GET returns the change) and shows in the matrix.
//   POST   "/api/home/harnesses/install"  {machine, cli}: answers the command it
//                                         "types"; the CLI shows installed after
//                                         two more matrix reads;
//   POST   "/api/home/harnesses/custom"   {"form": …}: a bad form is refused 422
//                                         with its problems as "errors";
//   DELETE "/api/home/harnesses/custom?id=" a custom CLI;
//   POST   "/api/home/harnesses/hidden"   {id, hidden};
//   POST   "/api/home/harnesses/test", GET "…/test?id=&machine=": a self-test that
//                                         stays pending for three reads, then
//                                         passes or fails its steps;
//   GET/PUT "/api/home/hosted-provider", GET/PUT "/api/home/orchestration-models".
// POST "/demo/harness-fail" {"mode": "cookie_required" | "html"} makes the next
// management change answer so (a browser-session refusal, an HTML 200).

#include "homesim/HomeServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <functional>
#include <memory>

namespace tolvane::homesim {

/// The catalogue and management state the demo routes share.
class HarnessDemoState {
public:
    HarnessDemoState();

    /// The catalogue as the server lists it now (hidden ones included).
    QJsonObject catalog() const;
    QString revision() const;
    /// Adds the management state to a matrix answer: the current CLIs and an
    /// installable cell for every machine and CLI without one.
    void decorateMatrix(QJsonObject& matrix);

    struct Data;
    std::shared_ptr<Data> d;
};

/// A catalogue answer: the demo's own CLI pictures addressed by the host the
/// client reached, `revision` as the ETag, 304 for a matching If-None-Match.
SimResponse harnessCatalogAnswer(const SimRequest& request, QJsonObject catalog, const QString& revision);

void installHarnessManageDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn,
                              std::shared_ptr<HarnessDemoState> state);

} // namespace tolvane::homesim
