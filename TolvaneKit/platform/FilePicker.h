#pragma once
// Choosing files to open and a place to save, through the desktop's dialogs.
// An empty answer (or none) means the owner cancelled.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    /// Files to open; `filter` as Qt's dialogs take it ("Images (*.png *.jpg)").
    virtual QStringList openFiles(const QString& title, const QString& filter) = 0;
    /// A path to save to, starting from `suggestedName`.
    virtual std::optional<QString> saveFile(const QString& title, const QString& suggestedName) = 0;
};

} // namespace tolvane
