#pragma once
// The pieces the CLI management views are built from: plain-text lines in a
// palette colour that follows the appearance, grouped sections (a header, a
// panel of rows, a footer), buttons and the picker field over text ids.

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/components/filterable/FilterablePickerRow.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtGui/QFont>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tolvane::harnessui {

/// 11 points (captions), 12 (sub-headlines), 13 semibold (headlines).
QFont caption(QFont::Weight weight = QFont::Normal);
QFont subheadline();
QFont headline();

/// Plain text named `id`, word-wrapped, in `color` kept on appearance changes.
QLabel* text(const QString& text, const QString& id, const DynamicColor& color, const QFont& font, QWidget* parent);
void setTextColor(QLabel* label, const DynamicColor& color);
/// Lets the owner select and copy the text.
void selectable(QLabel* label);

/// A section: optional header above a rounded panel, optional footer under
/// it. The panel's layout is returned through `rows`.
QWidget* section(const QString& id, const QString& header, const QString& footer, QVBoxLayout** rows, QWidget* parent);
/// The footer label of a section made by `section` (none without one).
QLabel* sectionFooter(QWidget* section);

/// A symbol (in `color`) before a wrapped text line; the text label is named `id`.
QWidget* symbolLine(const QString& symbol, const QString& text, const QString& id, const DynamicColor& color, const QFont& font,
                    QWidget* parent);
/// The text label of a line made by `symbolLine`.
QLabel* symbolLineText(QWidget* line);

QPushButton* button(const QString& title, const QString& id, QWidget* parent);

struct ChoiceField {
    QString title;
    QString id;
    QList<FilterableOption<QString>> options;
    FilterableBinding<std::optional<QString>> selection;
    QString prompt;
    bool showsLabel = true;
    FilterablePickerRowStyle style = FilterablePickerRowStyle::form;
    std::function<void(const FilterableOption<QString>&)> onSelect;
};
/// A picker field over text ids: "Choose…", "No matches", no clear entry.
FilterablePickerRow<QString>* choice(ChoiceField field, QWidget* parent);
/// One option per (value, label) pair, the value also its search id.
QList<FilterableOption<QString>> options(const QList<QPair<QString, QString>>& pairs);

} // namespace tolvane::harnessui
