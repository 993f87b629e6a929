#pragma once
// "Model provider for OpenCode": the hosted provider as a picker field
// ("NanoGPT (default)", "OpenRouter"), disabled until the server's value was
// read; it reads on every showing and saves every change; a failure shows
// in red under the field. Owns its selection. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/stores/harness/HostedProviderSelection.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

template <class Value> class FilterablePickerRow;

class HostedProviderPicker : public QWidget {
    Q_OBJECT
public:
    HostedProviderPicker(HostedProviderSelection::Load load, HostedProviderSelection::Save save, QWidget* parent = nullptr);

    HostedProviderSelection* selection() const { return m_selection; }
    FilterablePickerRow<QString>* field() const { return m_field; }
    QLabel* errorLine() const { return m_error; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshState();

    HostedProviderSelection* m_selection;
    std::optional<CancellationToken> m_reading;
    FilterablePickerRow<QString>* m_field = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace tolvane
