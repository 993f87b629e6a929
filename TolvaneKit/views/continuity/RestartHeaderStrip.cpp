/*
 * Shows one session's restart as a single line, with a spinner, a percent and a bar when they
 * apply. State comes from two places, the status handed to setServerStatus() and the shared
 * progress centre, and a change in either runs refresh(). That method decides the whole display
 * afresh, and the two shown…() readers report what it left in the widgets.
 */
#include "TolvaneKit/views/continuity/RestartHeaderStrip.h"

#include "TolvaneKit/components/rail/RestartProgressBar.h"
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

// The centre is held by reference and read on every refresh, so it must outlive the strip. The key
// is fixed here, so another session needs another strip.
RestartHeaderStrip::RestartHeaderStrip(RestartProgressCenter& center, const QString& machine, const QString& cli,
                                       const QString& id, QString title, QWidget* parent)
    : QWidget(parent), m_center(center), m_key(RestartProgressCenter::key(machine, cli, id)), m_title(std::move(title))
{
    setObjectName(QStringLiteral("restart-header-strip"));
    setAccessibleName(QStringLiteral("Restart progress"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 6, 16, 6);
    column->setSpacing(4);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* spinner = new QProgressBar(this);
    // A range of 0 to 0 puts a QProgressBar into its busy state, which moves without a value.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(14, 6);
    m_spinner = spinner;
    row->addWidget(spinner);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("restart-header-text"));
    // Plain text keeps a message that contains tags from being rendered as markup.
    m_text->setTextFormat(Qt::PlainText);
    QFont caption = m_text->font();
    caption.setPixelSize(11);
    m_text->setFont(caption);
    m_text->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_text);
    row->addStretch(1);
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("restart-header-percent"));
    QFont digits = caption;
    digits.setStyleHint(QFont::Monospace);
    m_percent->setFont(digits);
    m_percent->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_percent);
    column->addLayout(row);
    m_bar = new RestartProgressBar(this);
    column->addWidget(m_bar);
    connect(&m_center, &RestartProgressCenter::changed, this, &RestartHeaderStrip::refresh);
    // The first refresh needs all the child widgets, and it settles at once whether the strip is
    // hidden.
    refresh();
}

void RestartHeaderStrip::setServerStatus(std::optional<SessionRestartStatus> status)
{
    // An unchanged status costs no redraw. Passing none withdraws the server's word and lets the
    // centre's state show again.
    if (m_serverStatus == status) return;
    m_serverStatus = std::move(status);
    refresh();
}

QString RestartHeaderStrip::shownText() const
{
    // isHidden() reports the strip's own flag, so the answer does not depend on whether the parent
    // window is on screen.
    return isHidden() ? QString() : m_text->text();
}

std::optional<int> RestartHeaderStrip::shownPercent() const
{
    // The bar is not reset when it is hidden and may still hold an earlier percent, so the label's
    // visibility decides first.
    if (isHidden() || m_percent->isHidden()) return std::nullopt;
    return m_bar->percent();
}

void RestartHeaderStrip::refresh()
{
    const std::optional<SessionRestartStatus> status = m_serverStatus ? m_serverStatus : m_center.status(m_key);
    // A message outranks the running step, even if the centre has a percent. For example, a status
    // of "restarting" with a message shows text and spinner, while any other state with a message
    // shows text alone.
    if (const std::optional<QString> message = SessionRestartPresentation::rowMessage(status, m_title)) {
        m_text->setText(*message);
        m_spinner->setVisible(status->state == QLatin1String("restarting"));
        m_percent->hide();
        m_bar->hide();
        show();
        return;
    }
    // The centre's current step belongs to one key, so strips of other sessions skip this branch
    // and hide.
    if (m_center.key() == m_key && m_center.label()) {
        m_text->setText(*m_center.label());
        m_spinner->show();
        const std::optional<int> percent = m_center.percent();
        // A step without a percent keeps its label and spinner. With 40 the label reads "40%" and
        // the bar is set to 40.
        m_percent->setVisible(percent.has_value());
        m_bar->setVisible(percent.has_value());
        if (percent) {
            m_percent->setText(QString::number(*percent) + QLatin1Char('%'));
            m_bar->setPercent(*percent);
        }
        show();
        return;
    }
    m_text->clear();
    hide();
}

} // namespace tolvane
