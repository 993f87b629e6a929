/*
 * Follows one alert id through the model's changing list: each list or selection signal leads to
 * sync(), which looks the id up again and creates, updates or deletes the body accordingly.
 */
#include "TolvaneKit/views/alerts/AlertCheckDetailView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/views/alerts/AlertCheckModel.h"

#include <QtWidgets/QVBoxLayout>

namespace tolvane {

AlertCheckDetailView::AlertCheckDetailView(QString itemID, AlertCheckModel* model, AlertCheckDetailBody::Options options, QWidget* parent)
    : QWidget(parent), m_itemID(std::move(itemID)), m_model(model), m_options(options)
{
    setObjectName(QStringLiteral("alert-detail-view"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_gone = new DesignLabel(QStringLiteral("This alert is no longer in the list."), DesignFont::body(), SystemColors::secondary, this);
    m_gone->setObjectName(QStringLiteral("alert-gone"));
    m_gone->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_gone);
    // One loop can serve both signals because their member pointers have the same type.
    for (auto signal : {&AlertCheckModel::itemsReset, &AlertCheckModel::selectionChanged})
        connect(model, signal, this, &AlertCheckDetailView::sync);
    connect(model, &AlertCheckModel::itemsAppended, this, &AlertCheckDetailView::sync);
    connect(model, &AlertCheckModel::itemReplaced, this, &AlertCheckDetailView::sync);
    sync();
}

void AlertCheckDetailView::sync()
{
    const AlertAuditItem* item = m_model->find(m_itemID);
    if (!item) {
        // Deleting clears the QPointer, so body() returns null at once, and a returning alert gets
        // a new body built from m_options.
        delete m_body.data();
        m_gone->show();
        setWindowTitle(QString());
        return;
    }
    m_gone->hide();
    setWindowTitle(QStringLiteral("Alert"));
    if (m_body) {
        // Reusing the body keeps an open form and its note; the item is passed by value, so the
        // body does not depend on the model's pointer.
        m_body->setItem(*item);
        return;
    }
    m_body = new AlertCheckDetailBody(*item, m_model, m_options, this);
    layout()->addWidget(m_body);
}

} // namespace tolvane
