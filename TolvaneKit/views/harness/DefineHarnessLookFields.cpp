/*
 * Edits the name, id, colour and icon of a CustomHarnessForm that belongs to someone else. User
 * edits are written straight through m_form, and formReplaced brings the widgets back in line when
 * the owner has changed the form. An icon goes through a chain of checks in pick and reaches the
 * form only when all of them pass; the note line reports the file name or the reason for the
 * failure. refreshState derives the colour swatch and the icon buttons from the form.
 */
#include "TolvaneKit/views/harness/DefineHarnessLookFields.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/platform/FilePicker.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtGui/QImageReader>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

// Stacks a line edit over its help text. Adding the field to this layout moves it from its first
// parent to the block, so the block then owns it.
QWidget* lookBlock(const QString& help, const QString& id, QLineEdit* field, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(field);
    column->addWidget(harnessui::text(help, id, ConsolePalette::muted, harnessui::caption(), block));
    return block;
}

/// Why image bytes of `mediaType` do not show, or none when they do.
std::optional<QString> lookImageProblem(const QByteArray& data, const QString& mediaType)
{
    if (mediaType == QLatin1String("image/svg+xml")) {
        // SVG data is tested by loading it into a renderer. Any other media type is taken to be
        // PNG and decoded below.
        QSvgRenderer renderer(data);
        if (!renderer.isValid()) return QStringLiteral("not a valid SVG image.");
        return std::nullopt;
    }
    QBuffer buffer;
    // The reader only borrows the buffer, so the buffer is declared first and outlives it.
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Reads the full image instead of just its header, so a file that is cut short or damaged in a
    // way the decoder rejects is caught too.
    if (reader.read().isNull()) return QStringLiteral("not a valid PNG image.");
    return std::nullopt;
}

} // namespace

DefineHarnessLookFields::DefineHarnessLookFields(CustomHarnessForm* form, FilePicker* picker, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
    , m_picker(picker)
{
    setObjectName(QStringLiteral("define-look"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    outer->addWidget(harnessui::section(QStringLiteral("define-look-section"), QStringLiteral("Name and look"), QString(), &rows, this));
    QWidget* panel = rows->parentWidget();

    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("define-name"));
    m_name->setPlaceholderText(QStringLiteral("Name (e.g. Jules)"));
    m_name->setAccessibleName(QStringLiteral("Name (e.g. Jules)"));
    rows->addWidget(lookBlock(QStringLiteral("Shown in every picker."), QStringLiteral("define-name-help"), m_name, panel));
    m_id = new QLineEdit(panel);
    m_id->setObjectName(QStringLiteral("define-id"));
    m_id->setPlaceholderText(QStringLiteral("Id (auto from the name)"));
    m_id->setAccessibleName(QStringLiteral("Id (auto from the name)"));
    rows->addWidget(lookBlock(QStringLiteral("Short lowercase name used in session names; cannot change later."),
                              QStringLiteral("define-id-help"), m_id, panel));

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(harnessui::text(QStringLiteral("Colour"), QStringLiteral("define-color-label"), ConsolePalette::text,
                                        harnessui::subheadline(), panel));
    m_color = harnessui::button(QString(), QStringLiteral("define-color"), panel);
    m_color->setAccessibleName(QStringLiteral("Colour"));
    m_color->setFixedWidth(56);
    colorRow->addStretch(1);
    colorRow->addWidget(m_color);
    rows->addLayout(colorRow);

    auto* iconRow = new QHBoxLayout;
    m_choose = harnessui::button(QStringLiteral("Choose icon\u2026"), QStringLiteral("define-icon-choose"), panel);
    m_remove = harnessui::button(QStringLiteral("Remove icon"), QStringLiteral("define-icon-remove"), panel);
    iconRow->addWidget(m_choose);
    iconRow->addWidget(m_remove);
    iconRow->addStretch(1);
    rows->addLayout(iconRow);
    m_note = new QLabel(monogramNote(), panel);
    m_note->setObjectName(QStringLiteral("define-icon-note"));
    // The note shows file names and error messages. As plain text they appear literally; by
    // default a label would interpret text that looks like markup.
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setFont(harnessui::caption());
    // Red while the note reports a failure, else the secondary colour.
    Appearance::follow(m_note, [this] {
        QPalette palette = m_note->palette();
        palette.setColor(QPalette::WindowText, (m_iconFailed ? ConsolePalette::danger : ConsolePalette::muted).resolve(m_note));
        m_note->setPalette(palette);
    });
    rows->addWidget(m_note);

    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form->name = text;
        // The id follows the name until the user types an id. Setting it here does not emit
        // textEdited, so this update does not count as the user's own.
        if (!m_idTouched) {
            m_form->id = CustomHarnessForm::slugify(text);
            m_id->setText(m_form->id);
        }
    });
    connect(m_id, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form->id = text;
        // Emptying the id field turns following on again: the next edit of the name fills it from
        // the name.
        m_idTouched = !text.isEmpty();
    });
    connect(m_color, &QPushButton::clicked, this, [this] {
        auto* dialog = new QColorDialog(color(m_form->color), this);
        // open returns at once, so the dialog must outlive this handler and deletes itself when
        // closed. colorSelected is emitted only when the user accepts, so cancelling leaves the
        // form's colour alone.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::colorSelected, this, &DefineHarnessLookFields::setColor);
        dialog->open();
    });
    connect(m_choose, &QPushButton::clicked, this, &DefineHarnessLookFields::openChooser);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        m_form->icon.reset();
        setNote(monogramNote(), false);
        refreshState();
    });
    // Fills the fields and buttons from the form as it stands, so a form that already has values
    // is shown correctly from the start.
    formReplaced();
}

