/*
 * Lays out a fixed frame once (intro, toolbar, status lines) and refills the app column below it
 * from the store's state. The store's changed signal leads to rebuild, which has appSection make
 * the widgets for an app; a copy click also goes through rebuild, to move the "Copied" mark. Work
 * runs as tasks with two lifetimes: the poll belongs to the pane and is cancelled through m_poll,
 * while refresh and fill are started on the store. Because sections are thrown away on a rebuild,
 * what must outlast them lives in the store or in m_copied.
 */
#include "TolvaneKit/views/settings/integrations/XcodeCloudSettingsView.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/TNPillButton.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/models/homeinternet/IntegrationPaneDefaults.h"
#include "TolvaneKit/models/xcodecloud/XcodeCloudPaneText.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/settings/XcodeCloudStore.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// The step's mark: a green check, an open circle or a question mark.
class XcodeCloudStepMark final : public QWidget {
public:
    XcodeCloudStepMark(QString symbol, bool done, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)), m_done(done)
    {
        setFixedSize(16, 16);
        // Reads the member, since the parameter has already been moved from.
        setObjectName(QStringLiteral("xcode-cloud-step-") + m_symbol);
    }
    const QString& symbol() const { return m_symbol; }

protected:
    // The colour is resolved while painting, so a repaint after a light or dark switch uses the
    // matching shade.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const ColorScheme scheme = Appearance::of(this);
        SymbolIcon::paint(painter, QRectF(rect()), m_symbol,
                          (m_done ? SystemColors::green : SystemColors::secondary).resolve(scheme));
    }

private:
    QString m_symbol;
    bool m_done;
};

// Plain text is forced because a QLabel otherwise guesses the format and could render markup in a
// server text. The parent owns the returned label.
QLabel* xcodeText(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent, bool selectable = false)
{
    auto* label = new DesignLabel(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Takes the font by value, so the caller's font keeps its weight.
QFont xcodeSemibold(QFont font)
{
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

XcodeCloudSettingsView::XcodeCloudSettingsView(XcodeCloudStore* store, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent), m_store(store), m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("xcode-cloud-settings"));
    // The store becomes a child, so it is deleted with the pane; it must not be null, and must
    // have no other owner that deletes it.
    m_store->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Created without a parent, because setWidget hands the page to the scroll area.
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(xcodeText(QStringLiteral("Set up each iOS app’s Xcode Cloud workflow from Tolvane. Copy the values into App Store "
                                               "Connect. The checkmarks update on their own."),
                                DesignFont::footnote(), SystemColors::secondary, page));
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(10);
    m_refresh = new TNPillButton(TNPillButton::Kind::secondary, QStringLiteral("Refresh"), page);
    m_refresh->setObjectName(QStringLiteral("xcode-cloud-refresh"));
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    toolbar->addWidget(m_refresh);
    m_access = xcodeText(QString(), DesignFont::caption2(), SystemColors::secondary, page);
    m_access->setObjectName(QStringLiteral("xcode-cloud-access"));
    toolbar->addWidget(m_access, 1);
    column->addLayout(toolbar);
    m_checking = xcodeText(QStringLiteral("Checking…"), DesignFont::caption2(), SystemColors::secondary, page);
    m_error = xcodeText(QString(), DesignFont::footnote(), SystemColors::red, page, true);
    m_error->setObjectName(QStringLiteral("xcode-cloud-error"));
    m_notice = xcodeText(QString(), DesignFont::footnote(), SystemColors::secondary, page, true);
    m_notice->setObjectName(QStringLiteral("xcode-cloud-notice"));
    // Whether these lines show is decided in rebuild, which the constructor runs at its end.
    for (QLabel* line : {m_checking, m_error, m_notice}) column->addWidget(line);
    m_apps = new QWidget(page);
    m_appsColumn = new QVBoxLayout(m_apps);
    m_appsColumn->setContentsMargins(0, 0, 0, 0);
    m_appsColumn->setSpacing(14);
    column->addWidget(m_apps);
    // Takes the spare height, so a short page stays at the top instead of spreading its rows.
    column->addStretch(1);

    XcodeCloudStore* s = m_store;
    connect(m_refresh, &QAbstractButton::clicked, this, [s] {
        // Not tied to the pane: a refresh started just before it closes still ends.
        OwnedTask::start(s, QStringLiteral("xcode cloud refresh"), [s](CancellationToken) { return s->load(true); });
    });
    connect(m_store, &XcodeCloudStore::changed, this, &XcodeCloudSettingsView::rebuild);
    // Draws what the store already holds; later draws come from its changed signal or from copy.
    rebuild();
}

// A pane destroyed while visible gets no call to its own hideEvent, so the poll is cancelled here.
// The store is still alive at this point: child objects are deleted by the base class after this
// body.
XcodeCloudSettingsView::~XcodeCloudSettingsView()
{
    m_poll.cancel();
}

void XcodeCloudSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can come twice without a hide between them; cancelling first keeps a replaced
    // token from leaving a second poll running.
    m_poll.cancel();
    XcodeCloudStore* s = m_store;
    m_poll = OwnedTask::start(this, QStringLiteral("xcode cloud poll"), [s](CancellationToken token) { return s->poll(token); });
}

