#pragma once
// Joins the process's connection traces to the application: the trace bus
// (every session open and terminal connect) completes into the context's
// trace ring with the network path of the context's monitor, and the ring
// writes what it has not written yet whenever the application stops being
// active and before it quits.

namespace tolvane {

class AppContext;

namespace ConnectionTraceWiring {

void wire(AppContext& context);

} // namespace ConnectionTraceWiring

} // namespace tolvane
