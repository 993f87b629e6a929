/*
 * Builds a small sheet that names an OpenCode session and says that renaming or deleting it is not
 * available yet. The request's operation picks the wording of both message and heading, and
 * closing is left to the callback handed to the inner sheet.
 */
#include "TolvaneMac/sidebar/MacOpenCodeManagementSheet.h"

#include "TolvaneKit/components/TNSheet.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MacOpenCodeManagementSheet::MacOpenCodeManagementSheet(MacOpenCodeManagementRequest request,
                                                       std::function<void(QString)> completed,
                                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_completed(std::move(completed))
{
    setObjectName(QStringLiteral("opencode-management-sheet"));
    const bool rename = m_request.operation == MacOpenCodeManagementRequest::Operation::rename;
    // Both values go into one arg() call, so a title that itself contains "%1" is shown as it is
    // instead of being substituted again.
    auto* text = new QLabel(QStringLiteral("%1 \u201c%2\u201d is not available in this version yet.")
                                .arg(rename ? QStringLiteral("Renaming") : QStringLiteral("Deleting"),
                                     m_request.target.title),
                            nullptr);
    text->setWordWrap(true);
    // Titles are free text; without this, one containing tags could be rendered as rich text.
    text->setTextFormat(Qt::PlainText);
    auto* sheet = new TNSheet(rename ? QStringLiteral("Rename OpenCode session") : QStringLiteral("Delete OpenCode session"),
                              std::move(onClose), text, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    setMinimumWidth(360);
}

} // namespace tolvane
