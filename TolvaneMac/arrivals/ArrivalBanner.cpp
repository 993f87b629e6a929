/*
 * Builds a fixed row of icon, two text lines and two buttons, and turns the button clicks into
 * signals. It holds no session and does not hide itself: its owner fills it through setSession and
 * decides when it is visible. The child widgets are parented to the banner, so Qt deletes them
 * with it.
 */
#include "TolvaneMac/arrivals/ArrivalBanner.h"

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneMac/window/MainWindowTabs.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

ArrivalBanner::ArrivalBanner(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("arrival-banner"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The object name in the selector matters: QLabel derives from QFrame, so a bare QFrame rule
    // would draw the border and background around the labels too.
    setStyleSheet(QStringLiteral("QFrame#arrival-banner { background: palette(window); border: 1px solid palette(mid);"
                                 " border-radius: 13px; }"));
    setMaximumWidth(370);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(13, 10, 13, 10);
    layout->setSpacing(9);
    auto* mark = new QLabel(this);
    mark->setPixmap(QPixmap::fromImage(SymbolIcon::symbolImage(QStringLiteral("star.fill"), 16, palette().color(QPalette::Highlight))));
    layout->addWidget(mark);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Session started elsewhere"), this);
    title->setObjectName(QStringLiteral("arrival-title"));
    QFont font = title->font();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    texts->addWidget(title);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("arrival-subtitle"));
    // Session text comes from outside; with automatic detection, a name such as "<b>x</b>" would
    // be rendered as markup instead of shown as typed.
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_subtitle);
    // The stretch gives spare width to the texts, which keeps both buttons at the right edge.
    layout->addLayout(texts, 1);
    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_open->setObjectName(QStringLiteral("arrival-open"));
    m_open->setDefault(true);
    connect(m_open, &QPushButton::clicked, this, &ArrivalBanner::openRequested);
    layout->addWidget(m_open);
    m_dismiss = new QPushButton(this);
    m_dismiss->setObjectName(QStringLiteral("arrival-dismiss"));
    m_dismiss->setFlat(true);
    m_dismiss->setIcon(QIcon(QPixmap::fromImage(SymbolIcon::symbolImage(QStringLiteral("xmark"), 12, palette().color(QPalette::PlaceholderText)))));
    m_dismiss->setFixedSize(22, 22);
    // The button has an icon and no text, so a screen reader needs this name.
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    connect(m_dismiss, &QPushButton::clicked, this, &ArrivalBanner::dismissRequested);
    layout->addWidget(m_dismiss);
}

void ArrivalBanner::setSession(const LocalSession& session, const QString& shortLabel)
{
    const QString line = MainWindowTabs::arrivalSubtitle(session, shortLabel);
    // The label is cut at 260 pixels and the tooltip keeps the whole line. Tooltips detect rich
    // text by themselves, hence the escaping there.
    m_subtitle->setText(fontMetrics().elidedText(line, Qt::ElideRight, 260));
    m_subtitle->setToolTip(line.toHtmlEscaped());
}

} // namespace tolvane
