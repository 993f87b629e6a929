#pragma once
// The words of one Computer slot's status: the status chip, the home-internet
// chip, the memory line, the name of the agent at the slot, two readings and
// the take-control pill; the slot and needs-you words and the slot a
// Computer screen shows first. Pure:
// machine names come from the `MachineDirectory` handed in.

#include "TolvaneKit/models/computer/ComputerStatus.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class ComputerTone { saved, working, waiting, live };

struct ComputerStatusLabel {
    QString text;
    ComputerTone tone = ComputerTone::saved;
    bool shimmer = false;
    friend bool operator==(const ComputerStatusLabel&, const ComputerStatusLabel&) = default;
};

struct ComputerExitLabel {
    QString text;
    bool healthy = false;
    friend bool operator==(const ComputerExitLabel&, const ComputerExitLabel&) = default;
};

struct ComputerPillAction {
    QString label;
    QString mode;
    std::optional<ComputerAgent> agent;
    QString note;
    friend bool operator==(const ComputerPillAction&, const ComputerPillAction&) = default;
};

namespace ComputerLabels {

/// "saved", "working", "waiting", "live".
QString toneName(ComputerTone tone);
std::optional<ComputerTone> toneFromName(const QString& name);

/// Shown with the home-internet chip.
QString exitNote();

ComputerStatusLabel statusLabel(const std::optional<ComputerStatus>& status, const MachineDirectory& machines);
ComputerExitLabel exitLabel(const std::optional<ComputerStatus>& status, const MachineDirectory& machines);
/// used + " MB of " + limit + " MB used" when a positive limit is known; else empty.
QString memoryNote(const std::optional<ComputerStatus>& status);
QString agentName(const std::optional<ComputerStatus>& status, const MachineDirectory& machines);
/// "An agent"; the title as stored; else cli + " on " + the machine's name.
QString agentName(const std::optional<ComputerAgent>& agent, const MachineDirectory& machines);
bool needsTailscaleSignIn(const std::optional<ComputerStatus>& status);
bool watchedByAgent(const std::optional<ComputerStatus>& status);
ComputerPillAction pillAction(const std::optional<ComputerStatus>& status,
                              const std::optional<ComputerAgent>& rememberedAgent, bool compact,
                              const MachineDirectory& machines);

// Slot and needs-you words (ComputerSlotLabels.cpp). Words of the status are
// compared exactly as sent: "Ready" is not "ready", "CAPTCHA" has no kind words.

/// The words of each needs-you kind: "captcha" → "a CAPTCHA", "passkey" →
/// "a passkey prompt", "sms_code" → "a text-message code", "payment" →
/// "a payment", "login" → "a login".
const QHash<QString, QString>& kindWords();
/// The status waits for a person.
bool needsYou(const std::optional<ComputerStatus>& status);
/// The needs-you note when it has a white-space character in it; else empty.
QString needsYouNote(const std::optional<ComputerStatus>& status);
/// "<agent> needs you: <words>[ on <host>]. Take control, then Give back."
QString needsYouWords(const std::optional<ComputerStatus>& status, const MachineDirectory& machines);
/// Who holds a slot: "Free", "Off", "Starting…", "You", "An agent", "Codex: <title>" or the agent's name.
QString slotWho(const std::optional<ComputerStatus>& status, const MachineDirectory& machines);
/// "ready", "starting", else "off".
QString slotState(const std::optional<ComputerStatus>& status);
/// "Needs you", or "Needs you · n" for a count of 2 or more.
QString needsYouBadge(const std::optional<ComputerStatus>& status);
/// Ready, and driven by an agent or the owner, or leased.
bool inUse(const std::optional<ComputerStatus>& status);
/// The pool line over every slot: "Needs you", "k of n in use", "Ready",
/// "Starting…", "Off"; the status label of the whole answer without computers.
ComputerStatusLabel poolLabel(const std::optional<ComputerStatus>& status, const MachineDirectory& machines);

/// The slot a Computer screen shows first: the first slot that needs a
/// person, else the first ready one an agent drives, else the first in use,
/// else the first ready one; 1 otherwise (and for a slot without a number).
qint64 pickSlot(const std::optional<ComputerStatus>& status);

} // namespace ComputerLabels
} // namespace tolvane
