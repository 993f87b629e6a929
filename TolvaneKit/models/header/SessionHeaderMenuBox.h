#pragma once
// The state of one session header's actions menu, handed by reference from the
// header to the window's session list: which header items apply (`context`,
// replaceable), the helper-traffic switch (absent on surfaces without one) and
// the action that performs a chosen item. It travels in the user information
// of "TolvaneSessionActionsRequested" under "headerMenu", recognised by its
// type (`SessionActionsRequest`). Main thread only.

#include "TolvaneKit/models/sessionactions/SessionActionID.h"
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"

#include <QtCore/QMetaType>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class SessionHeaderMenuBox {
public:
    /// A two-way binding to a flag: read and write.
    struct FlagBinding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    using Run = std::function<void(const SessionActionID&)>;

    SessionHeaderMenuBox(SessionHeaderMenuContext context, std::optional<FlagBinding> showHelperTraffic, Run run)
        : m_context(std::move(context))
        , m_showHelperTraffic(std::move(showHelperTraffic))
        , m_run(std::move(run))
    {
    }

    const SessionHeaderMenuContext& context() const { return m_context; }
    void setContext(SessionHeaderMenuContext context) { m_context = std::move(context); }
    const std::optional<FlagBinding>& showHelperTraffic() const { return m_showHelperTraffic; }
    /// Performs `id` (nothing when no action was given).
    void run(const SessionActionID& id) const
    {
        if (m_run) m_run(id);
    }

private:
    SessionHeaderMenuContext m_context;
    std::optional<FlagBinding> m_showHelperTraffic;
    Run m_run;
};

using SessionHeaderMenuBoxRef = std::shared_ptr<SessionHeaderMenuBox>;

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::SessionHeaderMenuBoxRef)
