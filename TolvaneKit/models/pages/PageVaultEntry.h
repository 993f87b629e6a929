#pragma once
// A secret request the owner answers in the vault entry form: the request
// and the form's address (with its one-time ticket in the fragment; never
// logged).

#include "TolvaneKit/models/pages/PageSecretRequest.h"

#include <QtCore/QUrl>

namespace tolvane {

struct PageVaultEntry {
    PageSecretRequest request;
    QUrl url;
    const QString& id() const { return request.requestId; }
    bool operator==(const PageVaultEntry&) const = default;
};

} // namespace tolvane
