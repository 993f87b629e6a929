/*
 * Sorts hosted models into sections in a single pass over the input, finding each section by its
 * title.
 */
#include "TolvaneKit/models/ModelGroupSections.h"

namespace tolvane::ModelGroupSections {

QList<ModelSection<OpenRouterModel>> make(const QList<OpenRouterModel>& models)
{
    if (models.isEmpty()) return {};
    const auto hasGroup = [](const OpenRouterModel& m) { return m.group && !m.group->isEmpty(); };
    if (std::none_of(models.begin(), models.end(), hasGroup))
        return {ModelSection<OpenRouterModel>{std::nullopt, models}};

    QList<ModelSection<OpenRouterModel>> sections;
    for (const OpenRouterModel& model : models) {
        QString title;
        // The last section is the one created last, not the one last added to: after groups A, B,
        // A, a model without a group joins B. Every section made in this loop has a title, so
        // reading it is valid.
        if (hasGroup(model)) title = *model.group;
        else if (!sections.isEmpty()) title = *sections.last().title;
        else title = QStringLiteral("Other");
        auto it = std::find_if(sections.begin(), sections.end(),
            [&](const ModelSection<OpenRouterModel>& s) { return *s.title == title; });
        if (it == sections.end()) {
            sections.append(ModelSection<OpenRouterModel>{title, {}});
            // Appending may move the list's storage, so the iterator is taken again.
            it = sections.end() - 1;
        }
        it->models.append(model);
    }
    return sections;
}

} // namespace tolvane::ModelGroupSections
