#pragma once
// The hosted model provider in the Settings window's "Models" section: the
// kit's picker with the desktop's own steps, GET and PUT
// "/api/home/hosted-provider" through `FleetAPI::request` (30 s), the
// answer decoded as {"provider": text}. Main thread.

#include "TolvaneKit/stores/harness/HostedProviderSelection.h"

class QWidget;

namespace tolvane {

class HostedProviderPicker;

namespace HostedProviderSettings {

QCoro::Task<HostedProviderSelection::Choice> read();
QCoro::Task<HostedProviderSelection::Choice> save(QString provider);
HostedProviderPicker* makePicker(QWidget* parent = nullptr);

} // namespace HostedProviderSettings
} // namespace tolvane
