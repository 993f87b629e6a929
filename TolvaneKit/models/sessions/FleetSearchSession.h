#pragma once
// One CLI session on one machine of the fleet as the home server lists it:
// the row of the fleet-wide session search, of the session-list snapshot on
// disk, of the organizer and of the sidebar. Identified by the session
// identity key "machine|cli|id".
//
// Decoding is tolerant per field: the eleven required fields fail the row
// (a list of rows then drops it alone); tags, timestamps and annotations
// degrade to none instead of failing.

#include "TolvaneKit/core/JsonNodes.h"
#include "TolvaneKit/models/chat/SharedOptional.h"
#include "TolvaneKit/models/organizer/ParentSessionReference.h"
#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/organizer/SessionWorkerCounts.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/models/sessionactions/SessionRestartStatus.h"
#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffAnnotation.h"
#include "TolvaneKit/models/sessionlifecycle/SessionRudezSummary.h"
#include "TolvaneKit/models/sessions/FleetSearchScope.h"
#include "TolvaneKit/models/sessions/MergedSession.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <atomic>
#include <optional>

namespace tolvane {

/// A time member as sent: text kept as it is, or a JSON number kept as the
/// number and given as text only when asked ("1234.0"). Compares by its text.
class SessionTimestamp {
public:
    SessionTimestamp() = default;
    SessionTimestamp(std::optional<QString> text) : m_text(std::move(text)) {}
    static SessionTimestamp number(double value);

    bool has_value() const { return m_text.has_value() || m_number.has_value(); }
    std::optional<QString> text() const;
    bool operator==(const SessionTimestamp& other) const { return text() == other.text(); }

private:
    std::optional<QString> m_text;
    std::optional<double> m_number;
};

/// Seconds worked out from a row's times on first use, not while a list is
/// decoded. Safe to read from several threads (each may work it out once).
/// Never part of a row's equality: it follows from the times.
class LazyActivitySeconds {
public:
    LazyActivitySeconds() = default;
    LazyActivitySeconds(const LazyActivitySeconds& other) { copyFrom(other); }
    LazyActivitySeconds& operator=(const LazyActivitySeconds& other)
    {
        copyFrom(other);
        return *this;
    }
    bool operator==(const LazyActivitySeconds&) const { return true; }

    template <class Compute> std::optional<double> get(Compute&& compute) const
    {
        switch (m_state.load(std::memory_order_acquire)) {
        case kNone: return std::nullopt;
        case kValue: return m_value.load(std::memory_order_relaxed);
        default: break;
        }
        const std::optional<double> seconds = compute();
        if (seconds) m_value.store(*seconds, std::memory_order_relaxed);
        m_state.store(seconds ? kValue : kNone, std::memory_order_release);
        return seconds;
    }
    void reset() { m_state.store(kUnknown, std::memory_order_release); }

private:
    static constexpr unsigned char kUnknown = 0, kNone = 1, kValue = 2;
    void copyFrom(const LazyActivitySeconds& other)
    {
        const unsigned char state = other.m_state.load(std::memory_order_acquire);
        m_value.store(other.m_value.load(std::memory_order_relaxed), std::memory_order_relaxed);
        m_state.store(state, std::memory_order_release);
    }
    mutable std::atomic<unsigned char> m_state{kUnknown};
    mutable std::atomic<double> m_value{0};
};

class FleetSearchSession {
public:
    /// Every field but the derived activity seconds, in construction order
    /// (tags after the timestamps).
    struct Fields {
        MachineID machine;
        QString machineName;
        CLIKind cli;
        QString cliName;
        QString sessionID;
        QString title;
        bool live = false;
        bool resumable = false;
        bool local = false;
        bool attached = false;
        QString cwd;
        std::optional<QString> created;
        std::optional<QString> modified;
        std::optional<QString> lastUsedAt;
        std::optional<QStringList> tags;
        std::optional<SessionType> type;
        std::optional<ParentSessionReference> parent;
        std::optional<SessionWorkerCounts> workers;
        std::optional<SessionResumeOnRestart> resumeOnRestart;
        std::optional<SessionHandoffAnnotation> handoff;
        std::optional<SessionActivity> activity;
        std::optional<SessionRestartStatus> restart;
        std::optional<SessionRudezSummary> rudez;
    };

