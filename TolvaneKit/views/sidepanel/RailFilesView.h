#pragma once
// The Files section: "No files or links from this session yet." when loaded
// and empty; then "Files", "Session files" and "Links", each with its rows
// in server order. A produced file or link asks for its address resolved
// against the server base (`linkRequested`); a session file asks for its
// preview by path (`pathRequested`).

#include "TolvaneKit/views/sidepanel/RailRowModel.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class RailCaption;
class RailEmpty;
class RailRowList;
class RailStore;
struct RailFiles;

class RailFilesView : public QWidget {
    Q_OBJECT
public:
    RailFilesView(RailStore* store, std::optional<QUrl> base, QWidget* parent = nullptr);

    /// "18.4 kB" (decimal multiples).
    static QString sizeText(qint64 bytes);

    RailRowList* filesList() const { return m_files; }
    RailRowList* sessionFilesList() const { return m_sessionFiles; }
    RailRowList* linksList() const { return m_links; }

Q_SIGNALS:
    void linkRequested(const QUrl& url);
    void pathRequested(const QString& path);

private:
    void refresh();
    void openAddress(const QString& text);

    RailStore* m_store;
    std::optional<QUrl> m_base;
    RailEmpty* m_empty;
    RailCaption* m_filesCaption;
    RailCaption* m_sessionCaption;
    RailCaption* m_linksCaption;
    RailRowModel* m_filesModel;
    RailRowModel* m_sessionModel;
    RailRowModel* m_linksModel;
    RailRowList* m_files;
    RailRowList* m_sessionFiles;
    RailRowList* m_links;
};

} // namespace tolvane
