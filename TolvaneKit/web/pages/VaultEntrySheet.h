#pragma once
// "Save to Tolvane vault": the vault entry form of one secret request, with
// a card over it when the form failed to load ("Try again", and "Close",
// which reports not saved). It has no close control of its own otherwise:
// the form's own buttons end it, through the page viewer's model.

#include "TolvaneKit/web/pages/VaultEntrySheetModel.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class PageWebViewHost;

class VaultEntrySheet : public QWidget {
    Q_OBJECT
public:
    VaultEntrySheet(PageVaultEntry entry, Clock* clock, VaultEntrySheetModel::OnResult onResult,
                    VaultEntrySheetModel::OnError onError, QWidget* parent = nullptr);
    ~VaultEntrySheet() override;

    VaultEntrySheetModel* model() const { return m_model; }
    QSize sizeHint() const override { return {560, 600}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    VaultEntrySheetModel* m_model;
    PageWebViewHost* m_web = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace tolvane
