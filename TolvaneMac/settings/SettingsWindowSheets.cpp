/*
 * Keeps the sheets of the Settings window: one slot for each SettingsSheet, plus a single shared
 * slot whose content follows a destination. Feature code supplies factories; opening a sheet runs
 * its factory, or uses a placeholder, frames the result, presents it and watches for its end.
 * Closing from code first detaches the sheet, so the finished handlers deal with outside
 * dismissals such as Escape. Both ways emit changed. The m_returnFromSheet flag links them to the
 * window's owner, telling it that focus came back from a closed sheet and not from elsewhere.
 */
#include "TolvaneMac/settings/SettingsWindowSheets.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SheetHeader.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/SystemColors.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// An empty title marks a bare sheet, shown without header or "Done" button. A default QSize is
// invalid and means that no minimum is set.
struct SettingsSheetRow {
    SettingsSheet sheet;
    const char* frameName;
    const char* title;
    QSize minimum;
    bool keepsOnReset;
};

// In the order the sheets are attached to the window.
const SettingsSheetRow settingsSheetRows[] = {
    {SettingsSheet::machineDisplays, "machine-display-sheet", "Machine icons & names", {560, 680}, false},
    {SettingsSheet::remoteDiagnostics, "remote-diagnostics-sheet", "", {}, false},
    {SettingsSheet::connectionSpeed, "connection-speed-sheet", "", {}, true},
    {SettingsSheet::pages, "settings-pages-sheet", "Pages", {560, 600}, true},
    {SettingsSheet::connectedApps, "connected-apps-sheet", "Connected apps", {560, 560}, false},
    {SettingsSheet::addHarness, "add-harness-sheet", "Add or manage CLIs", {640, 680}, false},
    {SettingsSheet::skills, "skills-settings-sheet", "Skills", {760, 640}, false},
    {SettingsSheet::errors, "errors-sheet", "Errors", {640, 640}, false},
};

// Every SettingsSheet value needs a row in the table. One without a row would silently get the
// name, title and size of the first, the machine displays sheet.
const SettingsSheetRow& settingsSheetRow(SettingsSheet sheet)
{
    for (const auto& row : settingsSheetRows)
        if (row.sheet == sheet) return row;
    return settingsSheetRows[0];
}

