/*
 * Gives one session a store of its own and shares it between the chip button and the picker sheet
 * that a tap opens, so both read the same model state.
 */
#include "TolvaneKit/views/sessionmodels/SessionModelChip.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "TolvaneKit/views/sessionmodels/SessionModelChipButton.h"
#include "TolvaneKit/views/sessionmodels/SessionModelPickerSheet.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionModelChip::SessionModelChip(APIClient client, SessionConversationTarget target, Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_store(new SessionModelStore(SessionModelStore::Loaders::live(std::move(client)), clock,
                                    SessionModelStore::defaultPollIntervalMs, SessionModelStore::defaultPollAttempts, this))
{
    setObjectName(QStringLiteral("session-model-chip-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new SessionModelChipButton(*m_store, m_target, false, this);
    layout->addWidget(m_button);
    connect(m_button, &SessionModelChipButton::tapped, this, &SessionModelChip::presentPicker);
}

SessionModelChip::~SessionModelChip()
{
    // The picker inside the sheet works on *m_store by reference, so an open sheet goes before the
    // chip does.
    if (m_sheet) delete m_sheet.data();
}

void SessionModelChip::presentPicker()
{
    // A second tap while the sheet is open does nothing. Closing deletes the sheet through
    // WA_DeleteOnClose, which turns this QPointer null again and lets the next tap build a new
    // one.
    if (m_sheet) return;
    auto* picker = new SessionModelPickerSheet(*m_store, m_target, false, {});
    auto* sheet = new SheetWindow(picker, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &SessionModelPickerSheet::dismissRequested, sheet, &QDialog::reject);
    m_sheet = sheet;
    sheet->present();
}

} // namespace tolvane
