#pragma once
// The "Home internet" settings pane: the Tailscale auth key and API access
// token the home server keeps. Per key a masked field, "Save" (the field is
// emptied at once and only that key is sent), the saved status ("Saved · ends
// in 1234" or "Not saved") and "Remove"; the API access check line; and an
// import from the owner's password manager (search, choose the item and the
// fields that hold each key; the server copies the values without the app
// seeing them). Everything goes through `HomeInternetStore`; loads each time
// it is shown. Main thread.

#include "TolvaneKit/models/homeinternet/HomeInternetRecords.h"

#include "TolvaneKit/stores/settings/HomeInternetStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tolvane {

class TNPillButton;

class HomeInternetSettingsView final : public QWidget {
    Q_OBJECT
public:
    /// `store` is owned by the view.
    explicit HomeInternetSettingsView(HomeInternetStore* store, QWidget* parent = nullptr);

    HomeInternetStore* store() const { return m_store; }
    /// "Saved · ends in <last four or ••••>" or "Not saved".
    static QString keyCaption(const std::optional<HomeInternetKeyStatus>& status);
    /// The API access line for a token status, or none.
    static std::optional<QString> apiAccessLine(const std::optional<HomeInternetKeyStatus>& token);
    /// The first field containing "auth"; the first containing "api", "token" or "access".
    static QString defaultAuthField(const QStringList& fields);
    static QString defaultTokenField(const QStringList& fields);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct KeyRow {
        QString name;
        QLineEdit* field = nullptr;
        TNPillButton* save = nullptr;
        QLabel* caption = nullptr;
        TNPillButton* remove = nullptr;
        QString unsavedPlaceholder;
    };
    QWidget* makeKeyRow(KeyRow& row, const QString& title, const QString& objectPrefix);
    void saveKey(const KeyRow& row);
    void refresh();
    void rebuildResults();
    void select(const VaultKeyItem& item);
    void fillPickers();

    QPointer<HomeInternetStore> m_store;
    KeyRow m_authRow;
    KeyRow m_tokenRow;
    QLabel* m_apiLine;
    TNPillButton* m_importToggle;
    QWidget* m_importPanel;
    QLineEdit* m_query;
    QWidget* m_results;
    QVBoxLayout* m_resultsColumn;
    QWidget* m_selectedBox;
    QLabel* m_selectedName;
    QComboBox* m_authField;
    QComboBox* m_tokenField;
    TNPillButton* m_import;
    TNPillButton* m_refresh;
    QLabel* m_spinner;
    QLabel* m_error;
    QLabel* m_notice;
    std::optional<VaultKeyItem> m_selected;
    QList<VaultKeyItem> m_shownItems;
    bool m_importing = false;
};

} // namespace tolvane
