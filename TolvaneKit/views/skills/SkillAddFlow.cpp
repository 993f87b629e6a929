/*
 * Builds a card in which the user pastes a link, has it checked, sees a preview of the files and
 * hands that preview on for installing. Check, install and close are callbacks supplied by the
 * host, and each may be empty. A check runs as a task owned by the card and leaves its result in
 * m_preview, from which rebuildPreview() makes the widgets. setBusy() and setErrorText() feed in
 * the busy state and the error line. Buttons follow m_busy, m_checking and m_preview through
 * sync(), which has to run after these change.
 */
#include "TolvaneKit/views/skills/SkillAddFlow.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/skills/SkillWhere.h"
#include "TolvaneKit/views/skills/SkillControls.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

inline constexpr DynamicColor kSkillAddOrange = DynamicColor::fixed(ColorComponents::rgb8(255, 149, 0));

// Plain text format makes markup in a skill's name, description, paths or warnings appear as
// typed; a QLabel left on automatic detection could render it as rich text.
DesignLabel* skillAddText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent, bool wraps = true)
{
    auto* label = new DesignLabel(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wraps);
    return label;
}

class SkillAddPreviewPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ConsolePalette::line.resolve(this), 1));
        p.setBrush(ConsolePalette::panelRaised.resolve(this));
        // The inset of half a pixel centres the one-pixel outline inside the widget. At a width of
        // 100 the path runs from 0.5 to 99.5, so the stroke isn't clipped at the edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// Strips only spaces and tabs, and only at the ends. For " \tabc " start stops at 2 and end at 5,
// which leaves "abc". Text of blanks alone gives an empty string, because start runs up to end.
QString skillAddTrimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t')) ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t')) --end;
    return text.mid(start, end - start);
}

} // namespace

SkillAddFlow::SkillAddFlow(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("skill-add-flow"));
    setMaximumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* title = new QHBoxLayout;
    title->addWidget(skillAddText(QStringLiteral("Add a skill"), DesignFont::system(15, QFont::Bold), ConsolePalette::text, this, false));
    title->addStretch(1);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("skill-add-close"));
    m_close->setText(QStringLiteral("✕"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    m_close->setFont(DesignFont::system(12, QFont::DemiBold));
    title->addWidget(m_close);
    column->addLayout(title);

    column->addWidget(skillAddText(QStringLiteral("Paste a public GitHub link. Tolvane checks the files before it installs anything."),
                                   DesignFont::system(11), ConsolePalette::muted, this));

    auto* link = new QHBoxLayout;
    link->setSpacing(8);
    m_url = new QLineEdit(this);
    m_url->setObjectName(QStringLiteral("skill-add-url"));
    m_url->setPlaceholderText(QStringLiteral("Paste a GitHub link"));
    m_url->setFont(DesignFont::system(13));
    m_url->setMinimumWidth(240);
    link->addWidget(m_url, 1);
    m_check = new SkillActionButton(QStringLiteral("Check files"), SkillActionButton::Kind::plain, this);
    link->addWidget(m_check);
    column->addLayout(link);

    // The slot starts empty and holds the preview's place between the link row and the error line,
    // so a rebuilt preview comes back at the same spot.
    m_previewSlot = new QVBoxLayout;
    m_previewSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_previewSlot);

    m_error = skillAddText(QString(), DesignFont::system(12), ConsolePalette::danger, this);
    m_error->setObjectName(QStringLiteral("skill-add-error"));
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new SkillActionButton(QStringLiteral("Cancel"), SkillActionButton::Kind::plain, this);
    m_install = new SkillActionButton(QStringLiteral("Install"), SkillActionButton::Kind::primary, this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_install);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_check, &QAbstractButton::clicked, this, &SkillAddFlow::runCheck);
    connect(m_close, &QAbstractButton::clicked, this, &SkillAddFlow::closeCard);
    connect(m_cancel, &QAbstractButton::clicked, this, &SkillAddFlow::closeCard);
    connect(m_install, &QAbstractButton::clicked, this, [this] {
        // m_preview is tested here too, because closeCard() empties it without updating the
        // button. The click doesn't set m_busy; that changes through setBusy().
        if (m_preview && m_actions.install) m_actions.install(*m_preview);
    });
    // With no preview yet, this first call leaves Install disabled and the other buttons usable.
    sync();
}

void SkillAddFlow::setBusy(bool busy)
{
    m_busy = busy;
    sync();
}

void SkillAddFlow::setErrorText(std::optional<QString> text)
{
    m_error->setText(text.value_or(QString()));
    // The old visibility has to be read before setVisible() changes it. An optional that holds an
    // empty string still counts as an error and shows the line; only no value hides it.
    const bool changed = m_error->isVisible() != text.has_value();
    m_error->setVisible(text.has_value());
    if (changed) growSheet();
}

QStringList SkillAddFlow::shownFiles() const
{
    QStringList out;
    if (!m_previewBlock) return out;
    // Finds the paths by object name, so the name given in rebuildPreview() must match. Files
    // beyond kMaxFilesShown have no label and are missing from the result.
    for (const QLabel* label : m_previewBlock->findChildren<QLabel*>(QStringLiteral("skill-add-file")))
        out.append(label->text());
    return out;
}