QString DefineHarnessLookFields::monogramNote()
{
    return QStringLiteral("No image: a monogram in the colour above is used.");
}

// Turns the form's colour text into a colour, ignoring number signs at either end. "#af52de" gives
// 0xaf, 0x52 and 0xde, that is 175, 82 and 222.
QColor DefineHarnessLookFields::color(const QString& text)
{
    QString digits = text;
    while (digits.startsWith(QLatin1Char('#'))) digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('#'))) digits.chop(1);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    static const QRegularExpression six(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    // A successful parse is not enough: "fff" is a valid hex number but not six digits, so it
    // falls back to the default colour, as does empty text.
    if (!six.match(digits).hasMatch() || !ok) return QColor(QStringLiteral("#af52de")); // the system purple
    return QColor::fromRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
}

// The inverse of color: each channel is scaled to 0 to 255 and written as two lowercase digits, so
// 175, 82, 222 becomes "#af52de". The clamp keeps a channel outside 0 to 1 from needing more than
// two digits.
QString DefineHarnessLookFields::hex(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const auto component = [](double f) { return int(std::round(std::clamp(f, 0.0, 1.0) * 255.0)); };
    return QString::asprintf("#%02x%02x%02x", component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF()));
}

void DefineHarnessLookFields::setColor(const QColor& c)
{
    m_form->color = hex(c);
    refreshState();
}

void DefineHarnessLookFields::formReplaced()
{
    // Unchanged text is not set again, since that would move the cursor to the end. The owner
    // calls this after its own pickers change as well as after a reset.
    if (m_name->text() != m_form->name) m_name->setText(m_form->name);
    if (m_id->text() != m_form->id) m_id->setText(m_form->id);
    refreshState();
}

void DefineHarnessLookFields::openChooser()
{
    if (!m_picker) return;
    const QStringList files = m_picker->openFiles(QStringLiteral("Choose icon"), QStringLiteral("Images (*.png *.svg)"));
    if (files.isEmpty()) return; // cancelled: nothing changes
    pick(files.first());
}

// Checks run from cheap to costly: extension, size, reading, conversion, decoding. Each failure
// sets a red note and returns before the form is touched, so an icon chosen earlier remains in
// use.
void DefineHarnessLookFields::pick(const QString& path)
{
    const QFileInfo info(path);
    const QString extension = info.suffix();
    const std::optional<QString> type = CustomHarnessForm::iconMediaType(extension);
    if (!type) {
        setNote(QStringLiteral("Choose a PNG or SVG image."), true);
        return;
    }
    // The size first: a file over the limit is never opened.
    if (info.exists()) {
        if (auto tooLarge = CustomHarnessForm::iconSizeProblem(info.size())) {
            setNote(tooLarge->message(), true);
            return;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setNote(QStringLiteral("The image could not be read: ") + file.errorString(), true);
        return;
    }
    // Never more than one byte past the limit, whatever the file grew to.
    const QByteArray data = file.read(CustomHarnessForm::iconMaxBytes + 1);
    // read returns an empty array both for an empty file and for an error, so only the error state
    // tells them apart.
    if (file.error() != QFileDevice::NoError) {
        setNote(QStringLiteral("The image could not be read: ") + file.errorString(), true);
        return;
    }
    const std::variant<QString, HarnessManageError> converted = CustomHarnessForm::iconDataURI(data, extension);
    if (const auto* failure = std::get_if<HarnessManageError>(&converted)) {
        setNote(failure->message(), true);
        return;
    }
    // The conversion result is held back until the bytes have also been shown to decode as the
    // type its extension names.
    if (const std::optional<QString> problem = lookImageProblem(data, *type)) {
        setNote(QStringLiteral("The image could not be read: ") + *problem, true);
        return;
    }
    m_form->icon = std::get<QString>(converted);
    setNote(info.fileName(), false);
    refreshState();
}

void DefineHarnessLookFields::setNote(const QString& text, bool failed)
{
    // Remembered because the callback registered in the constructor picks the colour from this
    // flag when it runs later.
    m_iconFailed = failed;
    m_note->setText(text);
    m_note->setAccessibleName(text);
    QPalette palette = m_note->palette();
    palette.setColor(QPalette::WindowText, (failed ? ConsolePalette::danger : ConsolePalette::muted).resolve(m_note));
    m_note->setPalette(palette);
}

void DefineHarnessLookFields::refreshState()
{
    const QColor shown = color(m_form->color);
    // Uses the name of the parsed colour and not the form's text, so the style sheet gets a
    // well-formed value even when that text is not a colour. The tooltip still shows the text as
    // stored.
    m_color->setStyleSheet(QStringLiteral("QPushButton#define-color { background: %1; border-radius: 6px; min-height: 22px; }")
                               .arg(shown.name()));
    m_color->setToolTip(m_form->color);
    const bool hasIcon = m_form->icon.has_value();
    m_choose->setText(hasIcon ? QStringLiteral("Replace icon\u2026") : QStringLiteral("Choose icon\u2026"));
    m_choose->setAccessibleName(m_choose->text());
    m_remove->setVisible(hasIcon);
}

} // namespace tolvane
