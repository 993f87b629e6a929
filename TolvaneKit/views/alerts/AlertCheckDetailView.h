#pragma once
// The detail of the alert with one id in the model's current list: its body
// (with the title "Alert") while the id is listed, else only "This alert is
// no longer in the list." ("alert-gone"). A body made after the alert came
// back starts from its initial view state.

#include "TolvaneKit/views/alerts/AlertCheckDetailBody.h"

#include <QtCore/QPointer>

namespace tolvane {

class AlertCheckDetailView : public QWidget {
    Q_OBJECT
public:
    AlertCheckDetailView(QString itemID, AlertCheckModel* model, AlertCheckDetailBody::Options options, QWidget* parent = nullptr);

    /// The body while the alert is listed; null when it is gone.
    AlertCheckDetailBody* body() const { return m_body.data(); }
    QLabel* goneNotice() const { return m_gone; }

private:
    void sync();

    QString m_itemID;
    AlertCheckModel* m_model;
    AlertCheckDetailBody::Options m_options;
    QPointer<AlertCheckDetailBody> m_body;
    QLabel* m_gone = nullptr;
};

} // namespace tolvane