void SkillAddFlow::runCheck()
{
    // Only one check runs at a time. m_checking is set before the task starts, so a second call
    // returns here until the first one has finished.
    if (m_busy || m_checking) return;
    const QString link = skillAddTrimmed(m_url->text());
    // A blank link returns before any state changes, so an earlier preview stays on screen.
    if (link.isEmpty()) return;
    m_checking = true;
    sync();
    const auto check = m_actions.check;
    OwnedTask::start(this, QStringLiteral("skill link check"), [this, check, link](CancellationToken token) -> QCoro::Task<void> {
        std::optional<SkillPreview> result;
        // Without a check callback the result stays empty and takes the same path as a check that
        // returns nothing: the old preview goes away and Install is disabled.
        if (check) {
            auto checking = check(link);
            result = co_await std::move(checking);
        }
        // Cancellation is tested after the wait and before any member is written, so a cancelled
        // check can't replace the preview.
        token.throwIfCancelled();
        // The result and the flag are stored first because rebuildPreview() reads m_preview and
        // sync() reads both.
        m_preview = std::move(result);
        m_checking = false;
        rebuildPreview();
        sync();
    });
}

void SkillAddFlow::closeCard()
{
    m_preview.reset();
    rebuildPreview();
    // The host's callback comes last, after the card has dropped its preview, and nothing here
    // uses the card afterwards.
    if (m_actions.close) m_actions.close();
}

void SkillAddFlow::sync()
{
    m_check->setEnabled(!m_busy && !m_checking);
    m_cancel->setEnabled(!m_busy && !m_checking);
    // Install needs a preview on top of the two conditions that Check and Cancel share.
    m_install->setEnabled(!m_busy && !m_checking && m_preview.has_value());
}

void SkillAddFlow::rebuildPreview()
{
    if (m_previewBlock) {
        // deleteLater() removes the old block only once control is back in the event loop, so it
        // is hidden now to keep it from showing beside the new one. Clearing the pointer keeps
        // shownFiles() from reading the old labels.
        m_previewBlock->hide();
        m_previewBlock->deleteLater();
        m_previewBlock = nullptr;
    }
    // Without a preview the slot stays empty and the function ends before growSheet().
    if (!m_preview) return;
    const SkillPreview& p = *m_preview;
    auto* block = new SkillAddPreviewPanel(this);
    block->setObjectName(QStringLiteral("skill-add-preview"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(7);
    auto* head = new QHBoxLayout;
    head->setSpacing(7);
    auto* name = skillAddText(p.name, DesignFont::system(13, QFont::DemiBold), ConsolePalette::text, block, false);
    name->setObjectName(QStringLiteral("skill-add-name"));
    head->addWidget(name);
    head->addWidget(SkillBadge::make(SkillSource::github(), block), 0, Qt::AlignVCenter);
    // The count and the size come from the preview's own totals, so they don't depend on how many
    // rows the loop below shows.
    auto* totals = skillAddText(QString::number(p.fileCount) + QStringLiteral(" files · ") + SkillBytes::text(p.sizeBytes),
                                DesignFont::system(11), ConsolePalette::muted, block, false);
    totals->setObjectName(QStringLiteral("skill-add-totals"));
    head->addWidget(totals);
    head->addStretch(1);
    column->addLayout(head);
    if (!p.description.isEmpty()) column->addWidget(skillAddText(p.description, DesignFont::system(11), ConsolePalette::muted, block));
    auto* files = new QVBoxLayout;
    files->setSpacing(3);
    // The list stops at kMaxFilesShown rows, which bounds the height of the card for a skill with
    // many files.
    for (qsizetype i = 0; i < p.files.size() && i < kMaxFilesShown; ++i) {
        auto* row = new QHBoxLayout;
        auto* path = skillAddText(p.files.at(i).path, DesignFont::monospaced(11), ConsolePalette::text, block, false);
        path->setObjectName(QStringLiteral("skill-add-file"));
        row->addWidget(path);
        row->addSpacing(8);
        row->addStretch(1);
        row->addWidget(skillAddText(SkillBytes::text(p.files.at(i).size), DesignFont::system(10), ConsolePalette::muted, block, false));
        files->addLayout(row);
    }
    column->addLayout(files);
    if (!p.warnings.isEmpty()) {
        auto* warnings = skillAddText(p.warnings.join(QStringLiteral(" · ")), DesignFont::system(11), kSkillAddOrange, block);
        warnings->setObjectName(QStringLiteral("skill-add-warnings"));
        column->addWidget(warnings);
    }
    column->addWidget(skillAddText(QStringLiteral("Review the files before you install."), DesignFont::system(11), ConsolePalette::muted, block));
    m_previewBlock = block;
    m_previewSlot->addWidget(block);
    growSheet();
}

void SkillAddFlow::growSheet()
{
    // The sheet grows with the preview and the error line, up to its screen.
    // Measured once the new rows are laid out.
    QTimer::singleShot(0, this, [this] {
        QWidget* sheet = window();
        // A card that is its own window has no surrounding sheet to resize, and a hidden sheet is
        // left alone. The card is also the timer's context object, so the call is dropped if the
        // card is destroyed first.
        if (sheet == this || !sheet->isVisible()) return;
        // Activating the layout applies pending changes, so the width and height read below are up
        // to date.
        if (sheet->layout()) sheet->layout()->activate();
        // heightForWidth() gives -1 when the layout's height doesn't depend on its width; the size
        // hint is used then.
        const int needed = heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height();
        const int extra = needed - height();
        // The sheet gets only what the card lacks: a card 300 high that needs 420 adds 120. A
        // negative difference is ignored, so the sheet doesn't shrink when the preview or the
        // error goes away.
        if (extra > 0) sheet->resize(sheet->width(), sheet->height() + extra);
    });
}

void SkillAddFlow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ConsolePalette::line.resolve(this), 1));
    p.setBrush(ConsolePalette::panel.resolve(this));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace tolvane
