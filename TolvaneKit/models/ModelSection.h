#pragma once
// One titled section of a grouped model list.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

template <class Model> struct ModelSection {
    /// Absent for the single untitled section.
    std::optional<QString> title;
    /// The section's models in input order.
    QList<Model> models;

    bool operator==(const ModelSection&) const = default;
};

} // namespace tolvane
