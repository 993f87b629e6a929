/*
 * Builds sheets and alerts from plain Qt widgets and joins their parts by object name. frame()
 * returns a widget without a parent whose button is named "sheet-done"; present() looks that
 * button up by name, so the string is the only link between the two. alert() hands back its box
 * before it is shown, which leaves the caller room to add buttons with addButton().
 */
#include "TolvaneMac/window/WindowSheets.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane::WindowSheets {

QWidget* frame(const QString& objectName, const QString& title, QWidget* body)
{
    auto* frame = new QWidget();
    frame->setObjectName(objectName);
    frame->setMinimumSize(460, 220);
    auto* layout = new QVBoxLayout(frame);
    auto* heading = new QLabel(title, frame);
    // A label otherwise guesses the format from the text, and a title with tags in it would be
    // read as markup.
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    layout->addWidget(heading);
    if (body) {
        body->setParent(frame);
        // The stretch of 1 gives the body all spare height; heading and button keep theirs.
        layout->addWidget(body, 1);
    }
    auto* done = new QPushButton(QStringLiteral("Done"), frame);
    done->setObjectName(QStringLiteral("sheet-done"));
    layout->addWidget(done, 0, Qt::AlignRight);
    return frame;
}

SheetWindow* present(QWidget* frame, QWidget* parent)
{
    auto* sheet = new SheetWindow(frame, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A frame made elsewhere, without this button, is still presented.
    if (auto* done = frame->findChild<QPushButton*>(QStringLiteral("sheet-done")))
        QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    sheet->present();
    return sheet;
}

QMessageBox* alert(QWidget* parent, const QString& objectName, const QString& title, const QString& message)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setText(title);
    box->setInformativeText(message);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    return box;
}

QString machineName(const MachineID& machine)
{
    if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(machine)) return row->name;
    return machine.rawValue;
}

QPushButton* addButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role, const QString& objectName)
{
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(objectName);
    return button;
}

} // namespace tolvane::WindowSheets