QWidget* settingsSheetPlaceholder(const QString& name)
{
    auto* line = new DesignLabel(SettingsWindowSheets::placeholderText(name), DesignFont::body(), SystemColors::secondary);
    line->setObjectName(QStringLiteral("settings-sheet-placeholder"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setContentsMargins(24, 24, 24, 24);
    return line;
}

/// The header (title and "Done") above `content`, at least `minimum`.
QWidget* settingsSheetFrame(const QString& objectName, const QString& title, QWidget* content, QSize minimum, int spacing,
                            std::function<void()> done)
{
    // The header and title names are derived from the frame's name: "errors-sheet" gives
    // "errors-sheet-header" and "errors-sheet-title", so renaming a frame renames those as well.
    auto* frame = new QWidget;
    frame->setObjectName(objectName);
    frame->setAccessibleName(title);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    auto* header = new SheetHeader(title, std::nullopt, std::nullopt, QStringLiteral("Done"), QStringLiteral("sheet-done"), std::move(done), frame);
    header->setObjectName(objectName + QStringLiteral("-header"));
    header->setContentsMargins(16, 12, 12, 0);
    header->titleLabel()->setObjectName(objectName + QStringLiteral("-title"));
    column->addWidget(header);
    content->setParent(frame);
    // The stretch of 1 gives spare height to the content, so the header keeps its own height when
    // the sheet grows.
    column->addWidget(content, 1);
    if (minimum.isValid()) {
        frame->setMinimumSize(minimum);
        frame->resize(minimum);
    }
    return frame;
}

} // namespace

// Follows the table's order, which is also the order in which resetToRoot closes sheets.
QList<SettingsSheet> SettingsWindowSheets::allSheets()
{
    QList<SettingsSheet> out;
    for (const auto& row : settingsSheetRows) out.append(row.sheet);
    return out;
}

QString SettingsWindowSheets::title(SettingsSheet sheet) { return QString::fromUtf8(settingsSheetRow(sheet).title); }
QSize SettingsWindowSheets::minimumSize(SettingsSheet sheet) { return settingsSheetRow(sheet).minimum; }
bool SettingsWindowSheets::keepsOnReset(SettingsSheet sheet) { return settingsSheetRow(sheet).keepsOnReset; }

QString SettingsWindowSheets::objectName(SettingsSheet sheet)
{
    return QString::fromLatin1(settingsSheetRow(sheet).frameName);
}

QString SettingsWindowSheets::placeholderText(const QString& name)
{
    return name + QStringLiteral(" is not available in this version yet.");
}

SettingsWindowSheets::SettingsWindowSheets(QWidget* window)
    : QObject(window)
    , m_window(window)
{
}

SettingsWindowSheets::~SettingsWindowSheets() = default;

// A factory is looked up when its sheet opens. Setting another one replaces the earlier, but
// leaves a sheet that is already open as it is.
void SettingsWindowSheets::setContent(SettingsSheet sheet, Factory factory) { m_factories.insert(sheet, std::move(factory)); }
void SettingsWindowSheets::setCLIsContent(Factory factory) { m_clis = std::move(factory); }
void SettingsWindowSheets::setWebContent(SharedFactory factory) { m_web = std::move(factory); }

// The slot itself is the flag: a sheet counts as shown while its guarded pointer is not null.
bool SettingsWindowSheets::isShown(SettingsSheet sheet) const { return !m_sheets.value(sheet).isNull(); }
SheetWindow* SettingsWindowSheets::sheet(SettingsSheet sheet) const { return m_sheets.value(sheet).data(); }

// The settings window becomes the parent, which the event filter relies on to recognise its own
// sheets. The sheet deletes itself on closing, so the slots have to tolerate a pointer that turns
// null.
SheetWindow* SettingsWindowSheets::present(QWidget* frame)
{
    auto* sheet = new SheetWindow(frame, m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->installEventFilter(this);
    // The window's own reset of other sheets leaves these to `resetToRoot` here.
    sheet->setProperty("settingsKeepsOnReset", true);
    sheet->present();
    return sheet;
}

// Titled sheets get the header frame, and their "Done" button goes through setShown. A missing
// factory and one that returns null are treated alike, with a placeholder.
QWidget* SettingsWindowSheets::frameFor(SettingsSheet sheet)
{
    const QString title = SettingsWindowSheets::title(sheet);
    const Factory factory = m_factories.value(sheet);
    QWidget* content = factory ? factory() : nullptr;
    if (!content) {
        // The two sheets without a title still need a name for the placeholder sentence, for
        // example "Remote diagnostics is not available in this version yet."
        const QString name = title.isEmpty() ? (sheet == SettingsSheet::remoteDiagnostics ? QStringLiteral("Remote diagnostics")
                                                                                           : QStringLiteral("Connection speed"))
                                             : title;
        content = settingsSheetPlaceholder(name);
    }
    if (title.isEmpty()) {
        // The bare sheets: the view's own size; Escape (the standard dismissal) closes them.
        content->setObjectName(content->objectName().isEmpty() ? objectName(sheet) : content->objectName());
        // A placeholder is a single line of text, so it is put in a box of at least 460 by 220.
        // The box takes the sheet's object name, because the line already has its own.
        if (content->objectName() == QLatin1String("settings-sheet-placeholder")) {
            auto* box = new QWidget;
            box->setObjectName(objectName(sheet));
            box->setMinimumSize(460, 220);
            auto* column = new QVBoxLayout(box);
            column->addWidget(content);
            return box;
        }
        return content;
    }
    return settingsSheetFrame(objectName(sheet), title, content, minimumSize(sheet), 0, [this, sheet] { setShown(sheet, false); });
}

QWidget* SettingsWindowSheets::sharedFrameFor(const SharedSettingsDestination& destination)
{
    QWidget* content = nullptr;
    // The CLIs destination uses its own factory and does not fall back to the web one: if m_clis
    // is unset, the placeholder appears even when m_web could make content.
    if (destination == SharedSettingsDestination::connections()) content = m_clis ? m_clis() : nullptr;
    else if (m_web) content = m_web(destination);
    if (!content) content = settingsSheetPlaceholder(destination.title());
    // The CLIs page keeps the name it has wherever it is shown.
    const QString name = destination == SharedSettingsDestination::connections() ? QStringLiteral("cli-settings-sheet")
                                                                                 : QStringLiteral("settings-shared-sheet");
    return settingsSheetFrame(name, destination.title(), content, sharedMinimumSize(),
                              8, [this] { setSharedDestination(std::nullopt); });
}

// Reads the flag and clears it, so one closed sheet explains one return. A second call gives false
// until another sheet closes by itself.
bool SettingsWindowSheets::takeReturnFromSheet()
{
    const bool returning = m_returnFromSheet;
    m_returnFromSheet = false;
    return returning;
}

bool SettingsWindowSheets::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && qobject_cast<SheetWindow*>(watched)) {
        // Key status went elsewhere (another app window, another app): a later return is the owner's.
        QWidget* active = QApplication::activeWindow();
        // Still ours are the settings window and windows parented directly to it. With no active
        // window, as when another app is in front, the result is false and the flag is dropped.
        const bool ours = active && (active == m_window || active->parentWidget() == m_window);
        if (!ours) m_returnFromSheet = false;
    }
    return QObject::eventFilter(watched, event);
}

