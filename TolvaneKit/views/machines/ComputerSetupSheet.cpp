/*
 * Builds a form over a ComputerSetupModel and keeps it in step with that model. Edits to the name
 * and kind go straight into the model, a create button starts a cancellable run on it, and the
 * model's changed signal leads back to render(), which refreshes the state-dependent widgets from
 * the model. The widgets hold no state of their own that matters: copying a link, for example,
 * reads the model and not the label. The current run is tracked by m_run and m_hasRun, which
 * change together in createSetupLink() and cancelRun().
 */
#include "TolvaneKit/views/machines/ComputerSetupSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/machines/ComputerSetupModel.h"
#include "TolvaneKit/views/machines/ComputerSetupQRCodeView.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QLabel* setupSheetHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* setupSheetCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
}

QPushButton* setupSheetButton(const QString& text, const QString& id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// The model is a child of the sheet, so it outlives the destructor's body, where the run is
// cancelled. The widgets are built first, then the signals that call render() are connected,
// because render() uses nearly all of them without a null check.
ComputerSetupSheet::ComputerSetupSheet(ComputerSetupClient client, Clock* clock, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent)
    , m_model(new ComputerSetupModel(std::move(client), clock, false, this))
    , m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("computer-setup-sheet"));
    setAccessibleName(QStringLiteral("Add a computer"));
    setMinimumSize(420, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* title = setupSheetHeading(QStringLiteral("Add a computer"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    title->setFont(big);
    top->addWidget(title, 1);
    auto* close = setupSheetButton(QStringLiteral("Close"), QStringLiteral("computer-setup-close"), this);
    // The run is cancelled before the signal goes out, so it is already stopped when a receiver
    // closes or deletes the sheet.
    connect(close, &QPushButton::clicked, this, [this] {
        cancelRun();
        Q_EMIT closeRequested();
    });
    top->addWidget(close);
    column->addLayout(top);

    // Computer
    column->addWidget(setupSheetHeading(QStringLiteral("Computer"), this));
    m_name = new QLineEdit(m_model->name(), this);
    m_name->setObjectName(QStringLiteral("computer-setup-name"));
    m_name->setPlaceholderText(QStringLiteral("Computer name"));
    m_name->setAccessibleName(QStringLiteral("Computer name"));
    // textEdited fires for the user's typing but not for setText(), so the name that render()
    // writes into the field does not come back here as an edit.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setName(text); });
    column->addWidget(m_name);
    FilterablePickerRow<QString>::Options picker;
    picker.title = QStringLiteral("Computer type");
    ComputerSetupModel* model = m_model;
    // The picker reads and writes the kind through these two functions, so the model stays the
    // single place that holds it. An empty selection is ignored, which leaves the model's kind as
    // it was.
    picker.selection = {[model] { return std::optional<QString>(model->kind()); },
                        [model](const std::optional<QString>& v) {
                            if (v) model->setKind(*v);
                        }};
    // The lower-case id is what reaches the model and the title is what the user sees: choosing
    // "Mac" calls setKind("mac").
    for (const auto& [id, name] : {std::pair{"windows", "Windows"}, std::pair{"mac", "Mac"}, std::pair{"linux", "Linux"}}) {
        FilterableOption<QString> option;
        option.id = QString::fromLatin1(id);
        option.title = QString::fromLatin1(name);
        option.searchID = QString::fromLatin1(id);
        picker.options.append(option);
    }
    picker.placeholder = QStringLiteral("Choose…");
    picker.prompt = QStringLiteral("Filter computer types");
    picker.emptyMessage = QStringLiteral("No matches");
    picker.style = FilterablePickerRowStyle::form;
    picker.allowsClearSelection = false;
    picker.clock = clock;
    m_kind = new FilterablePickerRow<QString>(std::move(picker), this);
    m_kind->setObjectName(QStringLiteral("computer-setup-kind"));
    column->addWidget(m_kind);

    // Status
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("computer-setup-progress"));
    // A range of 0 to 0 makes QProgressBar show a moving busy indicator, as there is no known
    // amount of work to measure against.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(36, 8);
    statusRow->addWidget(m_progress);
    m_statusIcon = new QLabel(this);
    m_statusIcon->setFixedSize(16, 16);
    statusRow->addWidget(m_statusIcon);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("computer-setup-status"));
    // Plain text keeps Qt from guessing the format, so a status that contains markup is shown
    // literally. The error, code and link labels do the same.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    statusRow->addWidget(m_status, 1);
    column->addLayout(statusRow);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("computer-setup-error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    // Setup link
    column->addWidget(setupSheetHeading(QStringLiteral("Setup link"), this));
    m_create = setupSheetButton(QStringLiteral("Create setup link"), QStringLiteral("computer-setup-create"), this);
    connect(m_create, &QPushButton::clicked, this, &ComputerSetupSheet::createSetupLink);
    column->addWidget(m_create, 0, Qt::AlignLeft);
    m_linkPanel = new QWidget(this);
    auto* panel = new QVBoxLayout(m_linkPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(8);
    m_qr = new ComputerSetupQRCodeView(QString(), m_linkPanel);
    panel->addWidget(m_qr, 0, Qt::AlignHCenter);
    auto* codeCaption = setupSheetCaption(QStringLiteral("8-character code"), m_linkPanel);
    codeCaption->setAlignment(Qt::AlignHCenter);
    panel->addWidget(codeCaption);
    m_code = new QLabel(m_linkPanel);
    m_code->setObjectName(QStringLiteral("computer-setup-code"));
    m_code->setTextFormat(Qt::PlainText);
    m_code->setAlignment(Qt::AlignHCenter);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(30);
    mono.setBold(true);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    m_code->setFont(mono);
    panel->addWidget(m_code);
    auto* open = setupSheetCaption(QStringLiteral("Open the setup link on the computer you want to add."), m_linkPanel);
    open->setAlignment(Qt::AlignHCenter);
    panel->addWidget(open);
    m_link = new QLabel(m_linkPanel);
    m_link->setObjectName(QStringLiteral("computer-setup-link"));
    m_link->setTextFormat(Qt::PlainText);
    m_link->setWordWrap(true);
    m_link->setAlignment(Qt::AlignHCenter);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->addWidget(m_link);
    auto* actions = new QHBoxLayout;
    m_copy = setupSheetButton(QStringLiteral("Copy link"), QStringLiteral("computer-setup-copy"), m_linkPanel);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The link is read at the moment of the click, so a recreated link is the one copied.
        // FullyEncoded gives the same string that render() puts in the label and the QR code.
        if (m_clipboard && m_model->setupURL()) m_clipboard->setText(m_model->setupURL()->toString(QUrl::FullyEncoded));
    });
    actions->addWidget(m_copy);
    m_recreate = setupSheetButton(QStringLiteral("Create a new link"), QStringLiteral("computer-setup-recreate"), m_linkPanel);
    connect(m_recreate, &QPushButton::clicked, this, &ComputerSetupSheet::createSetupLink);
    actions->addWidget(m_recreate);
    actions->addStretch(1);
    panel->addLayout(actions);
    column->addWidget(m_linkPanel);
    column->addWidget(setupSheetCaption(
        QStringLiteral("Use the QR code, copy the link, or share it. Tolvane will show Ready when setup finishes."), this));
    column->addStretch(1);

    connect(m_model, &ComputerSetupModel::changed, this, &ComputerSetupSheet::render);
    // Icon and error colours are resolved inside render(), so a change of appearance needs a full
    // render and not just a repaint.
    Appearance::follow(this, [this] { render(); });
    // Nothing has signalled a change yet, so this first call sets the initial texts and hides the
    // panel or button that does not apply.
    render();
}

