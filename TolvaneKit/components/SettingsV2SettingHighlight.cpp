#include "TolvaneKit/components/SettingsV2SettingHighlight.h"

#include "TolvaneKit/components/ConsolePalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SettingsV2SettingHighlight::SettingsV2SettingHighlight(const QString& settingID, QWidget* content,
                                                       const std::optional<QString>& highlighted, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    setObjectName(settingID);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    if (content) layout->addWidget(content);
    setActive(isActive(settingID, highlighted));
}

bool SettingsV2SettingHighlight::isActive(const QString& settingID, const std::optional<QString>& highlighted)
{
    return highlighted && *highlighted == settingID;
}

void SettingsV2SettingHighlight::setActive(bool active)
{
    if (m_active == active) return;
    m_active = active;
    update();
}

void SettingsV2SettingHighlight::paintEvent(QPaintEvent*)
{
    if (!m_active) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ConsolePalette::accent.resolve(this);
    QColor fill = accent;
    fill.setAlphaF(0.22);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    painter.fillPath(path, fill);
    painter.setPen(QPen(accent, 2));
    painter.drawPath(path);
}

} // namespace tolvane
