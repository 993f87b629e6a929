/*
 * Fills itself, without margins, with a MacSignInView and forwards that view's signal, so whoever
 * shows this screen needs to listen only here.
 */
#include "TolvaneMac/signin/MacAccountSignedOutView.h"

#include "TolvaneMac/signin/MacSignInView.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MacAccountSignedOutView::MacAccountSignedOutView(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_signIn(new MacSignInView(clock, this))
{
    setObjectName(QStringLiteral("signed-out-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_signIn);
    connect(m_signIn, &MacSignInView::signedIn, this, &MacAccountSignedOutView::signedIn);
}

} // namespace tolvane
