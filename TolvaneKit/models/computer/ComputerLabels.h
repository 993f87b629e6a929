#pragma once
// The words of one Computer slot's status: the status chip, the home-internet
// chip, the memory line, the name of the agent at the slot, two readings and
// the take-control pill; and the slot a Computer screen shows first. Pure:
// machine names come from the `MachineDirectory` handed in.

#include "TolvaneKit/models/computer/ComputerStatus.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"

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

/// The slot a Computer screen shows first: the first slot that needs a
/// person, else the first ready one an agent drives, else the first ready
/// one; 1 otherwise.
qint64 pickSlot(const std::optional<ComputerStatus>& status);

} // namespace ComputerLabels
} // namespace tolvane