// A minimised window also sends this event, so polling pauses then too and showEvent starts a new
// poll on return.
void XcodeCloudSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_poll.cancel();
}

void XcodeCloudSettingsView::copy(const QString& label, const QString& value)
{
    if (m_clipboard) m_clipboard->setText(value);
    // Set before rebuild, because appSection compares it with the row labels to choose between
    // "Copy" and "Copied". Nothing here resets it on a timer, so the mark stays until another
    // label is copied.
    m_copied = label;
    rebuild();
}

// Returns a section without a parent; adding it to the app column in rebuild gives it one. Its
// labels and buttons are children of the section, so removing the section removes them too. The
// section is a snapshot: a later change in the store shows up through a new section, not an update
// of this one.
QWidget* XcodeCloudSettingsView::appSection(const XcodeCloudApp& app)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("xcode-cloud-app-") + app.bundleId);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(10);
    // An app without a name shows its bundle id twice, as headline and in the line below.
    column->addWidget(xcodeText(app.name.value_or(app.bundleId), DesignFont::headline(), SystemColors::primary, section));
    column->addWidget(xcodeText(app.bundleId, DesignFont::monospaced(10), SystemColors::secondary, section, true));
    if (app.error)
        column->addWidget(xcodeText(QStringLiteral("Status check failed: ") + *app.error, DesignFont::footnote(), SystemColors::red, section));
    if (const QString latest = XcodeCloudPaneText::latestText(app); !latest.isEmpty())
        column->addWidget(xcodeText(latest, DesignFont::caption2(), SystemColors::secondary, section));
    // The rows follow the pane's own step list, not the server's, so a step the server left out
    // still gets its row with the default description.
    for (const IntegrationPaneDefaults::StepName& step : IntegrationPaneDefaults::stepNames()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        const std::optional<QString> state = app.stepState(step.key);
        // Stays empty when the app has no steps or lacks this key. With a step whose detail is
        // "Branch missing" the row shows that text; without a step or a detail it shows
        // step.description.
        const std::optional<XcodeCloudStep> found =
            app.steps && app.steps->contains(step.key) ? std::optional(app.steps->value(step.key)) : std::nullopt;
        // An empty state compares unequal to "done", so a step of unknown state is not painted
        // green.
        row->addWidget(new XcodeCloudStepMark(IntegrationPaneDefaults::stepSymbol(state), state == QStringLiteral("done"), section),
                       0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(xcodeText(step.title, xcodeSemibold(DesignFont::callout()), SystemColors::primary, section));
        words->addWidget(xcodeText(found && found->detail ? *found->detail : step.description, DesignFont::caption2(),
                                   SystemColors::secondary, section));
        row->addLayout(words, 1);
        column->addLayout(row);
    }
    column->addWidget(xcodeText(QStringLiteral("What to type"), xcodeSemibold(DesignFont::callout()), SystemColors::primary, section));
    for (const auto& [label, value] : XcodeCloudPaneText::copyRows(app)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel* caption = xcodeText(label, DesignFont::caption2(), SystemColors::secondary, section);
        // One width for the captions lines up the values of the rows below each other.
        caption->setFixedWidth(88);
        row->addWidget(caption);
        QLabel* shown = xcodeText(value, DesignFont::monospaced(10), SystemColors::primary, section, true);
        row->addWidget(shown, 1);
        auto* button = new TNPillButton(TNPillButton::Kind::secondary, m_copied == label ? QStringLiteral("Copied") : QStringLiteral("Copy"), section);
        button->setObjectName(QStringLiteral("xcode-cloud-copy-") + label);
        button->setAccessibleName(QStringLiteral("Copy ") + label);
        // Named copies, since lambdas cannot capture structured bindings before C++20; they also
        // outlive the list being looped over.
        const QString l = label;
        const QString v = value;
        connect(button, &QAbstractButton::clicked, this, [this, l, v] { copy(l, v); });
        row->addWidget(button);
        column->addLayout(row);
    }
    if (app.notes) column->addWidget(xcodeText(*app.notes, DesignFont::footnote(), SystemColors::secondary, section));
    if (const std::optional<QString> warning = XcodeCloudPaneText::kitBranchWarning(app))
        column->addWidget(xcodeText(*warning, DesignFont::footnote(), SystemColors::secondary, section));
    const std::optional<QString> reason = XcodeCloudPaneText::disabledReason(app, m_store->status());
    // The busy id is shared by the whole store. If it is "a", the button of app "a" reads
    // "Filling…" while that of app "b" keeps its title, yet both are disabled, so a second fill
    // cannot be started from here meanwhile.
    const bool busy = m_store->busyBundleID() == app.bundleId;
    auto* fill = new TNPillButton(TNPillButton::Kind::primary,
                                  busy ? QStringLiteral("Filling…") : QStringLiteral("Fill workflow + start first run"), section);
    fill->setObjectName(QStringLiteral("xcode-cloud-fill"));
    fill->setEnabled(!m_store->busyBundleID() && !reason);
    XcodeCloudStore* s = m_store;
    // Copies the app, because the reference points into the store's status, which may have been
    // replaced by the time of the click. The task takes its own copy as well, so it does not
    // depend on this button surviving.
    const XcodeCloudApp target = app;
    connect(fill, &QAbstractButton::clicked, this, [s, target] {
        OwnedTask::start(s, QStringLiteral("xcode cloud fill"), [s, target](CancellationToken) { return s->fill(target); });
    });
    column->addWidget(fill, 0, Qt::AlignLeft);
    if (reason) column->addWidget(xcodeText(*reason, DesignFont::caption2(), SystemColors::secondary, section));
    return section;
}

