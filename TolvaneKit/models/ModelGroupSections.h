#pragma once
// Splits a list of hosted models into titled sections by their `group`.

#include "TolvaneKit/models/ModelSection.h"
#include "TolvaneKit/models/OpenRouterModel.h"

namespace tolvane::ModelGroupSections {

/// No models: no sections. No model with a non-empty group: one untitled
/// section with every model. Otherwise one section per group title in order of
/// first appearance; a model without a group joins the section opened last
/// ("Other" when none is open yet).
QList<ModelSection<OpenRouterModel>> make(const QList<OpenRouterModel>& models);

} // namespace tolvane::ModelGroupSections
