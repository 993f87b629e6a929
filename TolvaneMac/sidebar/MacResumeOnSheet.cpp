/*
 * Builds a small sheet that names the session to resume and says that choosing another machine is
 * not available yet. The constructor does all the work: it lays out the message inside a titled
 * inner sheet, which receives the close callback.
 */
#include "TolvaneMac/sidebar/MacResumeOnSheet.h"

#include "TolvaneKit/components/TNSheet.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MacResumeOnSheet::MacResumeOnSheet(MacResumeOnRequest request, TmuxStore& store,
                                   std::function<void(SelectedTerminal)> onOpen, std::function<void()> onClose,
                                   QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_onOpen(std::move(onOpen))
{
    Q_UNUSED(store);
    setObjectName(QStringLiteral("resume-on-sheet"));
    auto* text = new QLabel(QStringLiteral("Resume \u201c%1\u201d on another machine. Choosing the machine is not "
                                           "available in this version yet.")
                                .arg(m_request.target.title),
                            nullptr);
    text->setWordWrap(true);
    // Keeps markup in a session title from being interpreted; it appears as typed.
    text->setTextFormat(Qt::PlainText);
    auto* sheet = new TNSheet(QStringLiteral("Resume on…"), std::move(onClose), text, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    setMinimumWidth(360);
}

} // namespace tolvane
