#pragma once
// The owner's sentence for any failure a kit call can throw: the error's own
// description for the kit's error types, else the API client's mapping.

#include <QtCore/QString>

#include <exception>

namespace tolvane::ErrorUserText {

QString of(const std::exception_ptr& failure);

} // namespace tolvane::ErrorUserText
