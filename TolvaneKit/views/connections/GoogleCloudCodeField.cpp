/*
 * Sets up a line edit for pasted secrets, with input hints asking the input method not to
 * capitalise, predict or remember the text; the caller chooses the echo mode.
 */
#include "TolvaneKit/views/connections/GoogleCloudCodeField.h"

namespace tolvane {

GoogleCloudCodeField::GoogleCloudCodeField(const QString& placeholder, const QString& text, const QString& identifier,
                                           QWidget* parent)
    : QLineEdit(text, parent)
{
    setObjectName(identifier);
    setAccessibleName(placeholder);
    setPlaceholderText(placeholder);
    setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    setClearButtonEnabled(false);
}

} // namespace tolvane
