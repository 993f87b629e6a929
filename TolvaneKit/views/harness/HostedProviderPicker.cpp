/*
 * Connects a two-entry picker to a HostedProviderSelection that does the loading and saving.
 * Showing the widget starts a refresh of the selection; a new choice is set on the selection first
 * and then saved in a task. The selection's changed signal leads to refreshState, which updates
 * the field and the error line from it, so the widget keeps no copy of the provider.
 */
#include "TolvaneKit/views/harness/HostedProviderPicker.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

HostedProviderPicker::HostedProviderPicker(HostedProviderSelection::Load load, HostedProviderSelection::Save save, QWidget* parent)
    : QWidget(parent)
    , m_selection(new HostedProviderSelection(std::move(load), std::move(save), this))
{
    setObjectName(QStringLiteral("hosted-provider-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Filled in by section with the layout inside the rounded panel; its parentWidget is that
    // panel, which is why the field and error label are created with it as parent.
    QVBoxLayout* rows = nullptr;
    column->addWidget(harnessui::section(
        QStringLiteral("hosted-provider"), QStringLiteral("Model provider for OpenCode"),
        QStringLiteral("Used by OpenCode models that do not name a provider. Kimi, Qwen and the Tolvane CLI always use NanoGPT or your own sign-in."),
        &rows, this));
    harnessui::ChoiceField f;
    f.title = QStringLiteral("Provider");
    f.id = QStringLiteral("hosted-provider-picker");
    f.options = harnessui::options({{QStringLiteral("nanogpt"), QStringLiteral("NanoGPT (default)")},
                                    {QStringLiteral("openrouter"), QStringLiteral("OpenRouter")}});
    HostedProviderSelection* selection = m_selection;
    f.selection = {[selection] { return std::optional<QString>(selection->provider()); },
                   [this, selection](const std::optional<QString>& v) {
                       // An empty choice or the provider already set is dropped here, so picking
                       // "nanogpt" while it is current causes no save.
                       if (!v || *v == selection->provider()) return;
                       selection->setProvider(*v);
                       // The change handler: every new value asks for a save.
                       const QString key = *v;
                       // The save's token is not kept in m_reading, so hiding the widget or
                       // showing it again cancels only a read through that token, not a save under
                       // way.
                       OwnedTask::start(this, QStringLiteral("hosted provider save"),
                                        [selection, key](CancellationToken) { return selection->choose(key); });
                   }};
    f.prompt = QStringLiteral("Filter providers");
    m_field = harnessui::choice(std::move(f), rows->parentWidget());
    rows->addWidget(m_field);
    m_error = harnessui::text(QString(), QStringLiteral("hosted-provider-error"), ConsolePalette::danger, DesignFont::footnote(),
                              rows->parentWidget());
    rows->addWidget(m_error);
    connect(m_selection, &HostedProviderSelection::changed, this, &HostedProviderPicker::refreshState);
    refreshState();
}

// Reads again on each showing, so a provider changed elsewhere appears when the owner returns. An
// earlier read still held is cancelled first.
void HostedProviderPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_reading) m_reading->cancel();
    HostedProviderSelection* selection = m_selection;
    m_reading = OwnedTask::start(this, QStringLiteral("hosted provider read"),
                                 [selection](CancellationToken) { return selection->refresh(); });
}

void HostedProviderPicker::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_reading) m_reading->cancel();
    m_reading.reset();
}

// The field is enabled only once the selection is loaded, so no choice can be made through it
// before the stored value is known.
void HostedProviderPicker::refreshState()
{
    m_field->setEnabled(m_selection->loaded());
    m_field->refresh();
    m_error->setText(m_selection->error().value_or(QString()));
    // The label was built with an empty text, and its accessible name was taken from that; it has
    // to be updated by hand for a screen reader to get the message.
    m_error->setAccessibleName(m_error->text());
    m_error->setVisible(m_selection->error().has_value());
}

} // namespace tolvane
