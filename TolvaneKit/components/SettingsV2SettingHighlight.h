#pragma once
// The highlight of one setting chosen by settings search or a deep link: a
// container that holds the setting's content and, while active, draws behind
// it a rounded rectangle (radius 10) filled with the accent at 22 % and lined
// with a 2-point accent line. Inactive it draws nothing. Its objectName is
// the setting id, so a settings screen can find it and scroll to it. A few
// controls carry ids the catalog does not have ("sessions.reopen-window"
// for the catalog's "sessions.reopen-recent", ...); they also light up for
// the catalog's id of the same row, so a search hit there is never dark.

#include <QtWidgets/QWidget>

namespace tolvane {

class SettingsV2SettingHighlight : public QWidget {
    Q_OBJECT
public:
    /// Wraps `content`; active when `highlighted` equals `settingID`.
    SettingsV2SettingHighlight(const QString& settingID, QWidget* content, const std::optional<QString>& highlighted,
                               QWidget* parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool active);
    /// Active exactly when `highlighted` is `settingID` or the catalog's id it stands for.
    static bool isActive(const QString& settingID, const std::optional<QString>& highlighted);
    /// The catalog id a control id stands for ("sessions.reopen-window" ->
    /// "sessions.reopen-recent"), or none.
    static std::optional<QString> catalogAlias(const QString& settingID);
    /// Lights the highlights under `root` for `highlighted`; the first lit one, or null.
    static SettingsV2SettingHighlight* applyAll(QWidget* root, const std::optional<QString>& highlighted);
    const QString& settingID() const { return m_settingID; }
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
    QString m_settingID;
    bool m_active = false;
};

} // namespace tolvane
