/*
 * Builds the window around the vault form: a title above an area where the web view and an error
 * card share one grid cell. The sheet holds no state of its own about the form. Button clicks go
 * to the model, the model answers with `changed`, and `follow` redraws the card from what the
 * model then says. The first show starts the load.
 */
#include "TolvaneKit/web/pages/VaultEntrySheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/pages/PagesCardBackground.h"
#include "TolvaneKit/components/pages/PagesPillStyle.h"
#include "TolvaneKit/web/pages/PageWebPage.h"
#include "TolvaneKit/web/pages/PageWebViewHost.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

VaultEntrySheet::VaultEntrySheet(PageVaultEntry entry, Clock* clock, VaultEntrySheetModel::OnResult onResult,
                                 VaultEntrySheetModel::OnError onError, QWidget* parent)
    : QWidget(parent)
    , m_model(new VaultEntrySheetModel(std::move(entry), clock, std::move(onResult), std::move(onError), this))
{
    setObjectName(QStringLiteral("page-vault-entry-sheet"));
    setAccessibleName(QStringLiteral("Save to Tolvane vault"));
    setMinimumSize(520, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("Save to Tolvane vault"), this);
    header->setObjectName(QStringLiteral("page-vault-entry-title"));
    header->setContentsMargins(16, 10, 16, 10);
    QFont font = header->font();
    // This gives 11.25 points; the floating-point setter keeps the fraction.
    font.setPointSizeF(15 * 0.75);
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    // A label does not paint its window colour by itself, so without this the palette set below
    // would not show.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, RedesignPalette::surface.resolve(this));
    header->setPalette(palette);
    column->addWidget(header);

    auto* area = new QWidget(this);
    auto* layers = new QGridLayout(area);
    layers->setContentsMargins(0, 0, 0, 0);
    m_web = new PageWebViewHost(m_model->page(), area);
    m_web->setObjectName(QStringLiteral("page-vault-entry-web"));
    layers->addWidget(m_web, 0, 0);
    auto* card = new PagesCardBackground(area);
    card->setObjectName(QStringLiteral("page-vault-entry-error"));
    card->setMaximumWidth(460);
    card->content()->setContentsMargins(24, 24, 24, 24);
    card->content()->setSpacing(12);
    m_errorText = new QLabel(card);
    m_errorText->setObjectName(QStringLiteral("page-vault-entry-error-text"));
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    auto* retry = new QPushButton(QStringLiteral("Try again"), card);
    retry->setObjectName(QStringLiteral("page-vault-entry-retry"));
    PagesPillStyle::apply(retry, PagesPillStyle::Kind::primary);
    m_close = new QPushButton(QStringLiteral("Close"), card);
    m_close->setObjectName(QStringLiteral("page-vault-entry-close"));
    PagesPillStyle::apply(m_close, PagesPillStyle::Kind::plain);
    card->content()->addWidget(m_errorText);
    card->content()->addWidget(retry, 0, Qt::AlignCenter);
    card->content()->addWidget(m_close, 0, Qt::AlignCenter);
    m_card = card;
    // Same cell as the web view, so the two overlap: the view fills the cell, while the alignment
    // keeps the card at its own size in the middle.
    layers->addWidget(card, 0, 0, Qt::AlignCenter);
    column->addWidget(area, 1);

    connect(retry, &QPushButton::clicked, m_model, &VaultEntrySheetModel::retry);
    connect(m_close, &QPushButton::clicked, m_model, &VaultEntrySheetModel::closeWithoutSaving);
    connect(m_model, &VaultEntrySheetModel::changed, this, &VaultEntrySheet::follow);
    // The model has not emitted `changed` yet; this first call hides the card, as there is no
    // error.
    follow();
}

VaultEntrySheet::~VaultEntrySheet()
{
    // The model was made first and is a child too, so Qt's own clean-up would delete it, and its
    // page, while the view still showed that page.
    delete m_web; // before the model's page
    m_web = nullptr;
}

void VaultEntrySheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the sheet is shown anew; the model ignores all but the first
    // load.
    m_model->load();
}

void VaultEntrySheet::follow()
{
    m_card->setVisible(m_model->error().has_value());
    m_errorText->setText(m_model->error().value_or(QString()));
    m_close->setVisible(m_model->canCloseOnFailure());
    // Keeps the card above the web view it shares the cell with.
    if (m_model->error()) m_card->raise();
}

} // namespace tolvane
