#pragma once
// The line of a session's RUDEZ link in its action list: a title and an
// optional caption under it.

#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionRudezRowInfo {
    QString title;
    std::optional<QString> caption;

    bool operator==(const SessionRudezRowInfo&) const = default;
};

} // namespace tolvane
