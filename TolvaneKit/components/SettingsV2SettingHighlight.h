#pragma once
// The highlight of one setting chosen by settings search or a deep link: a
// container that holds the setting's content and, while active, draws behind
// it a rounded rectangle (radius 10) filled with the accent at 22 % and lined
// with a 2-point accent line. Inactive it draws nothing. Its objectName is
// the setting id, so a settings screen can find it and scroll to it.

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
    /// Active exactly when `highlighted` is `settingID`.
    static bool isActive(const QString& settingID, const std::optional<QString>& highlighted);
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
    bool m_active = false;
};

} // namespace tolvane
