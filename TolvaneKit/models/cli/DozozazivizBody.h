#pragma once
// Body of PUT "/api/cli-settings" that saves the dozozaziviz:
// {"dozozaziviz": {...}}.

#include "TolvaneKit/models/cli/DozozazivizSettings.h"

namespace tolvane {

struct DozozazivizBody {
    DozozazivizSettings dozozaziviz;

    static DozozazivizBody make(const DozozazivizSettings& settings) { return {settings}; }

    /// One member, "dozozaziviz", with absent settings left out.
    /// Throws InvalidModelIDError instead of writing a malformed model id.
    json::ObjectWriter toWriter() const;
    QJsonObject toJson() const { return toWriter().toObject(); }
    QByteArray toJsonBytes() const { return toWriter().toOrderedBytes(); }

    friend bool operator==(const DozozazivizBody&, const DozozazivizBody&) = default;
};

} // namespace tolvane
