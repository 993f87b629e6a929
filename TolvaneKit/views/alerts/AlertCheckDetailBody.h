#pragma once
// The detail of one checked alert: the alert as sent (title, subtitle, body,
// session line), the verdict chip, "Could not check: …" for a failed check,
// "Why", "Better wording" with "Copy" ("alert-copy", through the clipboard;
// "Copied" afterwards), "What the checker saw" ("alert-context", closed at
// first), "Written by: …", the owner's answer ("Your answer: …"), "Agree" and
// "Disagree", the disagree form ("Your verdict", "Note (optional)", "Save",
// "Cancel"), the model's failure line ("alert-error") and "Check again"
// ("alert-recheck"). Every text is plain. The form, the picked verdict, the
// note and the copy label are this body's own state: they survive a new item
// given with `setItem`. A failed save keeps the form open with its note.

#include "TolvaneKit/models/alerts/AlertAuditItem.h"

#include <QtWidgets/QScrollArea>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tolvane {

class AlertCheckModel;
class AlertVerdictChip;
class Clipboard;

class AlertCheckDetailBody : public QScrollArea {
    Q_OBJECT
public:
    struct Options {
        /// Where "Copy" puts the better wording (none: nothing is copied).
        Clipboard* clipboard = nullptr;
        /// The launch asked for the disagree form at once ("-alert-disagree").
        bool openDisagree = false;
    };

    AlertCheckDetailBody(AlertAuditItem item, AlertCheckModel* model, Options options, QWidget* parent = nullptr);

    const AlertAuditItem& item() const { return m_item; }
    /// Shows another (or a fresh copy of the same) alert; the view state stays.
    void setItem(AlertAuditItem item);

    bool disagreeing() const { return m_disagreeing; }
    AlertVerdict pick() const { return m_pick; }
    QString note() const;
    bool copied() const { return m_copied; }

private:
    QWidget* section(const QString& title, QWidget* content, const QString& name);
    void buildForm(QWidget* parent, QVBoxLayout* column);
    void sync();
    void syncContext();
    void syncForm();
    void openForm();
    void saveForm();

    AlertAuditItem m_item;
    AlertCheckModel* m_model;
    Options m_options;
    bool m_disagreeing;
    AlertVerdict m_pick = AlertVerdict::vague;
    bool m_copied = false;

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_body = nullptr;
    QLabel* m_sessionLine = nullptr;
    AlertVerdictChip* m_chip = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_why = nullptr;
    QLabel* m_whyText = nullptr;
    QWidget* m_better = nullptr;
    QLabel* m_betterText = nullptr;
    QPushButton* m_copy = nullptr;
    QToolButton* m_contextToggle = nullptr;
    QWidget* m_context = nullptr;
    QLabel* m_writtenBy = nullptr;
    QLabel* m_answer = nullptr;
    QWidget* m_answerButtons = nullptr;
    QPushButton* m_agree = nullptr;
    QPushButton* m_disagree = nullptr;
    QWidget* m_form = nullptr;
    QList<QPushButton*> m_verdicts;
    QPlainTextEdit* m_note = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_modelError = nullptr;
    QPushButton* m_recheck = nullptr;
};

} // namespace tolvane
