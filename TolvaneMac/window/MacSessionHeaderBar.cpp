#include "TolvaneMac/window/MacSessionHeaderBar.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace tolvane {

MacSessionHeaderBar::MacSessionHeaderBar(SessionAccessTarget target, QString title, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
{
    setObjectName(QStringLiteral("session-header-bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("session-header-title"));
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setBold(true);
    m_title->setFont(font);
    setTitle(title);
    layout->addWidget(m_title, 1);
    auto* chat = new QPushButton(QStringLiteral("Chat"), this);
    chat->setObjectName(QStringLiteral("header-switch-surface"));
    chat->setToolTip(QStringLiteral("Show this session's conversation"));
    connect(chat, &QPushButton::clicked, this, &MacSessionHeaderBar::switchSurfaceRequested);
    layout->addWidget(chat);
    auto* history = new QPushButton(QStringLiteral("History"), this);
    history->setObjectName(QStringLiteral("header-read-history"));
    connect(history, &QPushButton::clicked, this, &MacSessionHeaderBar::readHistoryRequested);
    layout->addWidget(history);
}

QString MacSessionHeaderBar::title() const
{
    return m_title->text();
}

void MacSessionHeaderBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

} // namespace tolvane
