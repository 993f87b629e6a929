#include "TolvaneMac/sidebar/MacSessionActionSheet.h"

#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/components/TNSheet.h"
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MacSessionActionSheet::MacSessionActionSheet(SessionAccessTarget target, const QList<FleetSearchSession>& rows,
                                             const QList<SessionOrganizationEntry>& entries,
                                             MacOrganizerActions actions, std::function<void()> onClose,
                                             QWidget* parent, SessionHeaderMenuBoxRef headerMenu)
    : QWidget(parent), m_target(std::move(target))
{
    setObjectName(QStringLiteral("session-action-sheet"));
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);

    std::optional<FleetSearchSession> row;
    for (const FleetSearchSession& r : rows)
        if (SessionAccessTarget::fromRow(r).id() == m_target.id()) row = r;
    bool pinned = false;
    bool archived = false;
    for (const SessionOrganizationEntry& e : entries) {
        if (e.orgKey() != m_target.id()) continue;
        pinned = e.isPinned();
        archived = e.isArchived();
    }

    const auto button = [content, list](const QString& name, const QString& text, TNPillButton::Kind kind,
                                        std::function<void()> action) {
        auto* b = new TNPillButton(kind, text, content);
        b->setObjectName(name);
        b->setAccessibleName(text);
        QObject::connect(b, &QAbstractButton::clicked, content, [action] { action(); });
        list->addWidget(b);
    };
    using K = TNPillButton::Kind;
    if (row) {
        const FleetSearchSession r = *row;
        const SessionAccessTarget t = m_target;
        if (actions.open) button(QStringLiteral("action-open"), QStringLiteral("Open"), K::primary, [actions, r] { actions.open(r); });
        if (actions.control)
            button(QStringLiteral("action-control"), QStringLiteral("Open terminal"), K::secondary, [actions, r] { actions.control(r); });
        if (actions.viewOnly && r.live)
            button(QStringLiteral("action-view-only"), QStringLiteral("View only"), K::secondary, [actions, t] { actions.viewOnly(t); });
        if (actions.organize) {
            const auto pinAction = pinned ? SessionOrganizationAction::unpin : SessionOrganizationAction::pin;
            button(QStringLiteral("action-pin"), pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), K::secondary,
                   [actions, r, pinAction] { actions.organize(r, pinAction, std::nullopt); });
            const auto archiveAction = archived ? SessionOrganizationAction::restore : SessionOrganizationAction::archive;
            button(QStringLiteral("action-archive"), archived ? QStringLiteral("Restore") : QStringLiteral("Archive"),
                   K::secondary, [actions, r, archiveAction] { actions.organize(r, archiveAction, std::nullopt); });
        }
        if (actions.resumeOn)
            button(QStringLiteral("action-resume-on"), QStringLiteral("Resume on another machine…"), K::secondary,
                   [actions, t] { actions.resumeOn(t); });
        if (actions.manageOpenCode && r.cli == CLIKind::opencode()) {
            button(QStringLiteral("action-opencode-rename"), QStringLiteral("Rename OpenCode session…"), K::secondary,
                   [actions, t, r] {
                       actions.manageOpenCode({t, MacOpenCodeManagementRequest::Operation::rename, r.live});
                   });
        }
        if (actions.kill && r.live)
            button(QStringLiteral("action-kill"), QStringLiteral("Stop session"), K::destructive, [actions, t] { actions.kill(t); });
        if (actions.deleteSaved)
            button(QStringLiteral("action-delete"), QStringLiteral("Delete…"), K::destructive, [actions, r] { actions.deleteSaved(r); });
    }
    // Opened from a session header: the items that belong to the open screen
    // (select messages, history, stop, view toggles), performed by the header
    // once the sheet has closed.
    if (headerMenu) {
        for (const SessionActionItem& item : SessionHeaderMenu::extras(headerMenu->context())) {
            const SessionActionID id = item.id();
            const std::function<void()> close = onClose;
            QString text = item.title();
            if (item.isOn) text = (*item.isOn ? QStringLiteral("✓ ") : QString()) + text;
            button(QStringLiteral("action-header-") + id.debugName(), text, K::secondary, [headerMenu, id, close] {
                if (close) close();
                headerMenu->run(id);
            });
            if (item.isDisabled) list->itemAt(list->count() - 1)->widget()->setEnabled(false);
        }
    }
    if (!row) {
        auto* missing = new QLabel(QStringLiteral("This session is not in the list right now."), content);
        missing->setWordWrap(true);
        list->addWidget(missing);
    }

    auto* sheet = new TNSheet(m_target.title.isEmpty() ? m_target.sessionID : m_target.title, std::move(onClose), content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet);
    setMinimumWidth(360);
}

} // namespace tolvane