// Cancelling here, in the body, comes before m_run and then the child model are destroyed.
ComputerSetupSheet::~ComputerSetupSheet() { cancelRun(); }

// The name is trimmed only for this test, so "   " counts as blank while the model keeps the text
// as typed. render() uses the same answer to enable both create buttons.
bool ComputerSetupSheet::canCreate() const { return !m_model->isLoading() && !m_model->name().trimmed().isEmpty(); }

// Does nothing when no run was started or the last one was already cancelled, so Close followed by
// the destructor is fine. m_hasRun is not cleared when a run ends by itself; it means "started and
// not cancelled", not "still working".
void ComputerSetupSheet::cancelRun()
{
    if (!m_hasRun) return;
    m_run.cancel();
    m_hasRun = false;
}

// The check comes before the cancel, so a call while the model is loading or the name is blank
// leaves the current run alone. Past that point the old run is cancelled before m_run is
// overwritten, since its token would otherwise be lost and the run could no longer be stopped from
// here.
void ComputerSetupSheet::createSetupLink()
{
    if (!canCreate()) return;
    cancelRun();
    ComputerSetupModel* model = m_model;
    // The task captures the model and not the sheet, and the model is also handed over as the
    // task's owner. The work therefore touches no widget directly; its results show up through the
    // model's changed signal.
    m_run = OwnedTask::start(m_model, QStringLiteral("computer setup"),
                             [model](CancellationToken token) { return model->createAndWait(token); });
    m_hasRun = true;
}

