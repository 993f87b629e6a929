#pragma once
// A snapshot of the visible state of the application. Comparing the snapshot
// taken after a click with the one before it tells whether the click did
// anything.

#include "TolvaneKit/telemetry/InteractionEvent.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct StateSignature {
    /// Name of the screen shown.
    QString screen;
    /// Id of the CLI session the view shows.
    std::optional<QString> activeSession;
    /// Names of the presented sheets, in order.
    QStringList presentedSheets;
    /// Length of the message composer's text, never below 0.
    qint64 composerLength = 0;
    /// A text input holds the keyboard focus.
    bool firstResponder = false;
    bool terminalSocketOpen = false;
    /// Server requests started and not yet reported done, never below 0.
    qint64 requestsInFlight = 0;
    /// Fingerprint of the window's view tree.
    qint64 viewTreeRevision = 0;

    /// `responded` when any field differs from `earlier`, else `noStateChange`.
    InteractionOutcome outcome(const StateSignature& earlier) const
    {
        return *this == earlier ? InteractionOutcome::noStateChange : InteractionOutcome::responded;
    }

    bool operator==(const StateSignature&) const = default;
};

} // namespace tolvane