    FleetSearchSession() = default;
    explicit FleetSearchSession(Fields fields);

    // Fixed once the row exists (kept public as plain data).
    MachineID machine;
    QString machineName;
    CLIKind cli;
    QString cliName;
    QString sessionID;
    QString title;
    bool live = false;
    bool resumable = false;
    bool local = false;
    bool attached = false;
    QString cwd;
    std::optional<QString> modified;

    // Replaceable in place.
    std::optional<QStringList> tags;
    std::optional<SessionType> type;
    std::optional<ParentSessionReference> parent;
    std::optional<SessionWorkerCounts> workers;
    // The three largest members (800 bytes together) are rare: held on the
    // heap, so a row without them is about half its inline size.
    SharedOptional<SessionResumeOnRestart> resumeOnRestart;
    SharedOptional<SessionHandoffAnnotation> handoff;
    std::optional<SessionActivity> activity;
    std::optional<SessionRestartStatus> restart;
    SharedOptional<SessionRudezSummary> rudez;

    /// Creation time as sent (a JSON number is given as its text, "1234.0").
    std::optional<QString> created() const { return m_created.text(); }
    /// Time of last use as sent.
    const std::optional<QString>& lastUsedAt() const { return m_lastUsedAt; }
    /// Replaces the time of last use and recomputes the activity seconds.
    void setLastUsedAt(std::optional<QString> lastUsedAt);
    /// Seconds since 1970 of `lastUsedAt`, else of `created`; never encoded.
    /// Worked out on first use.
    std::optional<double> cachedActivitySeconds() const;

    static FleetSearchSession fromJson(const QJsonValue& value, const QString& path);
    /// The one member table of both forms (see core/JsonNodes.h).
    template <class Node> static FleetSearchSession readNode(Node& node);
    QJsonObject toJson() const;

    /// The session identity key.
    QString id() const;
    /// The row's machine, CLI and session id as a tag identity.
    SessionTagIdentity tagIdentity() const;
    /// `title` unless it is empty, equal to the session id or a UUID text;
    /// otherwise "Untitled <CLI> session". Never trimmed.
    QString displayTitle() const;
    /// The same session no longer running: not live, local or attached, no activity.
    FleetSearchSession ended() const;
    MergedSession mergedSession() const;
    /// The activity of a live row (`unknown` when it reports none); none when not live.
    std::optional<SessionActivity> liveActivity() const;

    /// The search predicate: scope first, then the query trimmed of white
    /// space as a case-insensitive substring of title, CLI key, CLI name,
    /// machine key, machine name, session id, working folder or a tag.
    bool matches(const QString& query, FleetSearchScope scope) const;
    /// The same with a query already trimmed (one trim per keystroke).
    bool matchesTrimmed(const QString& trimmedQuery, FleetSearchScope scope) const;

    /// The activity time, or the distant past when there is none. `ageDate` is the same.
    QDateTime activityDate() const;
    QDateTime ageDate() const { return activityDate(); }
    std::optional<QDateTime> parsedActivityDate() const;
    /// The activity seconds, or minus infinity.
    double activityTimestamp() const;
    /// Relative text of `activityDate` against `now`; empty without an activity time.
    QString relativeTime(const QDateTime& now) const;
    /// The same against the current time.
    QString relativeTime() const;

    /// Empty for the distant past; otherwise the abbreviated relative text
    /// without a trailing " ago" ("5 min."); future texts are kept ("in 3 min.").
    static QString relativeTime(const QDateTime& date, const QDateTime& reference);

    /// Whether a text is a UUID in the 8-4-4-4-12 hexadecimal form (either case).
    static bool isUuidText(const QString& text);

    bool operator==(const FleetSearchSession&) const = default;

private:
    void recomputeActivitySeconds();

    SessionTimestamp m_created;
    std::optional<QString> m_lastUsedAt;
    LazyActivitySeconds m_cachedActivitySeconds;
};

size_t qHash(const FleetSearchSession& row, size_t seed = 0);

} // namespace tolvane