// Safe to repeat at any time: it reads the model and writes widgets, and starts no run. It is
// called once at construction, then on model changes and appearance changes.
void ComputerSetupSheet::render()
{
    // Readiness is recognised by comparing the status text with readyStatus(), so the model must
    // use exactly that text for the finished state.
    const bool ready = m_model->status() == ComputerSetupModel::readyStatus();
    const QColor iconColor = ready ? RedesignPalette::statusLive.resolve(this) : RedesignPalette::muted.resolve(this);
    const double dpr = devicePixelRatioF();
    // The symbol is drawn at device resolution and then tagged with the ratio, which keeps it
    // sharp at 16 logical pixels: at a ratio of 2 the image is 32 pixels wide and still shows as
    // 16.
    QImage icon = SymbolIcon::symbolImage(ready ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("clock"),
                                          int(16 * dpr), iconColor);
    icon.setDevicePixelRatio(dpr);
    m_statusIcon->setPixmap(QPixmap::fromImage(icon));
    m_statusIcon->setAccessibleName(ready ? QStringLiteral("Ready") : QStringLiteral("Waiting"));
    m_progress->setVisible(m_model->isLoading());
    m_status->setText(m_model->status());
    m_status->setAccessibleName(m_model->status());
    m_error->setVisible(!m_model->error().isEmpty());
    m_error->setText(m_model->error());
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(RedesignPalette::danger.resolve(this).name()));
    // setText() moves the cursor to the end, so it is skipped when the field already matches;
    // otherwise a render during typing would disturb an edit in the middle of the name.
    if (m_name->text() != m_model->name()) m_name->setText(m_model->name());
    m_kind->refresh();

    // The link's presence picks one of two layouts: the single create button without a link, or
    // the panel with the code, link and recreate button with one.
    const bool hasLink = m_model->setupURL().has_value();
    m_create->setVisible(!hasLink);
    m_create->setEnabled(canCreate());
    m_linkPanel->setVisible(hasLink);
    m_recreate->setEnabled(canCreate());
    const QString link = hasLink ? m_model->setupURL()->toString(QUrl::FullyEncoded) : QString();
    // The QR view ignores an unchanged text, so frequent status renders do not make it encode the
    // same link again through this call.
    m_qr->setText(link);
    m_link->setText(link);
    m_code->setText(m_model->shortCode());
    m_code->setAccessibleName(QStringLiteral("Setup code ") + m_model->shortCode());
}

} // namespace tolvane