// Updates the toolbar and status lines in place but discards the app column and builds it anew, so
// no row has to be matched with its old state.
void XcodeCloudSettingsView::rebuild()
{
    const std::optional<XcodeCloudStatus>& status = m_store->status();
    m_refresh->setEnabled(!m_store->loading());
    m_access->setText(XcodeCloudPaneText::accessLine(status));
    m_checking->setVisible(m_store->refreshRunning());
    m_error->setText(m_store->error().value_or(QString()));
    m_error->setVisible(m_store->error().has_value());
    m_notice->setText(m_store->notice().value_or(QString()));
    m_notice->setVisible(m_store->notice().has_value());
    // takeAt hands over the layout item but not its widget, so the two are released separately;
    // the loop ends when the column is empty.
    while (QLayoutItem* item = m_appsColumn->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The old widget stays a child of m_apps until it is deleted. Hiding it keeps it from
            // covering the new rows and out of shownTexts.
            w->hide();
            // Deletion must wait for the event loop: a "Copy" click reaches this point through
            // copy, while the clicked button and the strings captured by its handler are still in
            // use.
            w->deleteLater();
        }
        delete item;
    }
    // A known status is shown even while loading or after an error. Without one, the "Checking App
    // Store Connect…" line appears when nothing is loading and no error is set; otherwise the
    // column stays empty.
    if (status) {
        m_appsColumn->addWidget(xcodeText(XcodeCloudPaneText::summary(*status), xcodeSemibold(DesignFont::callout()),
                                          SystemColors::primary, m_apps));
        if (status->apps.isEmpty())
            m_appsColumn->addWidget(xcodeText(QStringLiteral("No iOS apps in the Xcode Cloud catalog yet."), DesignFont::footnote(),
                                              SystemColors::secondary, m_apps));
        for (const XcodeCloudApp& app : status->apps) m_appsColumn->addWidget(appSection(app));
    } else if (!m_store->loading() && !m_store->error()) {
        m_appsColumn->addWidget(xcodeText(QStringLiteral("Checking App Store Connect…"), DesignFont::footnote(), SystemColors::secondary, m_apps));
    }
}

// Collects labels first and buttons after them, so a button's text does not sit next to its row's
// texts. isVisibleTo asks whether a widget would show if the pane did, which also works before the
// pane is on screen.
QStringList XcodeCloudSettingsView::shownTexts() const
{
    QStringList out;
    for (const QLabel* label : findChildren<QLabel*>())
        if (label->isVisibleTo(this) && !label->text().isEmpty()) out.append(label->text());
    for (const QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->isVisibleTo(this)) out.append(button->text());
    return out;
}

} // namespace tolvane
