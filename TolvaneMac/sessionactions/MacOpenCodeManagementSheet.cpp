#include "TolvaneMac/sessionactions/MacOpenCodeManagementSheet.h"

#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/networking/sessionactions/OpenCodeControlService.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionDeletionService.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/views/sessionrows/SessionRowMenuText.h"
#include "TolvaneMac/sessionactions/MacFlowErrorText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

using OpenCodeOperation = MacOpenCodeManagementRequest::Operation;

} // namespace

QString MacOpenCodeManagementSheet::headline(const MacOpenCodeManagementRequest& request)
{
    if (request.operation == OpenCodeOperation::deleteSaved) return QStringLiteral("Delete conversation");
    return OpenCodeControlService::renameLabel(request.target.sessionID);
}

QString MacOpenCodeManagementSheet::placeLine(const SessionAccessTarget& target)
{
    const std::optional<MachineRow> row = MachineRegistrySnapshot::row(target.machine);
    return QStringLiteral("OpenCode \u00B7 ") + (row ? row->name : target.machine.rawValue);
}

QString MacOpenCodeManagementSheet::renamedMessage(const QString& id, const QString& title)
{
    if (OpenCodeControlService::renameIsDisplayOnly(id))
        return QStringLiteral("Tolvane display name changed to ") + title + QLatin1Char('.');
    return QStringLiteral("Renamed to ") + title + QLatin1Char('.');
}

MacOpenCodeManagementSheet::MacOpenCodeManagementSheet(MacOpenCodeManagementRequest request,
                                                       std::function<APIClient()> makeClient, QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_makeClient(std::move(makeClient))
{
    setObjectName(QStringLiteral("opencode-management-sheet"));
    setFixedWidth(440);
    const SessionAccessTarget& target = m_request.target;
    const bool rename = m_request.operation == OpenCodeOperation::rename;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    QLabel* head = wrappedLabel(headline(m_request), DesignFont::system(17, QFont::DemiBold), nullptr, this);
    head->setObjectName(QStringLiteral("opencode-management-headline"));
    v->addWidget(head);
    v->addWidget(wrappedLabel(target.title, DesignFont::headline(), nullptr, this));
    v->addWidget(wrappedLabel(placeLine(target), DesignFont::body(), &SystemColors::secondary, this));
    if (rename) {
        m_field = new QLineEdit(target.title, this);
        m_field->setObjectName(QStringLiteral("opencode-management-title"));
        m_field->setPlaceholderText(QStringLiteral("Session name"));
        m_field->setAccessibleName(QStringLiteral("Session name"));
        v->addWidget(m_field);
        if (OpenCodeControlService::renameIsDisplayOnly(target.sessionID)) {
            m_notice = wrappedLabel(
                QStringLiteral("Changes the name shown in Tolvane only; the OpenCode conversation title is unchanged."),
                DesignFont::footnote(), &SystemColors::secondary, this);
            v->addWidget(m_notice);
        }
        connect(m_field, &QLineEdit::textChanged, this, [this] { updateView(); });
    } else {
        m_notice = wrappedLabel(
            m_request.isLive ? QStringLiteral("This session is running. Use Kill session first; its saved conversation will "
                                              "remain available to delete afterward.")
                             : QStringLiteral("A private backup is created on the owner before this saved conversation is deleted."),
            DesignFont::body(), nullptr, this);
        v->addWidget(m_notice);
    }
    m_errorLabel = wrappedLabel(QString(), DesignFont::body(), &ConsolePalette::danger, this);
    m_errorLabel->setObjectName(QStringLiteral("opencode-management-error"));
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(m_errorLabel);
    auto* row = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("opencode-management-cancel"));
    row->addWidget(m_cancel);
    row->addStretch(1);
    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("opencode-management-action"));
    m_action->setDefault(true);
    row->addWidget(m_action);
    v->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    connect(m_action, &QPushButton::clicked, this, [this] { perform(); });
    updateView();
}

void MacOpenCodeManagementSheet::updateView()
{
    const bool rename = m_request.operation == OpenCodeOperation::rename;
    if (rename) {
        m_action->setText(m_busy ? QStringLiteral("Saving\u2026") : QStringLiteral("Save"));
        m_action->setEnabled(!m_busy && !m_field->text().trimmed().isEmpty());
    } else {
        m_action->setText(m_busy ? QStringLiteral("Deleting\u2026") : QStringLiteral("Delete saved conversation"));
        m_action->setEnabled(!m_busy && !m_request.isLive);
    }
    m_action->setAccessibleName(m_action->text());
    m_cancel->setEnabled(!m_busy);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
}

void MacOpenCodeManagementSheet::perform()
{
    if (m_busy) return;
    if (m_request.operation == OpenCodeOperation::deleteSaved && m_request.isLive) return;
    m_busy = true;
    m_error.reset();
    updateView();
    QPointer<MacOpenCodeManagementSheet> self(this);
    const MacOpenCodeManagementRequest request = m_request;
    const QString title = m_field ? m_field->text().trimmed() : QString();
    const APIClient client = m_makeClient();
    // The operation finishes even when the sheet closes meanwhile.
    OwnedTask::start(QCoreApplication::instance(), QStringLiteral("OpenCode management"),
                     [self, request, title, client](CancellationToken) -> QCoro::Task<void> {
                         std::optional<QString> message;
                         QString failure;
                         try {
                             const SessionAccessTarget& t = request.target;
                             if (request.operation == OpenCodeOperation::rename) {
                                 QCoro::Task<QString> rename =
                                     OpenCodeControlService(client).rename(t.sessionID, title, t.machine);
                                 const QString confirmed = co_await std::move(rename);
                                 message = renamedMessage(t.sessionID, confirmed);
                             } else {
                                 QCoro::Task<bool> remove = SessionDeletionService(client).deleteSession(t.machine, t.cli, t.sessionID);
                                 co_await std::move(remove);
                                 message = QStringLiteral("Deleted ") + t.title + QStringLiteral(" after creating a private backup.");
                             }
                         } catch (...) {
                             failure = MacFlowErrorText::of(std::current_exception());
                         }
                         if (!message)
                             Log::failure(QStringLiteral("OpenCode %1 failed: %2")
                                              .arg(MacOpenCodeManagementRequest::rawValue(request.operation), failure));
                         if (!self) co_return;
                         if (message) {
                             Q_EMIT self->completed(*message);
                             Q_EMIT self->closeRequested();
                         } else {
                             self->m_error = failure;
                         }
                         if (!self) co_return;
                         self->m_busy = false;
                         self->updateView();
                         Q_EMIT self->finished();
                     });
}

QAction* MacOpenCodeManagementActions::add(QMenu* menu, const SessionAccessTarget& target, bool isLive,
                                           std::function<void(const MacOpenCodeManagementRequest&)> select)
{
    if (!(target.cli == CLIKind::opencode())) return nullptr;
    QAction* action =
        SessionRowMenuText::addAction(menu, OpenCodeControlService::renameLabel(target.sessionID), QStringLiteral("pencil"));
    const MacOpenCodeManagementRequest request{target, MacOpenCodeManagementRequest::Operation::rename, isLive};
    QObject::connect(action, &QAction::triggered, menu, [request, select] {
        if (select) select(request);
    });
    return action;
}

} // namespace tolvane
