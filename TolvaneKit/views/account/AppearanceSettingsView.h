#pragma once
// The account's appearance: one switch between "Light" and "Dark"
// (accessible as "Dark mode"), saved as the profile's appearance through the
// profile store with a patch of only "light" or "dark" (never back to the
// system's). The switch shows the store's scheme, else the scheme the view is
// drawn in; it is disabled while the store saves. The store's error shows
// under it in red, selectable. `embedded` puts the rows in a settings card
// without a title; otherwise the page is titled "Appearance". Keeps no state.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;

namespace tolvane {

class AccentSwitch;
class AccountProfileStore;

class AppearanceSettingsView final : public QWidget {
    Q_OBJECT
public:
    AppearanceSettingsView(AccountProfileStore* store, bool embedded, QWidget* parent = nullptr);

    /// On means dark.
    bool showsDark() const;
    AccentSwitch* toggle() const { return m_toggle; }
    QString errorText() const;

private:
    void refresh();
    void changed(bool dark);

    QPointer<AccountProfileStore> m_store;
    AccentSwitch* m_toggle;
    QLabel* m_error;
};

} // namespace tolvane
