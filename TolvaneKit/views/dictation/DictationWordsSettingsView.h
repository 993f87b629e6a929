#pragma once
// The dictation words pane: rows "When I say" -> "Write", "Add word" (off at
// 200 rows), the last error and "Save". Loads the list each time it is
// shown; a load that ends after the owner edited or saved leaves the rows.

#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class DictationWordsCache;
class DictationWordsStore;

class DictationWordsSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxRows = 200;

    DictationWordsSettingsView(APIClient client, DictationWordsCache* cache, QWidget* parent = nullptr);

    /// The rows as edited, in order.
    QList<DictationWord> draft() const;
    DictationWordsStore& store() const { return *m_store; }

    /// Starts the show-time load (also run by every showEvent).
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setRows(const QList<DictationWord>& words);
    void addRow(const DictationWord& word);
    void refresh();
    void save();

    DictationWordsStore* m_store;
    QVBoxLayout* m_rows = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    bool m_saving = false;
    /// Bumped by every edit and save: a load started before them leaves the rows.
    quint64 m_editGeneration = 0;
};

} // namespace tolvane
