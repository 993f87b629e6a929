#pragma once
// The surface a session is seen on: its chat conversation or its terminal.
// "bubbles" is an older name of the conversation and is never offered.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class SessionWorkspaceSurface { conversation, bubbles, terminal };

namespace SessionWorkspaceSurfaces {

/// "conversation", "bubbles", "terminal".
QString rawValue(SessionWorkspaceSurface surface);
/// An exact, case-sensitive match of a raw value; none otherwise.
std::optional<SessionWorkspaceSurface> fromRaw(const QString& raw);
/// "Chat" for both conversation cases, "Terminal".
QString title(SessionWorkspaceSurface surface);
/// The symbol image name.
QString symbol(SessionWorkspaceSurface surface);
/// All three in declaration order.
QList<SessionWorkspaceSurface> allCases();
/// conversation, terminal.
QList<SessionWorkspaceSurface> userVisibleCases();

} // namespace SessionWorkspaceSurfaces

} // namespace tolvane
