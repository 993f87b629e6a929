/*
 * Puts together the scrolling session sheet and feeds its information card from several sources.
 * Session info, model state, polled usage and the two copy flags are kept or read here, and
 * refreshCard bundles them into one set of inputs whenever one changes. The card reports copies
 * back by signals, which raise a flag that a timed task lowers again. The usage poll runs only
 * between showEvent and hideEvent. The computer and model sections exist only when their services
 * are given.
 */
#include "TolvaneKit/views/header/SessionTitleSheet.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/views/computer/ComputerTitleRow.h"
#include "TolvaneKit/views/sessionmodels/SessionModelPickerSheet.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "TolvaneKit/stores/usage/SessionUsagePoll.h"
#include "TolvaneKit/stores/usage/SessionUsageStore.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

void titleSheetColor(QLabel* label, const DynamicColor& color)
{
    // The callback outlives this call, so it keeps its own copy of the colour.
    const DynamicColor c = color;
    Appearance::follow(label, [label, c] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c.resolve(label));
        label->setPalette(p);
    });
}

QLabel* titleSheetSection(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setObjectName(QStringLiteral("title-sheet-section"));
    TitleSheetType::titleSheetHeader(label);
    label->setContentsMargins(16, 16, 16, 6);
    return label;
}

} // namespace

SessionTitleSheet::SessionTitleSheet(SessionTitleInfo info, SessionConversationTarget target, Services services,
                                     SessionInformationCard::LogoFactory logo, QWidget* parent)
    : QScrollArea(parent)
    , m_info(std::move(info))
    , m_target(target)
    , m_services(services)
{
    // Settled first, because the poll, the computer row, the card and the header line below all
    // receive or read this clock.
    if (!m_services.clock) m_services.clock = Clock::system();
    setObjectName(QStringLiteral("session-title-sheet"));
    setFixedSize(sheetWidth, sheetHeight);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The poll takes over the parameter; m_target already holds its own copy, which the model
    // picker uses further down.
    m_poll = new SessionUsagePoll(m_services.client, std::move(target), m_services.scene, m_services.clock, this);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("session-title-sheet-content"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 18, 0, 24);
    column->setSpacing(0);

    // The header: the 44-point logo, then the title (two lines at most) over
    // the kind and start line.
    auto* header = new QWidget(m_content);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 16, 0);
    headerRow->setSpacing(13);
    // The factory is called here while it is still whole; it is moved into the card later. Without
    // a factory or a widget the header begins with the texts.
    if (QWidget* badge = logo ? logo(44) : nullptr) {
        badge->setParent(header);
        badge->setFixedSize(44, 44);
        headerRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("title-sheet-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TitleSheetType::title());
    m_title->setWordWrap(true);
    titleSheetColor(m_title, RedesignPalette::text);
    m_headerLine = new QLabel(header);
    m_headerLine->setObjectName(QStringLiteral("title-sheet-header-line"));
    m_headerLine->setTextFormat(Qt::PlainText);
    m_headerLine->setFont(TitleSheetType::secondary());
    m_headerLine->setWordWrap(true);
    titleSheetColor(m_headerLine, RedesignPalette::muted);
    texts->addWidget(m_title);
    texts->addWidget(m_headerLine);
    headerRow->addLayout(texts, 1);
    column->addWidget(header);

    if (m_services.openComputer) {
        column->addWidget(titleSheetSection(QStringLiteral("Computer"), m_content));
        m_sections.append(QStringLiteral("Computer"));
        auto* card = new QWidget(m_content);
        card->setObjectName(QStringLiteral("title-sheet-computer-card"));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(12, 0, 12, 0);
        m_computerRow = new ComputerTitleRow(ComputerClient::live(m_services.client), m_services.clock, card);
        cardLayout->addWidget(m_computerRow);
        column->addWidget(card);
        // The handler gets its own copy of the function, so a press does not read m_services.
        const std::function<void()> open = m_services.openComputer;
        connect(m_computerRow, &QAbstractButton::clicked, this, [open] { open(); });
    }
    column->addWidget(titleSheetSection(QStringLiteral("Session information"), m_content));
    m_sections.append(QStringLiteral("Session information"));
    auto* inset = new QWidget(m_content);
    auto* insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(12, 0, 12, 0);
    m_card = new SessionInformationCard(std::move(logo), m_services.clipboard, m_services.clock, inset);
    insetLayout->addWidget(m_card);
    column->addWidget(inset);
    if (m_services.models) {
        column->addWidget(titleSheetSection(QStringLiteral("Model"), m_content));
        m_sections.append(QStringLiteral("Model"));
        m_picker = new SessionModelPickerSheet(*m_services.models, m_target, true, {}, m_content);
        column->addWidget(m_picker);
    }
    column->addStretch(1);
    setWidget(m_content);

    auto* sheetFill = viewport();
    sheetFill->setAutoFillBackground(true);
    // The viewport and the content each fill their own background, so both need the sheet colour;
    // otherwise the content would cover it with its default.
    Appearance::follow(this, [this, sheetFill] {
        QPalette p = sheetFill->palette();
        p.setColor(QPalette::Window, RedesignPalette::sheet.resolve(this));
        sheetFill->setPalette(p);
        m_content->setPalette(p);
    });

    // The toast is a child of the sheet and not of the scrolled content, so it stays in place
    // while the rows move under it.
    m_toast = new QLabel(QStringLiteral("Copied"), this);
    m_toast->setObjectName(QStringLiteral("title-sheet-folder-copied"));
    QFont toastFont = TitleSheetType::secondary();
    toastFont.setWeight(QFont::Medium);
    m_toast->setFont(toastFont);
    m_toast->setContentsMargins(14, 8, 14, 8);
    m_toast->setAlignment(Qt::AlignCenter);
    Appearance::follow(m_toast, [this] {
        m_toast->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                                   .arg(RedesignPalette::surface3.resolve(this).name(QColor::HexArgb),
                                        RedesignPalette::text.resolve(this).name(QColor::HexArgb))
                                   .arg(m_toast->sizeHint().height() / 2));
    });
    m_toast->hide();

    // The argument picks the flag: false for the session id, true for the folder.
    connect(m_card, &SessionInformationCard::idCopied, this, [this] { raiseFlag(false); });
    connect(m_card, &SessionInformationCard::folderCopied, this, [this] { raiseFlag(true); });
    connect(&m_poll->store(), &SessionUsageStore::usageChanged, this, [this] { refreshCard(); });
    // The refreshes come last because they use the labels, the card, the poll and the toast, which
    // must all exist by then.
    refreshHeader();
    refreshCard();
    followModels();
}

