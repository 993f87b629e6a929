/*
 * Builds the line under a sent message once, from a copy of its delivery mark. The kind of mark
 * decides what goes in: a progress line while sending, a colour for the text, and the buttons
 * whose actions were supplied. The kind is not read again after construction, so a changed mark
 * needs a new view. What does change later is whether the text or the progress line shows, which
 * follows the send progress signals.
 */
#include "TolvaneKit/views/chat/SessionDeliveryMarkView.h"

#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/views/chat/OutgoingSendProgressLine.h"
#include "TolvaneKit/views/chat/SendAgainButton.h"
#include "TolvaneKit/views/chat/TryAgainButton.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

std::optional<QString> SessionDeliveryMarkView::sendKey(const SessionDeliveryMark& mark)
{
    // A receipt without a client event id falls through to the id of the event around it. If that
    // is absent too there is no key, and the constructor makes no progress line.
    if (mark.receipt.receipt && mark.receipt.receipt->clientEventID) return mark.receipt.receipt->clientEventID;
    return mark.receipt.clientEventID;
}

SessionDeliveryMarkView::SessionDeliveryMarkView(const SessionDeliveryMark& mark, Actions actions, Sources sources,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_mark(mark)
    , m_label(new QLabel(mark.label(), this))
{
    using Kind = SessionDeliveryMark::Kind;
    setObjectName(QStringLiteral("chat-delivery-mark"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const std::optional<QString> key = sendKey(mark);
    if (mark.kind == Kind::sending && key) {
        m_progress = new OutgoingSendProgressLine(*key, sources.sends, sources.center, sources.clock, this);
        column->addWidget(m_progress);
    }
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    column->addLayout(row);

    QFont font = m_label->font();
    font.setPixelSize(12);
    m_label->setFont(font);
    m_label->setTextFormat(Qt::PlainText);
    // Muted stays for the kinds that are neither a success nor a failure, `sending` among them.
    const DynamicColor* colour = &RedesignPalette::muted;
    if (mark.kind == Kind::delivered || mark.kind == Kind::sent) colour = &RedesignPalette::statusLive;
    if (mark.kind == Kind::notDelivered || mark.kind == Kind::notSent) colour = &RedesignPalette::danger;
    DesignQtPalette::followRoles(m_label, {{QPalette::WindowText, *colour}, {QPalette::Text, *colour}});
    row->addWidget(m_label);

    if (mark.kind == Kind::notDelivered && actions.sendAgain) row->addWidget(new SendAgainButton(actions.sendAgain, this));
    if (mark.kind == Kind::notSent && actions.tryAgain) {
        auto* tryAgain = new TryAgainButton(actions.tryAgain, this);
        tryAgain->setCompact(true);
        row->addWidget(tryAgain);
    }
    if ((mark.kind == Kind::notDelivered || mark.kind == Kind::notSent) && actions.edit) {
        auto* edit = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Edit"), this);
        edit->setObjectName(QStringLiteral("chat-edit-unsent"));
        edit->setAccessibleName(QStringLiteral("Edit"));
        edit->setCompact(true);
        // The lambda keeps its own copy of the action, because `actions` ends with the constructor
        // while the button lives on.
        connect(edit, &QAbstractButton::clicked, this, [edit = actions.edit] { edit(); });
        row->addWidget(edit);
    }
    row->addStretch(1);
    if (m_progress) {
        // The progress line takes the text's place while it shows.
        auto sync = [this] { m_label->setVisible(!m_progress->hasEntry()); };
        // The shared progress is watched even when another source is given. If both are the same
        // object `sync` runs twice for one change, which is harmless as it just sets the
        // visibility again. Using the label as context ends the connections with the label.
        connect(&OutgoingSendProgress::shared(), &OutgoingSendProgress::entriesChanged, m_label, sync);
        if (sources.sends) connect(sources.sends, &OutgoingSendProgress::entriesChanged, m_label, sync);
        sync();
    }
    // Set from the text itself, so the name stays the same while the label is hidden behind the
    // progress line.
    setAccessibleName(m_label->text());
}

QString SessionDeliveryMarkView::shownLabel() const
{
    // `isHidden` tells whether the label itself was hidden, so the text counts as shown even when
    // a parent is not on screen yet.
    return m_label->isHidden() ? QString() : m_label->text();
}

} // namespace tolvane
