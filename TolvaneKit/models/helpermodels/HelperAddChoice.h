#pragma once
// The models that can be added to the helper list, by CLI ("addChoices" of
// "/api/home/orchestration-models"), and a model of the owner's list that
// helpers cannot use at present ("unavailable"). Decoded strictly.

#include "TolvaneKit/models/helpermodels/HelperModelRow.h"

#include <QtCore/QList>

namespace tolvane {

struct HelperAddChoice {
    struct Model {
        QString id;
        QString label;
        /// A heading to group under; absent, empty or blank: none.
        std::optional<QString> group;
        static Model fromJson(const QJsonValue& value, const QString& path = {});
        friend bool operator==(const Model&, const Model&) = default;
    };

    QString cli;
    QString cliLabel;
    QList<Model> models;

    static HelperAddChoice fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const HelperAddChoice&, const HelperAddChoice&) = default;
};

struct HelperUnavailableRow {
    QString cli;
    QString id;
    QString label;
    std::optional<QString> reason;

    /// "<label> is hidden: <why>." ("provider_missing", "cli_missing", else
    /// "it is not available").
    QString line() const;
    /// The hidden model as a removable row: tier "flash", priority 0,
    /// disabled, custom, no rank.
    HelperModelRow asRow() const;

    static HelperUnavailableRow fromJson(const QJsonValue& value, const QString& path = {});
    friend bool operator==(const HelperUnavailableRow&, const HelperUnavailableRow&) = default;
};

} // namespace tolvane
