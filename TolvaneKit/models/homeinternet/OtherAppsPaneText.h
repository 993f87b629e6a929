#pragma once
// The texts and scope lists of the "Other apps" pane worked out from one
// connected app: its status word, check line, last-use text, the grant
// question and the scope list a switch sends.

#include "TolvaneKit/models/connectors/MCPAppConnections.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>

namespace tolvane::OtherAppsPaneText {

/// "Connected" when the last check says "connected", else "Authorized".
QString statusWord(const MCPAppConnection& app);
/// "Connected · N tools", "Needs attention. Reconnect this app." or none.
std::optional<QString> checkLine(const MCPAppConnection& app);
/// "never used", "last used <date and time in `locale` and `zone`>" for an
/// ISO 8601 time without fractions, else "last used " and the text as sent.
QString usedText(const MCPAppConnection& app, const QLocale& locale = QLocale(), const QTimeZone& zone = QTimeZone::systemTimeZone());
/// "<origin> · <used text>".
QString originLine(const MCPAppConnection& app, const QLocale& locale = QLocale(), const QTimeZone& zone = QTimeZone::systemTimeZone());
/// "Give <label> <scope label in lower case> access?"
QString grantQuestion(const MCPAppConnection& app, const QString& scopeLabel);
/// The app's scopes with `scope` appended at the end (a grant).
QStringList granted(const MCPAppConnection& app, const QString& scope);
/// The app's scopes without any entry equal to `scope`, the rest in order (a withdrawal).
QStringList withdrawn(const MCPAppConnection& app, const QString& scope);

} // namespace tolvane::OtherAppsPaneText