// byItself is true when the sheet goes on its own account and false for a reset, which must not
// look like a return from a sheet. A sheet that is not open is left without a signal.
void SettingsWindowSheets::closeSheet(SettingsSheet sheet, bool byItself)
{
    SheetWindow* open = m_sheets.take(sheet);
    if (!open) return;
    if (byItself) m_returnFromSheet = true;
    // Detaching before reject keeps the finished handler from running, so changed is emitted once
    // and a reset does not raise the flag.
    open->disconnect(this);
    open->removeEventFilter(this);
    open->reject();
    Q_EMIT changed();
}

void SettingsWindowSheets::closeShared(bool byItself)
{
    // Goes on if either half is left, so a destination whose sheet has already been destroyed is
    // still cleared and announced.
    if (!m_sharedSheet && !m_destination) return;
    if (m_sharedSheet) {
        SheetWindow* old = m_sharedSheet;
        m_sharedSheet = nullptr;
        if (byItself) m_returnFromSheet = true;
        old->disconnect(this);
        old->removeEventFilter(this);
        old->reject();
    }
    m_destination.reset();
    Q_EMIT changed();
}

void SettingsWindowSheets::setShown(SettingsSheet sheet, bool shown)
{
    if (shown == isShown(sheet)) return;
    if (!shown) {
        closeSheet(sheet, true);
        return;
    }
    // The frame is built and presented before the slot is filled, so isShown turns true just
    // before changed is emitted.
    SheetWindow* open = present(frameFor(sheet));
    m_sheets.insert(sheet, open);
    // Escape and any other dismissal clear the flag the same way.
    connect(open, &QDialog::finished, this, [this, sheet, open] {
        // Ignores a sheet that no longer holds the slot, so a late finish cannot clear its
        // successor.
        if (m_sheets.value(sheet) != open) return;
        m_sheets.remove(sheet);
        m_returnFromSheet = true;
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

void SettingsWindowSheets::setSharedDestination(std::optional<SharedSettingsDestination> destination)
{
    // Nothing to do when the destination is the same and the sheet's presence agrees with it. If
    // the same destination is set but its sheet is gone, the sheet is opened again.
    if (destination == m_destination && destination.has_value() == !m_sharedSheet.isNull()) return;
    if (!destination) {
        closeShared(true);
        return;
    }
    if (m_sharedSheet) {
        // A new destination replaces the shown one.
        SheetWindow* old = m_sharedSheet;
        // Emptied before the old sheet is rejected. Replacing does not touch the return flag, and
        // listeners get one changed signal, at the end, with the new destination in place.
        m_sharedSheet = nullptr;
        old->disconnect(this);
        old->removeEventFilter(this);
        old->reject();
    }
    m_destination = destination;
    SheetWindow* open = present(sharedFrameFor(*destination));
    m_sharedSheet = open;
    connect(open, &QDialog::finished, this, [this, open] {
        if (m_sharedSheet != open) return;
        m_sharedSheet = nullptr;
        m_destination.reset();
        m_returnFromSheet = true;
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

// Sheets marked keepsOnReset stay open, while the shared sheet always closes. Each sheet that was
// open emits its own changed signal.
void SettingsWindowSheets::resetToRoot()
{
    for (SettingsSheet sheet : allSheets())
        if (!keepsOnReset(sheet)) closeSheet(sheet, false);
    closeShared(false);
}

void SettingsWindowSheets::routeAddHarnessToConnections()
{
    // Raised before the add sheet closes, so that the window becoming active in between can be
    // told apart from an ordinary return.
    m_routingAddHarness = true;
    setShown(SettingsSheet::addHarness, false);
    QPointer<SettingsWindowSheets> self(this);
    // Waits for the next turn of the event loop, letting the closing sheet finish first. The
    // routing flag drops only after the CLIs sheet has been presented, so it covers the whole
    // switch.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->setSharedDestination(SharedSettingsDestination::connections());
        self->m_routingAddHarness = false;
    });
}

} // namespace tolvane
