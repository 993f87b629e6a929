/*
 * Builds the light and dark setting and keeps its switch in step with the account store. A click
 * does not move the switch for good: changed() puts it back to the stored value through refresh()
 * and starts a save. The store's change signals then call refresh() again, which shows the new
 * scheme, the saving state or an error. The store is thus the one source of what is shown, with
 * the widget's current appearance as the fallback while the scheme is unknown.
 */
#include "TolvaneKit/views/account/AppearanceSettingsView.h"

#include "TolvaneKit/components/AccentSwitch.h"
#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/DesignLabel.h"
#include "TolvaneKit/components/SettingsEmbeddedCard.h"
#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tolvane {

namespace {

/// The small sun or moon beside its word.
class AppearanceGlyph final : public QWidget {
public:
    AppearanceGlyph(bool moon, QWidget* parent) : QWidget(parent), m_moon(moon)
    {
        setFixedSize(16, 16);
        // The ink is resolved anew in each paint, so a change of appearance needs no more than a
        // repaint.
        Appearance::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = SystemColors::primary.resolve(Appearance::of(this));
        const QPointF c(8, 8);
        // The moon is a disc of radius 6.5 with a circle of radius 5.5 cut out of it. The cut is
        // centred 3.5 to the right and 3 up, which leaves a crescent open to the upper right.
        if (m_moon) {
            QPainterPath disc;
            disc.addEllipse(c, 6.5, 6.5);
            QPainterPath bite;
            bite.addEllipse(QPointF(11.5, 5), 5.5, 5.5);
            painter.fillPath(disc.subtracted(bite), ink);
            return;
        }
        painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, 3.2, 3.2);
        // Eight rays, 45 degrees apart, run from radius 5.2 to 7.2. The round cap adds half the
        // pen width, 0.7, so they reach 7.9 and just fit the 8 available from the centre of the 16
        // pixel widget.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            painter.drawLine(QPointF(c.x() + 5.2 * std::cos(a), c.y() + 5.2 * std::sin(a)),
                             QPointF(c.x() + 7.2 * std::cos(a), c.y() + 7.2 * std::sin(a)));
        }
    }

private:
    bool m_moon;
};

QWidget* appearanceWord(bool moon, const QString& word, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new AppearanceGlyph(moon, box));
    row->addWidget(new DesignLabel(word, DesignFont::body(), SystemColors::primary, box));
    return box;
}

} // namespace

AppearanceSettingsView::AppearanceSettingsView(AccountProfileStore* store, bool embedded, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("appearance-settings"));
    // The rows sit in a widget of their own so that the same content can go into a card when
    // embedded or straight under a title otherwise.
    auto* rows = new QWidget(this);
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(8);
    auto* toggleRow = new QHBoxLayout;
    toggleRow->setSpacing(12);
    toggleRow->addWidget(appearanceWord(false, QStringLiteral("Light"), rows));
    toggleRow->addStretch(1);
    toggleRow->addWidget(appearanceWord(true, QStringLiteral("Dark"), rows));
    m_toggle = new AccentSwitch(QString(), rows);
    m_toggle->setObjectName(QStringLiteral("appearance-dark-mode"));
    // The switch is created with an empty text, so this name is what tells a screen reader its
    // purpose.
    m_toggle->setAccessibleName(QStringLiteral("Dark mode"));
    toggleRow->addWidget(m_toggle);
    rowColumn->addLayout(toggleRow);
    m_error = new DesignLabel(QString(), DesignFont::callout(), SystemColors::red, rows);
    m_error->setObjectName(QStringLiteral("appearance-error"));
    // Without this Qt guesses the format, and an error text that looks like markup would be
    // rendered instead of shown as it is.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setWordWrap(true);
    rowColumn->addWidget(m_error);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (embedded) {
        column->addWidget(new SettingsEmbeddedCard({rows}, this));
    } else {
        auto* title = new DesignLabel(QStringLiteral("Appearance"), DesignFont::title3(), SystemColors::primary, this);
        title->setObjectName(QStringLiteral("appearance-title"));
        column->addWidget(title);
        column->addWidget(rows);
    }

    // `clicked` comes from a user's click and not from a change of state made in code, so setting
    // the switch in refresh() cannot start a save.
    connect(m_toggle, &QAbstractButton::clicked, this, [this](bool on) { changed(on); });
    if (m_store) {
        connect(m_store, &AccountProfileStore::profileChanged, this, &AppearanceSettingsView::refresh);
        connect(m_store, &AccountProfileStore::savingChanged, this, &AppearanceSettingsView::refresh);
        connect(m_store, &AccountProfileStore::errorChanged, this, &AppearanceSettingsView::refresh);
    }
    // Matters while the scheme is unknown or there is no store, because showsDark() then depends
    // on the widget's own appearance.
    Appearance::follow(this, [this] { refresh(); });
    refresh();
}

bool AppearanceSettingsView::showsDark() const
{
    ColorScheme scheme = m_store ? m_store->colorScheme() : ColorScheme::unknown;
    if (scheme == ColorScheme::unknown) scheme = Appearance::of(this);
    return scheme == ColorScheme::dark;
}

QString AppearanceSettingsView::errorText() const
{
    // isHidden() reports only whether the label itself was hidden, so the text is returned even
    // when the view is not yet on screen. isVisible() would be false there.
    return m_error->isHidden() ? QString() : m_error->text();
}

void AppearanceSettingsView::refresh()
{
    // Holds back the switch's signals until the end of this method, so the update is not taken for
    // a choice.
    const QSignalBlocker quiet(m_toggle);
    m_toggle->setOn(showsDark());
    // Off without a store and during a save, so a second choice cannot be made by hand until the
    // first has ended.
    m_toggle->setEnabled(m_store && !m_store->saving());
    const std::optional<QString> error = m_store ? m_store->error() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    // Goes by presence, not by text: no error hides the label and takes its space out of the
    // layout.
    m_error->setVisible(error.has_value());
}

void AppearanceSettingsView::changed(bool dark)
{
    refresh(); // the switch shows what the store holds until the store changes
    if (!m_store) return;
    AccountProfilePatch patch;
    patch.appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // A weak pointer, because the store may be deleted before the task runs; the task checks it
    // before use.
    QPointer<AccountProfileStore> store = m_store;
    // The save belongs to the store: closing Settings does not cancel it.
    OwnedTask::start(store.data(), QStringLiteral("appearance save"), [store, patch](CancellationToken) -> QCoro::Task<void> {
        if (!store) co_return;
        co_await store->save(patch);
    });
}

} // namespace tolvane
