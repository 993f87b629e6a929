/*
 * Converts the model and effort modes between server text and enum values. The text parsers end in
 * none for a name they do not know, so a new server mode degrades instead of failing; the decode
 * pair puts a type check in front of them. A new enum value needs a line in its parser and a case
 * in its toString.
 */
#include "TolvaneKit/models/sessionmodels/SessionModelMode.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane::SessionModelModes {

SessionModelMode modelMode(const QString& text)
{
    if (text == u"direct") return SessionModelMode::direct;
    if (text == u"picker") return SessionModelMode::picker;
    if (text == u"rebind") return SessionModelMode::rebind;
    // The text "none" ends here as well, so it cannot be told from an unknown name afterwards.
    return SessionModelMode::none;
}

SessionEffortMode effortMode(const QString& text)
{
    if (text == u"command") return SessionEffortMode::command;
    if (text == u"thread") return SessionEffortMode::thread;
    if (text == u"rebind") return SessionEffortMode::rebind;
    return SessionEffortMode::none;
}

QString toString(SessionModelMode mode)
{
    switch (mode) {
    case SessionModelMode::direct: return QStringLiteral("direct");
    case SessionModelMode::picker: return QStringLiteral("picker");
    case SessionModelMode::rebind: return QStringLiteral("rebind");
    case SessionModelMode::none: break;
    }
    return QStringLiteral("none");
}

QString toString(SessionEffortMode mode)
{
    switch (mode) {
    case SessionEffortMode::command: return QStringLiteral("command");
    case SessionEffortMode::thread: return QStringLiteral("thread");
    case SessionEffortMode::rebind: return QStringLiteral("rebind");
    case SessionEffortMode::none: break;
    }
    return QStringLiteral("none");
}

SessionModelMode decodeModelMode(const QJsonValue& value, const QString& path)
{
    // The type is checked before the name: a number throws, while "PICKER", a text in the wrong
    // case, reads as none.
    return modelMode(json::decodeString(value, path));
}

SessionEffortMode decodeEffortMode(const QJsonValue& value, const QString& path)
{
    return effortMode(json::decodeString(value, path));
}

} // namespace tolvane::SessionModelModes
