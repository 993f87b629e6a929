#pragma once
// What one read of the fleet status report gave: the report, a failure with
// the text the owner sees, or no usable sign-in. Compared by case and payload.

#include "TolvaneKit/models/notify/DozozazivizStatus.h"

#include <QtCore/QString>

#include <variant>

namespace tolvane {

struct FleetStatusResult {
    /// The server answered with a report.
    struct Status {
        DozozazivizStatus report;
        bool operator==(const Status&) const = default;
    };
    /// No report was read; `text` is shown to the owner.
    struct Failed {
        QString text;
        bool operator==(const Failed&) const = default;
    };
    /// No usable session cookie, or the server says the owner is signed out.
    struct NeedsSignIn {
        bool operator==(const NeedsSignIn&) const = default;
    };

    std::variant<Status, Failed, NeedsSignIn> value = NeedsSignIn{};

    static FleetStatusResult status(DozozazivizStatus report) { return {Status{std::move(report)}}; }
    static FleetStatusResult failed(QString text) { return {Failed{std::move(text)}}; }
    static FleetStatusResult needsSignIn() { return {NeedsSignIn{}}; }

    /// The report, or null for the other two cases.
    const DozozazivizStatus* report() const
    {
        const auto* s = std::get_if<Status>(&value);
        return s ? &s->report : nullptr;
    }
    /// The failure text, or null for the other two cases.
    const QString* failure() const
    {
        const auto* f = std::get_if<Failed>(&value);
        return f ? &f->text : nullptr;
    }
    bool isSignInNeeded() const { return std::holds_alternative<NeedsSignIn>(value); }

    bool operator==(const FleetStatusResult&) const = default;
};

} // namespace tolvane
