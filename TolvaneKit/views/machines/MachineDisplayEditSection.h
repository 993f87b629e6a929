#pragma once
// The editor of one machine's display name and icon: a name field, a grid of
// the catalogue's fifteen icon tiles and a session card preview that follow
// two bindings into the page's draft. A name that grows past 40 characters
// (user-perceived) at an edit is cut to its first 40; nothing else is
// checked here (the page validates when it saves). The header names the
// machine as the fleet knows it, whatever the owner types.

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace tolvane {

class MachineDisplayIcon;

class MachineDisplayEditSection : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };

    static constexpr qsizetype nameLimit = 40;

    MachineDisplayEditSection(QString machine, Binding name, Binding icon, QWidget* parent = nullptr);

    /// Re-reads both bindings.
    void refresh();
    /// The tile's catalogue id that is selected now; empty when none.
    QString selectedIcon() const;
    /// `name` cut to its first 40 user-perceived characters.
    static QString limited(const QString& name);

private:
    void nameEdited(const QString& text);
    void chooseIcon(const QString& id);

    QString m_machine;
    Binding m_name;
    Binding m_icon;
    QLineEdit* m_field;
    QList<QWidget*> m_tiles;
    MachineDisplayIcon* m_previewIcon;
    QLabel* m_previewName;
};

} // namespace tolvane
