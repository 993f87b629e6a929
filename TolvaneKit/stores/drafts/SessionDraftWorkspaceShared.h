#pragma once
// What the two halves of SessionDraftWorkspace (saving, outbox) share.

#include <QtCore/QString>

#include <exception>

class QThreadPool;

namespace tolvane::draftworkspace {

/// The text of a save or decode failure, as the owner and the log read it.
QString describe(const std::exception& e);

/// Encode-and-write steps of debounced saves. Waited for when the application
/// quits, so no write outlives the store it writes to.
QThreadPool& draftPool();

} // namespace tolvane::draftworkspace