// Turns the store's state into the card's model row, now and at each change. Without a model store
// it does nothing, and m_model changes only through setModel.
void SessionTitleSheet::followModels()
{
    SessionModelStore* store = m_services.models;
    if (!store) return;
    const auto feed = [this, store] {
        using C = SessionModelStore::State::Case;
        SessionModelRowState row;
        // Loading is tested first, then error, then a present catalog, so a reload over an
        // existing catalog shows as loading while catalogLoaded stays true. If none fits, the
        // phase keeps its default.
        if (store->state().is(C::loading)) row.phase = SessionModelRowState::Phase::loading;
        else if (store->state().is(C::error)) row.phase = SessionModelRowState::Phase::failed;
        else if (store->catalog()) row.phase = SessionModelRowState::Phase::loaded;
        row.errorMessage = store->state().is(C::error) ? store->state().message : QString();
        row.catalogLoaded = store->catalog().has_value();
        row.switchable = store->catalog() && store->catalog()->switchable;
        row.currentLabel = store->currentLabel();
        // An empty m_model differs from any row, so the first feed gets through; after that only
        // real changes reach the card.
        if (m_model != row) setModel(row);
    };
    connect(store, &SessionModelStore::changed, this, feed);
    // The store may already have a state and not change again soon, so it is read once without
    // waiting for the signal.
    feed();
}

QStringList SessionTitleSheet::sectionTitles() const { return m_sections; }

void SessionTitleSheet::setInfo(SessionTitleInfo info)
{
    if (info == m_info) return;
    m_info = std::move(info);
    refreshHeader();
    refreshCard();
}

void SessionTitleSheet::setTarget(SessionConversationTarget target)
{
    // Copied before the parameter is moved into the poll on the next line.
    m_target = target;
    m_poll->setTarget(std::move(target));
}

void SessionTitleSheet::setModel(std::optional<SessionModelRowState> model)
{
    m_model = std::move(model);
    refreshCard();
}

void SessionTitleSheet::refreshHeader()
{
    m_title->setText(m_info.title);
    // Two lines at most for the title.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 2);
    m_headerLine->setText(m_info.headerLine(m_services.clock->now()));
}

// The one place where the card gets its inputs. The values follow the order of the fields in
// Inputs. It may be called freely, since the card ignores equal inputs. Only the folder flag shows
// the toast; an id copy is shown on its button.
void SessionTitleSheet::refreshCard()
{
    m_card->setInputs(
        {m_info, m_model, m_poll->store().usage(), m_copied, m_folderCopied});
    m_toast->setVisible(m_folderCopied);
    if (m_folderCopied) {
        // The size must be settled before placeToast, which centres the toast by its width.
        m_toast->adjustSize();
        placeToast();
        m_toast->raise();
    }
}

// Centred, with 18 points below: on a sheet of 400 x 600 a toast of 80 x 32 goes to x 160, y 550.
void SessionTitleSheet::placeToast()
{
    m_toast->move((width() - m_toast->width()) / 2, height() - 18 - m_toast->height());
}

void SessionTitleSheet::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placeToast();
}

// Raises one of the two flags at once and starts a task that lowers the same one. With copies at 0
// s and 1 s the flag falls at 1.5 s; the second task then finds it down at 2.5 s, and the card
// ignores the equal inputs.
void SessionTitleSheet::raiseFlag(bool folder)
{
    (folder ? m_folderCopied : m_copied) = true;
    refreshCard();
    // Each copy waits on its own: the flag falls 1.5 s after the first copy.
    QPointer<SessionTitleSheet> self(this);
    Clock* clock = m_services.clock;
    OwnedTask::start(this, QStringLiteral("copy flag reset"),
                     [self, clock, folder](CancellationToken token) -> QCoro::Task<void> {
                         try {
                             QCoro::Task<void> wait = clock->sleepFor(copyResetMs, token);
                             co_await std::move(wait);
                         } catch (...) {
                         }
                         if (!self) co_return;
                         (folder ? self->m_folderCopied : self->m_copied) = false;
                         self->refreshCard();
                     });
}

void SessionTitleSheet::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // The line depends on the current time, so it is worked out again at each showing, even if the
    // info has not changed.
    m_headerLine->setText(m_info.headerLine(m_services.clock->now()));
    m_poll->start();
}

void SessionTitleSheet::hideEvent(QHideEvent* event)
{
    QScrollArea::hideEvent(event);
    // Counterpart of the start in showEvent: a hidden sheet does not poll.
    m_poll->stop();
}

} // namespace tolvane
