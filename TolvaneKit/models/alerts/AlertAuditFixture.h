#pragma once
// A canned page of five checked alerts and canned checker settings, so the
// alert check screen runs without a server.

#include "TolvaneKit/models/alerts/AlertAuditPage.h"
#include "TolvaneKit/models/notify/NotifySettings.h"

namespace tolvane::AlertAuditFixture {

const QString& pageJSON();
/// `pageJSON` decoded afresh on each read; none when it does not decode.
std::optional<AlertAuditPage> page();
/// enabled, "codex", "gpt-6-luna", "high", 300.
NotifyAuditCheck settings();

} // namespace tolvane::AlertAuditFixture
