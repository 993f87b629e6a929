#pragma once
// The two request bodies of the session model routes, written with their keys
// in order and absent values left out (never null).

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

/// A model change (model, no effort) or an effort change (effort, no model).
struct SessionModelApplyRequest {
    QString machine;
    QString cli;
    QString id;
    std::optional<QString> model;
    std::optional<QString> effort;

    QByteArray toJsonBytes() const;
    bool operator==(const SessionModelApplyRequest&) const = default;
};

/// Adds or removes one favourite model of a CLI (no machine, no session).
struct SessionModelFavoriteRequest {
    QString cli;
    QString model;
    bool favorite = false;

    QByteArray toJsonBytes() const;
    bool operator==(const SessionModelFavoriteRequest&) const = default;
};

} // namespace tolvane
