#pragma once
// The owner's organisation of the fleet store's sessions: pin, unpin,
// classify, archive and restore one session, and reorder the pinned ones.
// Each single-session action stores the record the server answers with and
// then runs a visible pass. The pinned order changes at once and goes back
// when the server refuses it; overlapping reorders are numbered and only the
// newest one changes the store. Main thread; a plain value over one store.

#include "TolvaneKit/models/organizer/SessionOrganizationAction.h"
#include "TolvaneKit/models/organizer/SessionOrganizationKind.h"
#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/sessions/MergedSession.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tolvane {

class FleetStore;

class FleetOrganizationActions {
public:
    explicit FleetOrganizationActions(FleetStore* store);

    /// "Cannot archive an active/live terminal session. Detach or close the session first."
    static QString archiveRefusal();

    QCoro::Task<void> pinSession(MergedSession session) const;
    QCoro::Task<void> unpinSession(MergedSession session) const;
    QCoro::Task<void> classifySession(MergedSession session, SessionOrganizationKind kind) const;
    /// An attached session is refused before any request.
    QCoro::Task<void> archiveSession(MergedSession session, bool reviewed) const;
    QCoro::Task<void> restoreSession(MergedSession session) const;
    /// No pass follows; a refusal puts the previous order back and sets the
    /// organisation error, unless a newer reorder has started meanwhile.
    QCoro::Task<void> reorderPinnedSessions(QList<SessionTagIdentity> order) const;
    /// Shows the error's text as the organisation error.
    void reportOrganizationError(std::exception_ptr error) const;

private:
    static QCoro::Task<void> send(QPointer<FleetStore> store, MergedSession session, SessionOrganizationAction action,
                                  std::optional<SessionOrganizationKind> kind);
    static QCoro::Task<void> sendChecked(QPointer<FleetStore> store, MergedSession session,
                                         SessionOrganizationAction action, std::optional<bool> reviewed);

    QPointer<FleetStore> m_store;
};

} // namespace tolvane
