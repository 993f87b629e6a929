/*
 * The row stores no choice: it reads and writes the caller's binding, and the painted text comes
 * from looking that value up in the options. Since nothing here watches the binding, a caller that
 * changes the value itself must call refresh(). A click runs present(), which builds a popover
 * list or a sheet and remembers it in m_presented, and that pointer keeps a second click from
 * opening a second list. A pick comes back through pickFromPopover() or the setter given to the
 * sheet. Both end in refreshField(), and the close ends in listClosed(), which frees the row to
 * open again.
 */
#pragma once
// The picker field: one line with a label, the current choice and an up-down
// chevron that opens a searchable list of options, as the picker sheet or as
// a popover under the field. A pick writes the caller's binding, tells
// `onSelect` and closes the list; closing without a pick changes nothing.

#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/components/filterable/FilterableBinding.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/components/filterable/FilterableDefaultOptionRow.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/components/filterable/FilterableOptionGrouping.h"
#include "TolvaneKit/components/filterable/FilterablePickerPresentation.h"
#include "TolvaneKit/components/filterable/FilterablePickerRowStyle.h"
#include "TolvaneKit/components/filterable/FilterablePickerSheet.h"
#include "TolvaneKit/components/filterable/FilterablePopover.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>

#include <cmath>

namespace tolvane {

// A class template cannot carry Q_OBJECT, so the row declares no signals of its own, reports
// through std::function callbacks and recognises its sheet with dynamic_cast.
template <class Value> class FilterablePickerRow final : public QAbstractButton {
public:
    using Option = FilterableOption<Value>;
    using Container = FilterableListContainer<Option>;

    struct Options {
        /// The field's label and the sheet's title.
        QString title;
        // Either half may be empty. Without `get` the row reads as having no choice; without `set`
        // a pick is stored nowhere but still reaches `onSelect`.
        FilterableBinding<std::optional<Value>> selection;
        QList<Option> options;
        QString placeholder;
        QString prompt;
        QString emptyMessage;
        bool showsLabel = true;
        FilterablePickerRowStyle style = FilterablePickerRowStyle::bordered;
        FilterablePickerPresentation presentation = FilterablePickerPresentation::automatic;
        bool autoFocusOnDesktop = true;
        // Handed to the sheet only; popoverListOptions() does not pass it on.
        bool allowsClearSelection = false;
        QString clearSelectionTitle = QStringLiteral("Clear selection");
        /// The text of a choice that matches no option.
        std::function<QString(const Value&)> fallbackTitle;
        // Runs after the binding was written, so it can already read the new choice. Clearing the
        // choice does not call it.
        std::function<void(const Option&)> onSelect;
        FilterableRecorder recorder = FilterableRecorder::shared();
        Clock* clock = nullptr;
    };

    explicit FilterablePickerRow(Options options, QWidget* parent = nullptr)
        : QAbstractButton(parent)
        , m_options(std::move(options))
    {
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Appearance::follow(this, [this] { update(); });
        QObject::connect(this, &QAbstractButton::clicked, this, [this] { present(); });
        updateAccessibility();
    }

    // Without the disconnect, hiding the child would emit `dismissed` into listClosed(), which
    // uses m_presented and m_options after their destruction. A sheet is parented to window()
    // instead and can outlive the row, which is why its setter checks `self`.
    ~FilterablePickerRow() override
    {
        // An open popover is a child and closes after this row's members are gone.
        if (QWidget* list = m_presented.data()) QObject::disconnect(list, nullptr, this, nullptr);
    }

    /// The caller's choice or options changed.
    void refresh()
    {
        updateAccessibility();
        updateGeometry();
        update();
        // The cast gives null for a closed list and for a popover, so only an open sheet is told.
        // It then reads the binding again for its mark and its clear row.
        if (auto* sheet = dynamic_cast<FilterablePickerSheet<Value>*>(m_presented.data())) sheet->selectionChanged();
    }
    // The field is refreshed last because the shown title may come from the new options. An open
    // popover keeps the copy of the options it was built with.
    void setOptions(QList<Option> options)
    {
        m_options.options = std::move(options);
        if (auto* sheet = dynamic_cast<FilterablePickerSheet<Value>*>(m_presented.data())) sheet->setOptions(m_options.options);
        refresh();
    }

    /// The open sheet or popover; null while the list is closed.
    QWidget* presentedList() const { return m_presented.data(); }
    bool isPresented() const { return !m_presented.isNull(); }

    // Returns a copy of the first option with the chosen id, so with duplicate ids the earlier one
    // wins. Disabled options match too: a current choice that can no longer be picked still shows
    // its title.
    std::optional<Option> matchedOption() const
    {
        const std::optional<Value> current = selection();
        if (!current) return std::nullopt;
        for (const Option& o : m_options.options)
            if (o.id == *current) return o;
        return std::nullopt;
    }
    // With options 1 and 2 and a choice of 7, the text is fallbackTitle(7), or the placeholder if
    // no fallback is set.
    QString displayValue() const
    {
        if (const std::optional<Option> m = matchedOption()) return m->title;
        const std::optional<Value> current = selection();
        if (current && m_options.fallbackTitle) return m_options.fallbackTitle(*current);
        return m_options.placeholder;
    }
    // False exactly when displayValue() falls through to the placeholder; paintEvent() fades the
    // value text on that answer.
    bool hasSelectionText() const { return matchedOption().has_value() || (selection() && m_options.fallbackTitle); }

    /// The room the shown choice takes beside the label: its whole width in
    /// pixels (rounded up past its fractional width, so a value that fits is
    /// never elided), at most half of `available`.
    static int valueWidthFor(const QFont& font, const QString& value, int available)
    {
        // With 200 available, an advance of 61.3 gives 62 + 1 = 63, while an advance of 180 gives
        // 181 and is cut to 100.
        return qMin(int(std::ceil(QFontMetricsF(font).horizontalAdvance(value))) + 1, available / 2);
    }

    // The vertical policy is Fixed, so this height is the one layouts use. A font 16 high gives 34
    // + 8 = 42 when bordered and 28 in a form; a font 30 high gives 38 + 8 = 46 when bordered. The
    // bordered padding of 4 matches the inset in paintEvent().
    QSize sizeHint() const override
    {
        const int minHeight = m_options.style == FilterablePickerRowStyle::bordered ? 34 : 28;
        const int pad = m_options.style == FilterablePickerRowStyle::bordered ? 4 : 0;
        return QSize(240, qMax(minHeight, fontMetrics().height() + 8) + 2 * pad);
    }

    /// The sheet's or popover's list, built with the same arguments as the sheet.
    typename Container::Options popoverListOptions()
    {
        typename Container::Options o;
        o.items = m_options.options;
        o.fields = [](const Option& option) { return option.searchFields(); };
        o.prompt = m_options.prompt;
        o.autoFocusOnDesktop = m_options.autoFocusOnDesktop;
        o.emptyMessage = m_options.emptyMessage;
        // The section builder holds its own copy of the options, so it works without the row and
        // is untouched by a later setOptions().
        const QList<Option> all = m_options.options;
        o.sectionsBuilder = [all](const QString& query) {
            return FilterableOptionGrouping::sections(
                FilterableSearch::filter(all, query, [](const Option& option) { return option.searchFields(); }));
        };
        o.compactSearch = true;
        o.showsDivider = true;
        o.listStyle = FilterableListStyle::scroll;
        o.sectionHeaderFont = FilterableLook::withWeight(FilterableLook::caption2(), QFont::DemiBold);
        o.sectionHeaderTopPadding = 12;
        if (all.isEmpty()) o.emptyCollectionMessage = QStringLiteral("No options available.");
        o.selectedID = selection();
        o.isItemEnabled = [](const Option& option) { return !option.isDisabled; };
        // The callbacks live in the list, which may outlast the row if a caller builds one from
        // this public method. The guard then makes a late pick do nothing and a late row draw
        // without a check mark.
        QPointer<FilterablePickerRow> self(this);
        o.onPick = [self](const Option& option) {
            if (self) self->pickFromPopover(option);
        };
        o.recorder = m_options.recorder;
        o.clock = m_options.clock;
        o.row = [self](const Option& option, bool highlighted) {
            const std::optional<Value> current = self ? self->selection() : std::nullopt;
            return FilterableDefaultOptionRow<Value>::content(option, current && *current == option.id, highlighted);
        };
        return o;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so the frame, texts and chevron all fade together.
        if (!isEnabled()) p.setOpacity(0.5);
        QRect r = rect();
        if (m_options.style == FilterablePickerRowStyle::bordered) {
            QPainterPath frame;
            // The half-pixel inset puts the centre of the 1 px pen on pixel centres, which keeps
            // the whole outline inside the widget.
            frame.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p.fillPath(frame, FilterableLook::withAlpha(FilterableLook::primary(this), 0.05));
            p.setPen(QPen(FilterableLook::withAlpha(FilterableLook::secondary(this), 0.24), 1));
            p.drawPath(frame);
            r.adjust(10, 4, -10, -4);
        }
        const int chevronWidth = 10;
        // QRect::right() is the last pixel inside, hence the + 1. With `r` covering x 10 to 229,
        // the chevron covers 220 to 229 and the text ends at 209, leaving a 10 px gap.
        const QRect chevron(r.right() - chevronWidth + 1, r.top(), chevronWidth, r.height());
        drawChevron(p, chevron);
        QRect text = r.adjusted(0, 0, -(chevronWidth + 10), 0);
        const QString value = displayValue();
        const QFontMetrics fm = fontMetrics();
        if (m_options.showsLabel) {
            p.setPen(FilterableLook::primary(this));
            // The value is measured first and the label wraps in what remains: of 200 px, a value
            // of 63 and the gap of 8 leave 129.
            const int valueWidth = valueWidthFor(font(), value, text.width());
            const QRect label(text.left(), text.top(), text.width() - valueWidth - 8, text.height());
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_options.title);
            QColor valueColor = FilterableLook::secondary(this);
            if (!hasSelectionText()) valueColor = FilterableLook::withAlpha(valueColor, 0.75);
            p.setPen(valueColor);
            p.drawText(QRect(text.right() - valueWidth + 1, text.top(), valueWidth, text.height()), Qt::AlignRight | Qt::AlignVCenter,
                fm.elidedText(value, Qt::ElideMiddle, valueWidth));
        } else {
            p.setPen(FilterableLook::primary(this));
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(value, Qt::ElideMiddle, text.width()));
        }
        // Drawn last and around the full rect(), not the narrowed `r`, so the ring lies on top of
        // the frame.
        if (hasFocus()) {
            p.setPen(QPen(FilterableLook::accent(this), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }

private:
    std::optional<Value> selection() const { return m_options.selection.get ? m_options.selection.get() : std::nullopt; }

    // The strings are stored, not computed on demand, so this must run after each change of choice
    // or options. A title "Currency" with the choice "Euro" gives the name "Currency, Euro".
    void updateAccessibility()
    {
        setAccessibleName(m_options.title + QStringLiteral(", ") + displayValue());
        setAccessibleDescription(displayValue());
    }

    void drawChevron(QPainter& p, const QRect& box) const
    {
        // The square is 2 px wider than its box and centred on the integer centre: for x 220 to
        // 229 that is 224, so it spans 218 to 230 and reaches slightly into the gap beside the
        // text.
        const QRectF square(box.center().x() - 6.0, box.center().y() - 6.0, 12, 12);
        SymbolIcon::paint(p, square, QStringLiteral("chevron.up.chevron.down"), FilterableLook::secondary(this));
    }

    void present()
    {
        if (m_presented) return;
        if (m_options.presentation == FilterablePickerPresentation::popover) {
            auto* popover = new FilterablePopover(this);
            auto* list = new Container(popoverListOptions());
            list->setMinimumWidth(260);
            list->setMaximumHeight(340);
            list->resize(300, 340);
            popover->setContent(list);
            // Remembered and connected before it is shown, so a close at any later moment reaches
            // listClosed().
            m_presented = popover;
            QObject::connect(popover, &FilterablePopover::dismissed, this, [this] { listClosed(); });
            popover->present();
            return;
        }
        typename FilterablePickerSheet<Value>::Options o;
        o.title = m_options.title;
        o.options = m_options.options;
        QPointer<FilterablePickerRow> self(this);
        const FilterableBinding<std::optional<Value>> selection = m_options.selection;
        // Writing the choice may destroy the row, so the setter uses its own copy of the binding
        // and checks `self` before updating the field.
        o.selection = {selection.get, [self, selection](const std::optional<Value>& v) {
                           if (selection.set) selection.set(v);
                           if (self) self->refreshField();
                       }};
        o.prompt = m_options.prompt;
        o.emptyMessage = m_options.emptyMessage;
        o.autoFocusOnDesktop = m_options.autoFocusOnDesktop;
        o.allowsClearSelection = m_options.allowsClearSelection;
        o.clearSelectionTitle = m_options.clearSelectionTitle;
        o.onSelect = m_options.onSelect;
        o.recorder = m_options.recorder;
        o.clock = m_options.clock;
        auto* sheet = new FilterablePickerSheet<Value>(std::move(o), window());
        // The sheet deletes itself after closing. open() returns at once, so the result arrives
        // through the setter and `finished`, not as a return value.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        m_presented = sheet;
        QObject::connect(sheet, &QDialog::finished, this, [this] { listClosed(); });
        sheet->open();
    }

    // Leaves the sheet alone, unlike refresh(), which would call selectionChanged() on it in the
    // middle of its own pick.
    void refreshField()
    {
        updateAccessibility();
        update();
    }

    void listClosed()
    {
        // The closed list still exists until its deferred deletion, so waiting for the guarded
        // pointer to clear itself would make an immediate second click do nothing.
        m_presented = nullptr;
        refreshField();
    }

    void pickFromPopover(const Option& option)
    {
        if (option.isDisabled) return;
        QPointer<FilterablePickerRow> self(this);
        // Copied because the binding's setter may destroy the row and m_options with it;
        // `onSelect` still has to run then.
        const std::function<void(const Option&)> onSelect = m_options.onSelect;
        if (m_options.selection.set) m_options.selection.set(option.id);
        if (onSelect) onSelect(option);
        if (!self) return;
        refreshField();
        // Closing deletes the popover later, after the pick's key or click is done.
        if (QWidget* popover = m_presented.data()) popover->close();
    }

    Options m_options;
    // Not an owner: the popover belongs to this row and the sheet to the window.
    QPointer<QWidget> m_presented;
};

} // namespace tolvane
