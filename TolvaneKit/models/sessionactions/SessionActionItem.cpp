/*
 * Builds a row from its parts and settles whether it starts out disabled.
 */
#include "TolvaneKit/models/sessionactions/SessionActionItem.h"

namespace tolvane {

// isDisabled reads the member disabledReason, which is declared and so initialised before it; even
// an empty reason text disables the row.
SessionActionItem::SessionActionItem(SessionActionID id, QString title, QString systemImage, Role role,
                                     std::optional<QString> disabledReason, bool disabled, std::optional<bool> isOn,
                                     QList<SessionActionItem> children)
    : role(role)
    , disabledReason(std::move(disabledReason))
    , isDisabled(disabled || this->disabledReason.has_value())
    , isOn(isOn)
    , children(std::move(children))
    , m_id(std::move(id))
    , m_title(std::move(title))
    , m_systemImage(std::move(systemImage))
{
}

} // namespace tolvane
