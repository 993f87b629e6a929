#pragma once
// Compacts a call-stack tree (JSON: "callStacks" of threads, each with
// "callStackRootFrames" and nested "subFrames") into a flat, bounded list of
// frame rows that favours the blamed thread and counts what it left out:
// {"frames": [{"thread", "depth", "threadAttributed", "binaryName", ...}],
//  "omittedFramesAtLeast": n}.

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <stdexcept>

namespace tolvane {

class CrashStackSummaryError : public std::runtime_error {
public:
    enum class Code { notJson, fileReadCorruptFile, fileWriteOutOfSpace };
    CrashStackSummaryError(Code code, const char* what) : std::runtime_error(what), m_code(code) {}
    Code code() const { return m_code; }

private:
    Code m_code;
};

namespace CrashStackSummary {

inline constexpr int rowsPerFavouredThread = 60;
inline constexpr int rowsPerOtherThread = 8;
inline constexpr int rowsInTotal = 90;
inline constexpr int framesVisitedPerThread = 4096;

/// The summary as UTF-8 text within `maximumBytes`. Throws
/// CrashStackSummaryError: bytes that are not JSON, a top level that is not
/// an object, or a limit that even an empty frame list exceeds.
QString json(const QByteArray& data, int maximumBytes, bool deepestFirst);

/// The frames, hottest ("sampleCount") first when asked (stable).
QJsonArray orderedFrames(const QJsonArray& frames, bool hottestFirst);
QJsonObject frameRow(const QJsonObject& frame, int thread, int depth, bool attributed);

} // namespace CrashStackSummary
} // namespace tolvane
