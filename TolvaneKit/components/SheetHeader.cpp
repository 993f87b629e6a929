/*
 * Lays out a title, an optional note and a close button in one row, and turns a click on the
 * button into a call of the dismiss function given at construction. The header closes nothing
 * itself; what happens is up to that function.
 */
#include "TolvaneKit/components/SheetHeader.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SheetCloseButton.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtWidgets/QHBoxLayout>

namespace tolvane {

SheetHeader::SheetHeader(const QString& title, std::optional<QString> note, std::optional<QString> noteID,
    const QString& closeLabel, const QString& closeID, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_dismiss(std::move(dismiss))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    QFont titleFont = DesignFont::title3();
    titleFont.setWeight(QFont::Bold);
    m_title = new DesignLabel(title, titleFont, SystemColors::primary, this);
    m_title->setHeading(true);
    row->addWidget(m_title, 0, Qt::AlignVCenter);

    // Without a note no label is made, m_note stays null and noteID is ignored.
    if (note) {
        m_note = new DesignLabel(*note, DesignFont::callout(), SystemColors::secondary, this);
        m_note->setObjectName(noteID.value_or(QString()));
        row->addWidget(m_note, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);

    m_close = new SheetCloseButton(SheetCloseButton::Look::plain, closeLabel, this);
    m_close->setObjectName(closeID);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        // An empty std::function throws when called, so a header built without a dismiss function
        // ignores the click.
        if (m_dismiss) m_dismiss();
    });
    row->addWidget(m_close, 0, Qt::AlignVCenter);
}

} // namespace tolvane
