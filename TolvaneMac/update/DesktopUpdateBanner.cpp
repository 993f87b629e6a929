/*
 * Builds the update card and the check-result line once in the constructor, then rewrites both
 * whenever the store changes. The store's changed signal and a change of appearance lead to
 * refresh(), which takes the state from shownState() and sets texts, colours and visibility from
 * it. Clicks go back to the store, and its next changed signal brings the new state round again. A
 * preview replaces the banner state alone: the downloading line, the applying flag and the check
 * result are still read from the store. The store is held by reference, so it must outlive the
 * widget.
 */
#include "TolvaneMac/update/DesktopUpdateBanner.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The card: a rounded rectangle of the state's tint at 14 %.
class DesktopUpdateCard : public QWidget {
public:
    using QWidget::QWidget;
    // refresh() sets this before it asks for a repaint; painting just reads it.
    QColor tint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        QColor fill = tint;
        fill.setAlphaF(0.14f);
        p.fillPath(path, fill);
    }
};

} // namespace

DesktopUpdateBanner::DesktopUpdateBanner(DesktopUpdateStore& store, std::optional<DesktopUpdateBannerState> preview,
                                         QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_preview(std::move(preview))
{
    setObjectName(QStringLiteral("desktop-update-area"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 4, 10, 4);
    outer->setSpacing(0);

    auto* card = new DesktopUpdateCard(this);
    m_card = card;
    card->setObjectName(QStringLiteral("desktop-update-banner"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    m_label = new DesignLabel(QString(), DesignFont::system(12, QFont::DemiBold), RedesignPalette::text, card);
    m_label->setObjectName(QStringLiteral("desktop-update-label"));
    m_label->setWordWrap(true);
    column->addWidget(m_label);
    auto* note = new DesignLabel(QString(), DesignFont::system(10), RedesignPalette::muted, card);
    note->setObjectName(QStringLiteral("desktop-update-note"));
    note->setWordWrap(true);
    // Failure texts land in this label, so the user can select and copy them.
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_note = note;
    column->addWidget(note);
    m_downloading = new DesignLabel(QStringLiteral("Downloading a newer update… Restart works when it finishes."),
                                    DesignFont::system(10), RedesignPalette::muted, card);
    m_downloading->setObjectName(QStringLiteral("desktop-update-downloading"));
    m_downloading->setWordWrap(true);
    column->addWidget(m_downloading);
    m_buttons = new QWidget(card);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* restart = new TNPillButton(TNPillButton::Kind::primary, QString(), m_buttons);
    restart->setCompact(true);
    m_restart = restart;
    m_restart->setObjectName(QStringLiteral("desktop-update-restart"));
    m_later = new QPushButton(QStringLiteral("Later"), m_buttons);
    m_later->setObjectName(QStringLiteral("desktop-update-later"));
    m_later->setAccessibleName(QStringLiteral("Later"));
    row->addWidget(m_restart);
    row->addWidget(m_later);
    row->addStretch(1);
    column->addWidget(m_buttons);
    outer->addWidget(card);

    // A sibling of the card, not a child, so refresh() can show either one while the other is
    // hidden.
    m_checkLine = new QWidget(this);
    m_checkLine->setObjectName(QStringLiteral("desktop-update-check-result"));
    auto* line = new QHBoxLayout(m_checkLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    m_checkText = new DesignLabel(QString(), DesignFont::system(10), RedesignPalette::muted, m_checkLine);
    m_checkText->setWordWrap(true);
    auto* dismiss = new QPushButton(QStringLiteral("✕"), m_checkLine);
    dismiss->setObjectName(QStringLiteral("desktop-update-dismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setFlat(true);
    line->addWidget(m_checkText, 1);
    line->addSpacing(4);
    line->addWidget(dismiss);
    outer->addWidget(m_checkLine);

    DesktopUpdateStore* s = &m_store;
    // One button serves both "Restart Tolvane" and "Try again", so the state is read at the click.
    // It is read before the task starts because tryAgain() clears the error that makes the state
    // failed.
    connect(m_restart, &QAbstractButton::clicked, this, [this, s] {
        const bool failed = shownState().kind == DesktopUpdateBannerState::Kind::failed;
        OwnedTask::start(this, QStringLiteral("update banner restart"), [s, failed](CancellationToken) {
            return failed ? s->tryAgain() : s->restartNow();
        });
    });
    connect(m_later, &QPushButton::clicked, this, [s] { s->later(); });
    connect(dismiss, &QPushButton::clicked, this, [s] { s->dismissCheckResult(); });
    connect(&m_store, &DesktopUpdateStore::changed, this, &DesktopUpdateBanner::refresh);
    // The card's tint is a colour already resolved for one appearance, so it has to be resolved
    // again when the appearance changes.
    Appearance::follow(this, [this] { refresh(); });
    // The store may already hold an error from the last update's result file, and no signal will
    // announce it.
    refresh();
}

DesktopUpdateBannerState DesktopUpdateBanner::shownState() const
{
    return m_preview ? *m_preview : m_store.bannerState();
}

void DesktopUpdateBanner::refresh()
{
    using Kind = DesktopUpdateBannerState::Kind;
    const DesktopUpdateBannerState state = shownState();
    if (state.kind == Kind::hidden) {
        m_card->hide();
        // A failure put off with Later also gives the hidden state while the error stays set.
        // Testing the error keeps an old result with its tick from showing then.
        const bool line = !m_store.error() && m_store.checkResult();
        m_checkText->setText(QStringLiteral("✓ ") + m_store.checkResult().value_or(QString()));
        m_checkLine->setVisible(line);
        // Hiding the widget itself gives up its margins too, so the rail keeps no gap.
        setVisible(line);
        return;
    }
    m_checkLine->hide();
    const bool failed = state.kind == Kind::failed;
    // Hidden has returned above, so the last icon stands for restarting.
    const QString icon = failed ? QStringLiteral("⚠ ") : state.kind == Kind::ready ? QStringLiteral("⬇ ") : QStringLiteral("⟳ ");
    m_label->setText(icon + state.label());
    m_label->setColor(failed ? RedesignPalette::danger : RedesignPalette::text);
    m_note->setText(state.note());
    // Does not depend on the kind: the card for a ready build can stay up while a newer one
    // downloads.
    m_downloading->setVisible(m_store.downloading());
    m_buttons->setVisible(state.kind == Kind::ready || failed);
    m_restart->setText(failed ? QStringLiteral("Try again") : QStringLiteral("Restart Tolvane"));
    m_restart->setAccessibleName(m_restart->text());
    // The store also sets applying during a download, so the button stays disabled until that
    // ends.
    m_restart->setEnabled(!m_store.applying());
    // The cast holds because the constructor puts nothing but a DesktopUpdateCard in m_card.
    static_cast<DesktopUpdateCard*>(m_card)->tint =
        (failed ? RedesignPalette::danger : RedesignPalette::accent).resolve(this);
    m_card->update();
    m_card->show();
    show();
}

} // namespace tolvane
