/*
 * Turns a choice in the attach menu into attachment results or a request signal. openMenu() builds
 * one of two menu forms inside a popover, and picks from both go through performEntry(), which
 * closes the menu before acting. Photos are read one after another in a cancellable task, and the
 * camera answers through a callback; both keep the button in its loading state until they deliver
 * or are cancelled. Callbacks that may outlast the button hold it through a QPointer and test it
 * first.
 */
#include "TolvaneMac/attachments/MacAttachmentSources.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/platform/FilePicker.h"
#include "TolvaneKit/views/composer/ComposerPlusMenu.h"
#include "TolvaneMac/attachments/MacCameraAttachmentPicker.h"
#include "TolvaneMac/attachments/MacPhotoPicks.h"

#include <QtGui/QPainter>

namespace tolvane {

namespace {
using SourcesList = FilterableListContainer<AttachmentSourceEntry>;

QString attachmentSourceSymbol(AttachmentSourceEntry::Kind kind)
{
    using Kind = AttachmentSourceEntry::Kind;
    switch (kind) {
    case Kind::photos: return QStringLiteral("photo.on.rectangle");
    case Kind::files: return QStringLiteral("folder.fill");
    case Kind::camera: return QStringLiteral("camera.fill");
    case Kind::drive: return QString(); // the drawn Drive mark has no symbol of the set
    case Kind::skills: return QStringLiteral("sparkles");
    case Kind::connectors: return QStringLiteral("cable.connector");
    }
    return {};
}
} // namespace

// m_entries is built from m_options, not from the moved-from parameter, and so relies on m_options
// being declared first in the class.
MacAttachmentSources::MacAttachmentSources(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
    , m_entries(AttachmentSourceEntries::entries(m_options.offersDrive, m_options.offersSkills, m_options.offersConnectors))
{
    setObjectName(QStringLiteral("composer-plus"));
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    const bool plus = m_options.offersSkills;
    setAccessibleName(plus ? QStringLiteral("Add") : QStringLiteral("Attach"));
    setToolTip(plus ? QStringLiteral("Add a photo, file, camera shot or skill")
                    : QStringLiteral("Attach from Photos, Files or Camera"));
    m_camera = new MacCameraAttachmentPicker(m_options.camera, m_options.keyWindow, this);
    // The default loader captures a copy of the reporter and not this, so a read in progress does
    // not depend on the button's members.
    if (!m_options.loader)
        m_options.loader = [reporter = m_options.videoReporter](QString path, CancellationToken token) {
            return MacPhotoPicks::load(std::move(path), reporter, std::move(token));
        };
    connect(this, &QAbstractButton::clicked, this, &MacAttachmentSources::openMenu);
}

MacAttachmentSources::~MacAttachmentSources()
{
    if (m_photoTask) m_photoTask->cancel();
    if (m_popover) m_popover->close();
}

QString MacAttachmentSources::symbol() const
{
    return m_options.offersSkills ? QStringLiteral("plus") : QStringLiteral("paperclip");
}

void MacAttachmentSources::setLoading(bool loading)
{
    // Repeated calls with the same value stop here, so loadingChanged is emitted for real changes
    // only; cancelWork() relies on this when nothing was running.
    if (loading == m_loading) return;
    m_loading = loading;
    setEnabled(!loading);
    update();
    Q_EMIT loadingChanged(loading);
}

void MacAttachmentSources::openMenu()
{
    // Tested here as well as through the disabled button, because openMenu() can be called
    // directly.
    if (m_popover || m_loading) return;
    QWidget* content = m_options.offersSkills ? makePlusMenu() : makeList();
    m_popover = new FilterablePopover(this);
    m_popover->setObjectName(QStringLiteral("mac-attachment-menu"));
    m_popover->setContent(content);
    QPointer<MacAttachmentSources> self(this);
    // Handles a popover that goes away by itself, such as on a click outside. m_list and m_plus
    // are plain pointers into its content, so they must be dropped along with it.
    connect(m_popover.data(), &FilterablePopover::dismissed, this, [self] {
        if (!self) return;
        self->m_popover.clear();
        self->m_list = nullptr;
        self->m_plus = nullptr;
    });
    m_popover->present();
}

QWidget* MacAttachmentSources::makeList()
{
    SourcesList::Options o;
    o.prompt = QStringLiteral("Filter add menu");
    o.autoFocusOnDesktop = true;
    o.emptyMessage = QStringLiteral("No matches");
    o.searchAccessibilityIdentifier = QStringLiteral("mac-attachment-menu-search");
    o.compactSearch = true;
    o.showsDivider = true;
    o.showsSectionDividers = true;
    o.rowSpacing = 0;
    o.contentHorizontalPadding = 0;
    o.sectionHeaderTopPadding = 12;
    o.items = m_entries;
    o.fields = [](const AttachmentSourceEntry& e) { return e.searchFields; };
    // The builder gets its own copy of the entries and can run without touching the button.
    const QList<AttachmentSourceEntry> entries = m_entries;
    o.sectionsBuilder = [entries](const QString& query) {
        QList<FilterableSection<AttachmentSourceEntry>> sections;
        for (const AttachmentSourceEntries::Section& s : AttachmentSourceEntries::sections(entries, query))
            sections.append(FilterableSection<AttachmentSourceEntry>{s.id, std::nullopt, s.items, s.showsLeadingDivider});
        return sections;
    };
    o.rowAccessibilityIdentifier = [](const AttachmentSourceEntry& e) {
        return e.kind == AttachmentSourceEntry::Kind::skills ? QStringLiteral("composer-skills")
                                                             : AttachmentSourceEntry::telemetryPath(e.kind);
    };
    o.row = [](const AttachmentSourceEntry& e, bool) {
        FilterableRowContent row;
        row.title = e.title;
        row.symbol = attachmentSourceSymbol(e.kind);
        row.horizontalPadding = 12;
        row.verticalPadding = 8;
        row.minHeight = 36;
        return row;
    };
    QPointer<MacAttachmentSources> self(this);
    o.onPick = [self](const AttachmentSourceEntry& e) {
        if (self) self->performEntry(e.kind);
    };
    o.clock = m_options.clock;
    auto* list = new SourcesList(std::move(o));
    list->setMinimumWidth(250);
    list->setMaximumHeight(340);
    // The maximum height set above also bounds this resize: a hint of 500 gives a list 280 wide
    // and 340 high, while a hint of 200 is used as it is.
    list->resize(280, list->sizeHint().height());
    m_list = list;
    return list;
}

QWidget* MacAttachmentSources::makePlusMenu()
{
    using Kind = AttachmentSourceEntry::Kind;
    QPointer<MacAttachmentSources> self(this);
    // Makes the argument-free callback the panel expects for one kind; it does nothing once the
    // button is gone.
    const auto perform = [self](Kind kind) {
        return [self, kind] {
            if (self) self->performEntry(kind);
        };
    };
    ComposerPlusMenu::Options o;
    o.prompt = QStringLiteral("Filter add menu");
    o.searchAccessibilityIdentifier = QStringLiteral("mac-attachment-menu-search");
    o.emptyMessage = QStringLiteral("No matches");
    o.clock = m_options.clock;
    // Tiles are appended in the order of m_entries. Skills and connectors each fill a single slot
    // of the options, and a slot whose entry is not offered keeps its default.
    for (const AttachmentSourceEntry& e : m_entries) {
        if (AttachmentSourceEntry::isPrimary(e.kind)) {
            const ComposerPlusIcon icon = e.kind == Kind::drive ? ComposerPlusIcon::drive()
                                                                : ComposerPlusIcon::system(attachmentSourceSymbol(e.kind));
            o.tiles.append(ComposerPlusTile{e.id, e.title, icon, perform(e.kind), e.searchFields});
        } else if (e.kind == Kind::skills) {
            o.onPickSkills = perform(Kind::skills);
            o.skillsSearchFields = e.searchFields;
        } else if (e.kind == Kind::connectors) {
            // The row is built here and handed over as the panel's extra widget, so its click is
            // connected here, with the same action the panel receives as onPickExtra.
            auto* row = new ComposerPlusRow(e.title, attachmentSourceSymbol(e.kind));
            row->setObjectName(AttachmentSourceEntry::telemetryPath(e.kind));
            connect(row, &QAbstractButton::clicked, this, perform(Kind::connectors));
            o.extra = row;
            o.extraSearchFields = e.searchFields;
            o.onPickExtra = perform(Kind::connectors);
        }
    }
    m_plus = new ComposerPlusMenu(std::move(o));
    return m_plus;
}

void MacAttachmentSources::closeMenu()
{
    if (!m_popover) return;
    // The members are cleared before close(), so code that runs during closing already sees the
    // menu as closed. The local pointer is needed because clearing empties m_popover.
    FilterablePopover* popover = m_popover;
    m_popover.clear();
    m_list = nullptr;
    m_plus = nullptr;
    popover->close();
}

void MacAttachmentSources::performEntry(AttachmentSourceEntry::Kind kind)
{
    // kind is passed by value, so it stays valid while the menu that supplied it is closed.
    closeMenu();
    using Kind = AttachmentSourceEntry::Kind;
    switch (kind) {
    case Kind::photos: {
        if (!m_options.photoPicker) return;
        const QStringList paths = m_options.photoPicker->openFiles(QStringLiteral("Photos"), MacPhotoPicks::dialogFilter());
        photosSelected(paths);
        return;
    }
    case Kind::files: Q_EMIT filesRequested(); return;
    case Kind::camera: {
        // Set before open(), so that a callback arriving at once can end the loading state without
        // being overruled afterwards.
        setLoading(true);
        QPointer<MacAttachmentSources> self(this);
        m_camera->open([self](std::optional<AttachmentResult> result) {
            if (!self) return;
            // An empty optional means there is nothing to deliver, but the loading state below
            // must end all the same.
            if (result) Q_EMIT self->attachmentsPicked(AttachmentResults{{*result}});
            self->setLoading(false);
        });
        return;
    }
    case Kind::drive:
        // The offer is tested again because performEntry() is public and may be given a kind the
        // menu does not list.
        if (m_options.offersDrive) Q_EMIT driveRequested();
        return;
    case Kind::skills:
        if (m_options.offersSkills) Q_EMIT skillsRequested();
        return;
    case Kind::connectors:
        if (m_options.offersConnectors) Q_EMIT connectorsRequested();
        return;
    }
}

void MacAttachmentSources::photosSelected(const QStringList& paths)
{
    // An empty selection leaves a load already in progress alone.
    if (paths.isEmpty()) return;
    setLoading(true);
    if (m_photoTask) m_photoTask->cancel();
    const CancellationToken token;
    // Keeps a copy of the token the task tests, so a newer pick, cancelWork() or the destructor
    // can cancel this very load.
    m_photoTask = token;
    QPointer<MacAttachmentSources> self(this);
    const Loader loader = m_options.loader;
    OwnedTask::start(
        this, QStringLiteral("photo attachments"),
        [self, loader, paths, token](CancellationToken) -> QCoro::Task<void> {
            QList<AttachmentResult> results;
            // Files are read strictly in turn, which keeps the results in picking order. If the
            // pick is cancelled during the second of three files, the third is never read and the
            // second's result is thrown away.
            for (const QString& path : paths) {
                if (token.isCancelled() || !self) co_return; // superseded: deliver nothing
                auto loading = loader(path, token);
                AttachmentResult result = co_await std::move(loading);
                results.append(std::move(result));
            }
            // Tested once more because the pick may have been cancelled during the last read. The
            // loading state is left alone on this path: it belongs to the newer pick, or
            // cancelWork() has ended it.
            if (token.isCancelled() || !self) co_return;
            self->m_photoTask.reset();
            Q_EMIT self->attachmentsPicked(AttachmentResults{results});
            self->setLoading(false);
        },
        token);
}

void MacAttachmentSources::cancelWork()
{
    if (m_photoTask) {
        m_photoTask->cancel();
        m_photoTask.reset();
    }
    if (m_camera->isBusy()) m_camera->cancel();
    // A cancelled photo task returns without ending the loading state, so it has to be ended here
    // or the button would stay disabled.
    setLoading(false);
}

// Also runs when a parent is hidden, so leaving the surrounding view cancels photo reads and the
// camera.
void MacAttachmentSources::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // A popover of this button takes focus but never hides the button itself.
    cancelWork();
}

void MacAttachmentSources::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(QPalette::ButtonText);
    if (!isEnabled()) color.setAlphaF(0.4f);
    // In the 36x36 button the glyph covers 9 to 27 on both axes. The conversion to QRectF puts the
    // centre at exactly 18, where the integer QRect would give 17.
    const QRectF glyph(QRectF(rect()).center() - QPointF(9, 9), QSizeF(18, 18));
    SymbolIcon::paint(p, glyph, symbol(), color);
}

} // namespace tolvane
