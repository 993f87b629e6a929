#pragma once
// One entry of a searchable popover menu.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace tolvane {

struct FilterableMenuAction {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    /// Symbol name of the leading icon ("archivebox", "pin"...).
    std::optional<QString> systemImage;
    /// The current choice: the row shows a check mark.
    bool isSelected = false;
    bool isDestructive = false;
    bool isDisabled = false;
    std::optional<QString> accessibilityIdentifier;
    QStringList keywords;
    /// Title of the section the action belongs to.
    std::optional<QString> section;
    /// Group within its section.
    QString group;
    std::function<void()> action;

    /// title, subtitle (when not empty), then the keywords.
    QStringList searchFields() const
    {
        QStringList fields{title};
        if (subtitle && !subtitle->isEmpty()) fields.append(*subtitle);
        fields += keywords;
        return fields;
    }
};

} // namespace tolvane
