#pragma once
// The pages feature in the main window: the notice of a page's saved answers
// ("Answers saved for …", 3 s) as a toast at the bottom of the window that
// never takes a click. The viewer itself is the window's link host's.

#include <QtCore/QObject>

namespace tolvane {

class PageSentToast;
class TolvaneMacApp;
class WindowHost;

class PagesController : public QObject {
    Q_OBJECT
public:
    PagesController(TolvaneMacApp& app, WindowHost& host, QObject* parent);

    PageSentToast* toast() const { return m_toast; }

private:
    PageSentToast* m_toast = nullptr;
};

} // namespace tolvane
