/*
 * Collects the description of a new CLI in one CustomHarnessForm and hands it to the store to be
 * saved. Each text row and picker is tied to one string of the form by an accessor function, which
 * serves for both reading and writing. Edits go straight into m_form; showForm carries values the
 * other way, from m_form to the widgets, after a pick or a reset. Install rows follow the store's
 * machine list and are rebuilt apart from the rest. A save works on a copy of the form, and its
 * result either fills the problem list or starts an empty form.
 */
#include "TolvaneKit/views/harness/DefineHarnessFormView.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/harness/HarnessManageStore.h"
#include "TolvaneKit/views/harness/DefineHarnessLookFields.h"
#include "TolvaneKit/views/harness/HarnessFormParts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

DefineHarnessFormView::DefineHarnessFormView(HarnessManageStore* store, FilePicker* picker, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("define-harness-form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The look section edits the same form through this pointer, so m_form must stay at one
    // address for as long as that section lives.
    m_look = new DefineHarnessLookFields(&m_form, picker, this);
    column->addWidget(m_look);

    // Each call to section points rows at the layout of the new section, so panel has to be
    // fetched again after each call.
    QVBoxLayout* rows = nullptr;
    QWidget* install = harnessui::section(QStringLiteral("define-install-section"), QStringLiteral("Install and start"), QString(), &rows, this);
    QWidget* panel = rows->parentWidget();
    rows->addWidget(field(QStringLiteral("Program"), QStringLiteral("e.g. jules"),
                          QStringLiteral("The command it installs (a name on the PATH or a full path)."),
                          [](CustomHarnessForm& f) -> QString& { return f.program; }, panel));
    // Install rows get a box of their own, so they can be thrown away and rebuilt without
    // disturbing the rows above and below them.
    m_installBox = new QWidget(panel);
    auto* installRows = new QVBoxLayout(m_installBox);
    installRows->setContentsMargins(0, 0, 0, 0);
    installRows->setSpacing(10);
    rows->addWidget(m_installBox);
    rows->addWidget(field(QStringLiteral("Start command"), QStringLiteral("{bin}"), QStringLiteral("{bin} is the program; add any arguments after it."),
                          [](CustomHarnessForm& f) -> QString& { return f.launch; }, panel));
    rows->addWidget(field(QStringLiteral("Exit command"), QStringLiteral("e.g. /exit"), QStringLiteral("What to type to quit it (optional)."),
                          [](CustomHarnessForm& f) -> QString& { return f.exit; }, panel));
    column->addWidget(install);

    QWidget* signIn = harnessui::section(QStringLiteral("define-sign-in-section"), QStringLiteral("Sign-in"), QString(), &rows, this);
    panel = rows->parentWidget();
    rows->addWidget(choice(QStringLiteral("Sign-in type"), CustomHarnessForm::flows(),
                           [](CustomHarnessForm& f) -> QString& { return f.signIn.flow; }, panel));
    rows->addWidget(field(QStringLiteral("Sign-in arguments"), QStringLiteral("e.g. login --no-launch-browser"), QStringLiteral("Added after the program to sign in."),
                          [](CustomHarnessForm& f) -> QString& { return f.signIn.login; }, panel));
    rows->addWidget(field(QStringLiteral("Sign-out arguments"), QStringLiteral("e.g. logout"), QStringLiteral("Added after the program to sign out (optional)."),
                          [](CustomHarnessForm& f) -> QString& { return f.signIn.logout; }, panel));
    rows->addWidget(field(QStringLiteral("Check if signed in"), QStringLiteral("e.g. remote list --session"),
                          QStringLiteral("Arguments that fail or print a message when signed out."),
                          [](CustomHarnessForm& f) -> QString& { return f.signIn.check; }, panel));
    rows->addWidget(field(QStringLiteral("Text that means signed out"), QStringLiteral("e.g. did you forget to login"),
                          QStringLiteral("Part of what the check prints when signed out."),
                          [](CustomHarnessForm& f) -> QString& { return f.signIn.signedOutText; }, panel));
    rows->addWidget(field(QStringLiteral("Text that means signed in"), QStringLiteral("optional"), QStringLiteral("Part of what it prints when signed in (optional)."),
                          [](CustomHarnessForm& f) -> QString& { return f.signIn.signedInText; }, panel));
    rows->addWidget(field(QStringLiteral("API key names"), QStringLiteral("e.g. MY_API_KEY"), QStringLiteral("Names only (e.g. MY_API_KEY), never the key itself."),
                          [](CustomHarnessForm& f) -> QString& { return f.signIn.envKeys; }, panel));
    column->addWidget(signIn);

    QWidget* rules = harnessui::section(QStringLiteral("define-rules-section"), QStringLiteral("Rules and conversations"), QString(), &rows, this);
    panel = rows->parentWidget();
    rows->addWidget(field(QStringLiteral("Instruction file"), QStringLiteral("e.g. ~/.mycli/AGENTS.md; blank = none"),
                          QStringLiteral("Where it reads your custom instructions (~/\u2026)."),
                          [](CustomHarnessForm& f) -> QString& { return f.instructions.path; }, panel));
    rows->addWidget(choice(QStringLiteral("Instruction shape"), CustomHarnessForm::instructionFormats(),
                           [](CustomHarnessForm& f) -> QString& { return f.instructions.format; }, panel));
    rows->addWidget(field(QStringLiteral("Skills folder"), QStringLiteral("e.g. ~/.mycli/skills; blank = no skills"),
                          QStringLiteral("Where it reads skills (~/\u2026); Tolvane keeps its skills synced there."),
                          [](CustomHarnessForm& f) -> QString& { return f.skills.dir; }, panel));
    rows->addWidget(choice(QStringLiteral("Where it saves conversations"), CustomHarnessForm::sessionKinds(),
                           [](CustomHarnessForm& f) -> QString& { return f.sessions.kind; }, panel));
    // Kept in a member because showForm hides this row unless the conversation kind is
    // "command-list". Hiding does not clear its text, so the value is back when the kind is chosen
    // again.
    m_listArgsRow = field(QStringLiteral("List command arguments"), QStringLiteral("e.g. remote list --session"),
                          QStringLiteral("What to run after the program to print its sessions."),
                          [](CustomHarnessForm& f) -> QString& { return f.sessions.listArgs; }, panel);
    rows->addWidget(m_listArgsRow);
    rows->addWidget(choice(QStringLiteral("How to send it text"), CustomHarnessForm::inputs(),
                           [](CustomHarnessForm& f) -> QString& { return f.input; }, panel));
    column->addWidget(rules);

    // The dash is only a placeholder for the footer label, whose real text is set right below.
    QWidget* foot = harnessui::section(QStringLiteral("define-save-section"), QString(), QStringLiteral("-"), &rows, this);
    m_footer = harnessui::sectionFooter(foot);
    m_footer->setText(QStringLiteral("Fix the items above, then Save."));
    m_problemsBox = new QWidget(rows->parentWidget());
    m_problemsBox->setObjectName(QStringLiteral("define-problems"));
    auto* problems = new QVBoxLayout(m_problemsBox);
    problems->setContentsMargins(0, 0, 0, 0);
    problems->setSpacing(4);
    rows->addWidget(m_problemsBox);
    m_save = harnessui::button(QStringLiteral("Save CLI"), QStringLiteral("define-save"), rows->parentWidget());
    connect(m_save, &QPushButton::clicked, this, &DefineHarnessFormView::save);
    rows->addWidget(m_save, 0, Qt::AlignLeft);
    column->addWidget(foot);

    // Machines can come and go after the form is built, so the rows are compared with the store on
    // each change.
    connect(m_store, &HarnessManageStore::matrixChanged, this, &DefineHarnessFormView::rebuildInstallRows);
    // These calls come last because they use widgets created above: showForm needs the list
    // arguments row and the look section, and refreshFoot needs the problem box, the button and
    // the footer.
    rebuildInstallRows();
    showForm();
    refreshFoot();
}

// Builds one labelled line edit and registers it under its label. The label is the key in both
// m_fields and m_texts, so two rows with the same label would replace each other there.
QWidget* DefineHarnessFormView::field(const QString& label, const QString& placeholder, const QString& help, Text text, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(harnessui::text(label, QStringLiteral("define-field-label"), ConsolePalette::text, harnessui::subheadline(), block));
    auto* edit = new QLineEdit(block);
    edit->setObjectName(QStringLiteral("define-field"));
    edit->setAccessibleName(label);
    edit->setPlaceholderText(placeholder);
    edit->setText(text(m_form));
    // textEdited fires for typing but not for setText, so showForm can fill the field without the
    // value being written back. The accessor is captured by value because the connection outlives
    // this call.
    connect(edit, &QLineEdit::textEdited, this, [this, text](const QString& value) { text(m_form) = value; });
    column->addWidget(edit);
    column->addWidget(harnessui::text(help, QStringLiteral("define-field-help"), ConsolePalette::muted, harnessui::caption(), block));
    m_fields.insert(label, edit);
    m_texts.insert(label, text);
    return block;
}

// Builds a picker over one string of the form. The getter reads the form afresh each time, so
// calling refresh on the row is enough to show a value that was changed elsewhere.
FilterablePickerRow<QString>* DefineHarnessFormView::choice(const QString& label, const QList<QPair<QString, QString>>& pairs,
                                                             Text text, QWidget* parent)
{
    harnessui::ChoiceField f;
    f.title = label;
    f.id = QStringLiteral("define-choice");
    f.options = harnessui::options(pairs);
    f.selection = {[this, text] { return std::optional<QString>(text(m_form)); },
                   [this, text](const std::optional<QString>& v) {
                       if (!v) return;
                       text(m_form) = *v;
                       // A pick can change what else is visible, as the conversation kind does
                       // with the list arguments row, so the whole form is shown again.
                       showForm();
                   }};
    f.prompt = QStringLiteral("Filter ") + label.toLower();
    FilterablePickerRow<QString>* row = harnessui::choice(std::move(f), parent);
    row->setAccessibleName(label);
    m_pickers.insert(label, row);
    return row;
}

// Makes the install rows match the store's machines, one row per machine in the same order.
// Commands already typed survive, since they live in m_form.install under the machine's key and
// each new row reads its text from there.
void DefineHarnessFormView::rebuildInstallRows()
{
    const QList<HarnessMachine> machines = m_store->machines();
    QStringList labels;
    for (const HarnessMachine& m : machines) labels.append(QStringLiteral("Install on ") + m.label);
    // The store may signal a change that leaves the machine labels as they were. Stopping here
    // keeps the existing line edits, and with them the focus and cursor of a user who is typing.
    if (labels == m_installLabels) return;
    // Taken before any row is built, because the accessors use operator[] on the map, which
    // inserts an empty entry for a key it lacks. With entries for one of three machines, building
    // the rows would leave three entries in the map.
    const QMap<QString, QString> before = m_form.install;
    auto* rows = static_cast<QVBoxLayout*>(m_installBox->layout());
    // The old rows must leave both tables before their widgets are deleted below, or the tables
    // would keep pointers to destroyed line edits.
    for (const QString& old : std::as_const(m_installLabels)) {
        m_fields.remove(old);
        m_texts.remove(old);
    }
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_installLabels = labels;
    for (const HarnessMachine& m : machines) {
        // Copied so that the accessor holds its own key; the machine list is local to this call,
        // while the accessor stays in m_texts and in the row's connection.
        const QString key = m.key;
        rows->addWidget(field(QStringLiteral("Install on ") + m.label, QStringLiteral("npm:@scope/package or a command; blank = not on this computer"),
                              QStringLiteral("Runs in a terminal on that computer; shown before it runs."),
                              [key](CustomHarnessForm& f) -> QString& { return f.install[key]; }, m_installBox));
    }
    // Building read every row through the map's writer: keep only what the form held.
    m_form.install = before;
}

// Copies m_form into the widgets. It runs at construction, after each pick and after a successful
// save, so it must not disturb fields that already hold the right text.
void DefineHarnessFormView::showForm()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        // Reading an install row through its accessor would add an empty entry to the map, so
        // these rows are left to rebuildInstallRows. The prefix has to match the labels made
        // there.
        if (it.key().startsWith(QLatin1String("Install on "))) continue;
        const QString value = m_texts.value(it.key())(m_form);
        // setText moves the cursor to the end and clears the undo history, so it is called only
        // when the text differs.
        if (it.value()->text() != value) it.value()->setText(value);
    }
    for (FilterablePickerRow<QString>* p : std::as_const(m_pickers)) p->refresh();
    m_listArgsRow->setVisible(m_form.sessions.kind == QLatin1String("command-list"));
    m_look->formReplaced();
}

