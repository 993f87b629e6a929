/*
 * Wraps one setting's content and paints an accent frame behind it while it is the highlighted
 * one. The constructor and applyAll both decide through isActive, which compares the ids directly
 * and then through the alias table. The result goes to setActive, whose flag is all that
 * paintEvent looks at.
 */
#include "TolvaneKit/components/SettingsV2SettingHighlight.h"

#include "TolvaneKit/components/ConsolePalette.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SettingsV2SettingHighlight::SettingsV2SettingHighlight(const QString& settingID, QWidget* content,
                                                       const std::optional<QString>& highlighted, QWidget* parent)
    : QWidget(parent), m_content(content), m_settingID(settingID)
{
    setObjectName(settingID);
    auto* layout = new QVBoxLayout(this);
    // The margin leaves a ring around the content where the frame stays visible, since children
    // paint over their parent.
    layout->setContentsMargins(8, 8, 8, 8);
    if (content) layout->addWidget(content);
    setActive(isActive(settingID, highlighted));
}

bool SettingsV2SettingHighlight::isActive(const QString& settingID, const std::optional<QString>& highlighted)
{
    if (!highlighted) return false;
    if (*highlighted == settingID) return true;
    // The alias works one way: control "skills.manage" lights up for "skills.installed", but a
    // control with the id "skills.installed" stays dark for "skills.manage".
    const std::optional<QString> alias = catalogAlias(settingID);
    return alias && *alias == *highlighted;
}

std::optional<QString> SettingsV2SettingHighlight::catalogAlias(const QString& settingID)
{
    static const QHash<QString, QString> aliases{
        {QStringLiteral("sessions.reopen-window"), QStringLiteral("sessions.reopen-recent")},
        {QStringLiteral("sessions.resume-list"), QStringLiteral("sessions.resume-on-restart")},
        {QStringLiteral("skills.manage"), QStringLiteral("skills.installed")},
        {QStringLiteral("connections.mcp"), QStringLiteral("connections.mcp.reconnect")},
        {QStringLiteral("connections.google"), QStringLiteral("connections.google.status")},
        {QStringLiteral("connections.vault"), QStringLiteral("connections.password-manager.status")},
    };
    const auto it = aliases.constFind(settingID);
    if (it == aliases.constEnd()) return std::nullopt;
    return *it;
}

SettingsV2SettingHighlight* SettingsV2SettingHighlight::applyAll(QWidget* root, const std::optional<QString>& highlighted)
{
    SettingsV2SettingHighlight* first = nullptr;
    if (!root) return first;
    // The loop goes on after the first match, because highlights lit earlier must also be turned
    // off. With no highlighted id all of them go dark and the result is null.
    for (SettingsV2SettingHighlight* h : root->findChildren<SettingsV2SettingHighlight*>()) {
        h->setActive(isActive(h->settingID(), highlighted));
        if (h->active() && !first) first = h;
    }
    return first;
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
    // The pen is 2 wide and centred on the path, so an inset of 1 keeps its outer half inside the
    // widget instead of clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    painter.fillPath(path, fill);
    painter.setPen(QPen(accent, 2));
    painter.drawPath(path);
}

} // namespace tolvane
