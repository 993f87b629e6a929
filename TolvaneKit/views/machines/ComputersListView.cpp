/*
 * Shows an "Add a computer" button and opens the setup sheet in its own window, one at a time for
 * each view. A click goes to showAdd(), which raises the open window or has present() build a new
 * one, with a client taken from the view's own model. The sheet makes a separate model for its
 * run.
 */
#include "TolvaneKit/views/machines/ComputersListView.h"

#include "TolvaneKit/components/ConsolePrimaryButton.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/machines/ComputerSetupModel.h"
#include "TolvaneKit/views/machines/ComputerSetupSheet.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ComputersListView::ComputersListView(APIClient client, Clock* clock, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_setup(new ComputerSetupModel(ComputerSetupClient(std::move(client)), clock, false, this))
    , m_clock(clock)
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("computers-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* add = new ConsolePrimaryButton(QStringLiteral("Add a computer"), this);
    add->setObjectName(QStringLiteral("computer-add"));
    add->setAccessibleName(QStringLiteral("Add a computer"));
    connect(add, &QAbstractButton::clicked, this, &ComputersListView::showAdd);
    column->addWidget(add, 0, Qt::AlignLeft);
}

ComputerSetupSheet* ComputersListView::sheet() const
{
    // The cast gives null if the window's frame is some other widget, so callers must expect null
    // even while a window is open.
    return m_window ? qobject_cast<ComputerSetupSheet*>(m_window->frame()) : nullptr;
}

void ComputersListView::showAdd()
{
    // A second click brings the open sheet forward, so a name already typed or a link already
    // created there is kept.
    if (m_window) {
        m_window->raise();
        return;
    }
    m_window = present(m_setup->clientForSheet(), m_clock, m_clipboard, this);
}

SheetWindow* ComputersListView::present(const ComputerSetupClient& client, Clock* clock, Clipboard* clipboard,
                                        QWidget* parent)
{
    auto* sheet = new ComputerSetupSheet(client, clock, clipboard);
    // The window is tied to the top-level window around the parent, not to the parent itself;
    // without a parent it stands alone.
    auto* window = new SheetWindow(sheet, parent ? parent->window() : nullptr);
    // The window deletes itself on closing, and reject() counts as closing. The test of m_window
    // in showAdd() relies on that pointer reading null afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose);
    DesignQtPalette::follow(window);
    QObject::connect(sheet, &ComputerSetupSheet::closeRequested, window, &QDialog::reject);
    window->present();
    return window;
}

} // namespace tolvane
