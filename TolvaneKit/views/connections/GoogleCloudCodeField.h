#pragma once
// A one-line field for a pasted code or address: shows its placeholder while
// empty, edits its text with no completion or correction, and carries its
// identifier as object and accessible name. Its text is a secret: never log it.

#include <QtWidgets/QLineEdit>

namespace tolvane {

class GoogleCloudCodeField : public QLineEdit {
    Q_OBJECT
public:
    GoogleCloudCodeField(const QString& placeholder, const QString& text, const QString& identifier, QWidget* parent = nullptr);
};

} // namespace tolvane
