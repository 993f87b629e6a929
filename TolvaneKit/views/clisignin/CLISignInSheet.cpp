/*
 * Builds the whole sheet in its constructor: a store for one target, a header with "Done", and a
 * sign-in card over that store inside a scroll area. The store must come first because the card is
 * constructed on it, and as a child of the sheet it lives as long as the sheet does. "Done" and
 * the card's own close request both end in the same signal, so the sheet never closes itself and
 * leaves that to its host.
 */
#include "TolvaneKit/views/clisignin/CLISignInSheet.h"

#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/views/clisignin/CLISignInCard.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

CLISignInSheet::CLISignInSheet(Services services, CLISignInTarget target, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cli-sign-in-sheet"));
    setAccessibleName(QStringLiteral("Sign in"));
    setMinimumSize(520, 420);
    // `errors` and `clock` are dereferenced here, so both must be set; `opener` and `clipboard`
    // are only handed on to the card as pointers.
    m_store = new CLISignInStore(services.client, std::move(target), *services.errors, *services.clock, {}, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Sign in"), this);
    title->setObjectName(QStringLiteral("cli-sign-in-sheet-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("sheet-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    connect(done, &QPushButton::clicked, this, &CLISignInSheet::closeRequested);
    header->addWidget(done);
    layout->addLayout(header);

    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("cli-sign-in-sheet-scroll"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    CLISignInCard::Options options;
    options.autoStart = false;
    options.closable = true;
    options.opener = services.opener;
    options.clipboard = services.clipboard;
    options.clock = services.clock;
    m_card = new CLISignInCard(m_store, options);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_card);
    column->addStretch(1);
    // The holder's layout is filled before this call, since a scroll area expects its widget to
    // have its layout already. The scroll area then owns holder and card, and the stretch keeps a
    // short card at the top.
    scroller->setWidget(holder);
    layout->addWidget(scroller, 1);
    connect(m_card, &CLISignInCard::closeRequested, this, &CLISignInSheet::closeRequested);
}

} // namespace tolvane
