#pragma once
// The session organizer's demo routes: organisation entries (read, actions,
// pinned order), the workers of a session, type changes and session tags
// (index, add, remove, clean-up with a dry run), with state kept in memory
// for the life of the server. With a generated fleet size above zero the
// session search also serves that many seeded extra sessions.

#include "homesim/HomeServer.h"

#include <QtCore/QJsonArray>

#include <functional>

namespace tolvane::homesim {

/// Wraps a handler so it answers only signed-in requests.
using SignedInGuard = std::function<HomeServer::Handler(HomeServer::Handler)>;

/// Extra generated sessions the next installs serve (0: none), and their seed.
void setOrganizerDemoGeneratedSessions(int count, quint32 seed = 20250302);

void installOrganizerDemo(HomeServer& server, const SignedInGuard& signedIn);

/// `count` session rows spread over the four demo machines, the same for the
/// same seed: mains, workers under generated parents, automation runs.
QJsonArray generatedDemoSessions(int count, quint32 seed);

} // namespace tolvane::homesim