// Redraws the problem list, the save button and the footer from m_problems and m_saving. Whoever
// changes either of them must call this afterwards.
void DefineHarnessFormView::refreshFoot()
{
    auto* rows = static_cast<QVBoxLayout*>(m_problemsBox->layout());
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& problem : std::as_const(m_problems)) {
        rows->addWidget(harnessui::symbolLine(QStringLiteral("exclamationmark.circle.fill"), problem, QStringLiteral("define-problem"),
                                              ConsolePalette::danger, harnessui::subheadline(), m_problemsBox));
    }
    m_problemsBox->setVisible(!m_problems.isEmpty());
    m_save->setText(m_saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Save CLI"));
    m_save->setAccessibleName(m_save->text());
    m_save->setEnabled(!m_saving);
    m_footer->setVisible(!m_problems.isEmpty());
}

void DefineHarnessFormView::save()
{
    // Also covers direct calls to save, which the disabled button would not stop.
    if (m_saving) return;
    m_saving = true;
    // m_problems still holds the previous attempt's list here, so those lines stay visible until
    // the new answer arrives.
    refreshFoot();
    HarnessManageStore* store = m_store;
    // A snapshot: what the user types after this point is not part of the request.
    const CustomHarnessForm form = m_form;
    QPointer<DefineHarnessFormView> self(this);
    // Not tied to the view: a save in flight goes on after the tab is switched.
    auto run = [](HarnessManageStore* store, CustomHarnessForm form, QPointer<DefineHarnessFormView> self) -> QCoro::Task<void> {
        // This lambda is a coroutine without captures on purpose: its parameters are copied into
        // the coroutine frame, whereas captures would live in the lambda object and could be gone
        // after the first suspension.
        auto saving = store->save(form);
        const std::optional<QStringList> problems = co_await std::move(saving);
        if (!self) co_return;
        // No list and an empty list both count as success. Otherwise m_form is left alone, so the
        // user can correct the entries and save again.
        self->m_problems = problems.value_or(QStringList{});
        if (self->m_problems.isEmpty()) {
            // Assigned in place, so the pointer held by the look section stays valid.
            self->m_form = CustomHarnessForm();
            // With the same machines the labels would compare equal and the old commands would
            // stay on screen. Clearing the list forces new rows, which read the now empty map.
            self->m_installLabels.clear();
            self->rebuildInstallRows();
            self->showForm();
        }
        self->m_saving = false;
        self->refreshFoot();
    };
    // The store is the owner of the task, which is why the coroutine has to check self before it
    // touches the view.
    OwnedTask::start(store, QStringLiteral("harness save"),
                     [run, store, form, self](CancellationToken) { return run(store, form, self); });
}

} // namespace tolvane
