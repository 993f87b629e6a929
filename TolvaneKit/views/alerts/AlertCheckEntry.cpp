/*
 * Shows a settings row that is one large button with its own labels inside, and opens the alert
 * check screen from it. open() builds the frame, title bar and screen afresh for each sheet, then
 * presents it. The sheet deletes itself on closing, which clears the guarded pointer m_sheet; that
 * pointer alone decides whether a press opens a new sheet or raises the present one.
 */
#include "TolvaneKit/views/alerts/AlertCheckEntry.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/models/alerts/AlertAuditFixture.h"
#include "TolvaneKit/views/alerts/AlertCheckView.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

const QString kAlertEntryCaption = QStringLiteral("A second AI reads each alert next to its session and grades it Correct, Vague or Wrong.");

} // namespace

AlertCheckEntry::AlertCheckEntry(Parts parts, QWidget* parent) : QWidget(parent), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("ntf-alert-check-entry"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("ntf-alert-check"));
    m_button->setAccessibleName(QStringLiteral("Alert check"));
    m_button->setAccessibleDescription(kAlertEntryCaption);
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(m_button);
    row->setContentsMargins(8, 6, 8, 6);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new DesignLabel(QStringLiteral("Alert check"), DesignFont::body(), SystemColors::primary, m_button);
    title->setObjectName(QStringLiteral("ntf-alert-check-title"));
    QLabel* caption = wrappedLabel(kAlertEntryCaption, DesignFont::system(10), &SystemColors::secondary, m_button);
    caption->setObjectName(QStringLiteral("ntf-alert-check-caption"));
    // Mouse events pass through the labels to the button beneath, so the whole row reacts as one
    // press target.
    for (QLabel* label : {static_cast<QLabel*>(title), caption}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    auto* chevron = new DesignLabel(QStringLiteral("\u203A"), DesignFont::system(16), SystemColors::secondary, m_button);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    // QPushButton takes its size hint from its own text and icon and not from a layout placed
    // inside it, so the height is set by hand. The 16 covers the row's margins (6 + 6) and the
    // spacing between the texts (2), with 2 to spare: hints of 26 and 18 give 60.
    m_button->setMinimumHeight(caption->sizeHint().height() + title->sizeHint().height() + 16);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &AlertCheckEntry::open);
}

void AlertCheckEntry::open()
{
    // A second press must not build a second screen while the first sheet exists.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("alert-check-sheet"));
    frame->setAccessibleName(QStringLiteral("Alert check"));
    frame->setMinimumSize(820, 640);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 10, 12, 10);
    auto* heading = new DesignLabel(QStringLiteral("Alert check"), DesignFont::headline(), SystemColors::primary, frame);
    heading->setObjectName(QStringLiteral("alert-check-heading"));
    heading->setHeading(true);
    bar->addWidget(heading);
    bar->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("alert-check-done"));
    done->setAccessibleName(QStringLiteral("Done"));
    bar->addWidget(done);
    column->addLayout(bar);
    // Stays empty outside fixture mode, so the view receives either canned data or no fixture at
    // all.
    std::optional<AlertCheckView::Fixture> fixture;
    if (m_parts.fixture) fixture = AlertCheckView::Fixture{AlertAuditFixture::page(), AlertAuditFixture::settings(), std::nullopt};
    auto* screen = new AlertCheckView(m_parts.client, m_parts.detail, fixture, frame);
    column->addWidget(screen, 1);
    m_screen = screen;

    auto* sheet = new SheetWindow(frame, window());
    // Closing, also through "Done", destroys the sheet; without this m_sheet would stay set and
    // the next press would only raise a closed sheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setMinimumSize(820, 640);
    connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    // Set before present(), so sheet() and showing() already give the right answer while the sheet
    // is being shown.
    m_sheet = sheet;
    sheet->present();
}

} // namespace tolvane
