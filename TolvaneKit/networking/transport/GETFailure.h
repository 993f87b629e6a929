#pragma once
// How the resume policy sees a failed GET: whether its error means
// "cancelled", a status-0 transport failure, or a resume-transient failure
// (timed out, connection lost, cancelled).

namespace tolvane {

struct GETFailure {
    bool cancelled = false;
    bool statusZero = false;
    bool transient = false;
    friend bool operator==(const GETFailure&, const GETFailure&) = default;
};

} // namespace tolvane
