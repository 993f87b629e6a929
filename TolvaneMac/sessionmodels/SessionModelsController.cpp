/*
 * Ties the OpenCode controls sheet to session headers and builds the choosers for a new session.
 * The constructor registers a header hook; for a matching session the hook marks the menu and
 * listens for the menu's choice, which presents the sheet. A confirmed rename in the sheet flows
 * back to the title book and the header. The choosers are a separate static path that uses no
 * controller state and keeps its widgets in step through one shared update step.
 */
#include "TolvaneMac/sessionmodels/SessionModelsController.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/models/sessionactions/SessionActionID.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/rail/SessionTitleBook.h"
#include "TolvaneKit/views/sessionmodels/ModelCatalogControl.h"
#include "TolvaneKit/views/sessionmodels/NewSessionEffortRow.h"
#include "TolvaneKit/views/sessionmodels/OpenCodeControlsSheet.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/window/WindowHost.h"
#include "TolvaneMac/window/WindowSheets.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SessionModelsController::SessionModelsController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
{
    host.addHeaderItem([this](const SessionHeaderPlace& place) { joinHeader(place); });
}

SessionModelsController::~SessionModelsController()
{
    // The sheet is presented over the host's sheet parent and is not a child of this object, so it
    // has to be deleted here. The guarded pointer is null if the sheet has already gone.
    if (m_openCode) delete m_openCode.data();
}

// Both parts must match: an "opencode" session on another machine is refused, and so is a "codex"
// session on the server.
bool SessionModelsController::isServerOpenCode(const SessionAccessTarget& target)
{
    return target.machine == MachineID::server() && target.cli.rawValue == QLatin1String("opencode");
}

void SessionModelsController::joinHeader(const SessionHeaderPlace& place)
{
    if (!isServerOpenCode(place.target) || !place.header) return;
    if (place.menu) place.menu->isOpenCode = true;
    // The header may be destroyed while the sheet is still up, so the handlers hold a guarded
    // pointer and test it before use.
    QPointer<SessionHeaderBar> header(place.header);
    const SessionAccessTarget target = place.target;
    connect(place.header, &SessionHeaderBar::headerActionChosen, this, [this, header, target](const SessionActionID& id) {
        if (id.kind() == SessionActionID::Case::openCodeControls) presentOpenCodeControls(header, target);
    });
}

void SessionModelsController::presentOpenCodeControls(QPointer<SessionHeaderBar> header, const SessionAccessTarget& target)
{
    // One sheet at a time: a second request, even for another session, does nothing until the
    // first sheet is destroyed.
    if (m_openCode) return;
    const QString title = header ? header->title() : target.title;
    auto* controls = new OpenCodeControlsSheet(target.sessionID, title, m_app.makeClient());
    controls->setMinimumSize(OpenCodeControlsSheet::minimumWidth, OpenCodeControlsSheet::minimumHeight);
    SheetWindow* sheet = WindowSheets::present(controls, m_host.sheetParent());
    connect(controls, &OpenCodeControlsSheet::doneRequested, sheet, &QDialog::accept);
    SessionTitleBook* titles = &m_app.context().sessionTitles();
    const QString key = target.id();
    // The title book is updated under the session's key even when the header is gone; only the
    // header's own title depends on it still being there.
    connect(controls, &OpenCodeControlsSheet::renamed, this, [titles, key, header](const QString& confirmed) {
        titles->rename(key, confirmed);
        if (header) header->setTitle(confirmed);
    });
    m_openCode = sheet;
}

QWidget* SessionModelsController::newSessionChoosers(TolvaneMacApp& app)
{
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("new-session-choosers"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    const QList<MachineID> machines = MachineRegistrySnapshot::activeOrderedIDs();
    // With no active machine the choosers fall back to the server, so the machine is never
    // missing. It is read once, and later registry changes do not reach choosers already built.
    const QString machine = machines.isEmpty() ? MachineID::server().rawValue : machines.first().rawValue;

    auto* cli = new QComboBox(body);
    cli->setObjectName(QStringLiteral("new-session-cli"));
    cli->setAccessibleName(QStringLiteral("CLI"));
    for (const char* key : {"claude", "codex", "gemini", "junie"}) cli->addItem(QString::fromLatin1(key));
    column->addWidget(cli);
    auto* heading = new QLabel(QStringLiteral("Model"), body);
    QFont f = heading->font();
    f.setWeight(QFont::DemiBold);
    heading->setFont(f);
    column->addWidget(heading);
    auto* model = new ModelCatalogControl(app.makeClient(), body);
    column->addWidget(model);
    auto* effort = new NewSessionEffortRow(app.makeClient(), false, body);
    column->addWidget(effort);
    column->addStretch(1);

    // The order matters: the model control gets its inputs first, because the effort row is then
    // given the selection read back from it. Reversed, the effort row would be set from the
    // selection made for the previous CLI.
    const auto apply = [model, effort, cli, machine] {
        const QString key = cli->currentText();
        model->setInputs(ModelCatalogControl::sourceFor(key), machine, key);
        effort->setInputs(machine, key, model->selection());
    };
    QObject::connect(cli, &QComboBox::currentTextChanged, body, apply);
    QObject::connect(model, &ModelCatalogControl::selectionChanged, body, apply);
    // The combo box was filled before the connections were made, so its first choice, "claude",
    // reached no handler. This call sets up both controls for it.
    apply();
    return body;
}

} // namespace tolvane
