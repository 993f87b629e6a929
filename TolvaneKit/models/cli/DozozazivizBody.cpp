/*
 * Wraps the dozozaziviz settings as the body's single member. A malformed model id throws before
 * writing starts, with no CLI key to name.
 */
#include "TolvaneKit/models/cli/DozozazivizBody.h"

#include "TolvaneKit/models/cli/CliSettingsBody.h"
#include "TolvaneKit/models/cli/InvalidModelIDError.h"

namespace tolvane {

json::ObjectWriter DozozazivizBody::toWriter() const
{
    if (dozozaziviz.model && !CliSettingsBody::isValidModelID(*dozozaziviz.model))
        throw InvalidModelIDError(std::nullopt, *dozozaziviz.model);
    json::ObjectWriter w;
    w.set(QStringLiteral("dozozaziviz"), dozozaziviz.toWriter());
    return w;
}

} // namespace tolvane
