#pragma once
// The brand line at the top of the session list: the application's logo in
// a 30-point square with radius-7 corners, "Tolvane" in large type (it may
// shrink to 0.7 of its size before it is cut) over "Mac <version> (<build>)"
// read from the application's version identity each time it is shown, and,
// only where the list can be closed, a round close button. The two texts are
// one accessibility element, "Tolvane, " followed by the version line.

#include <QtWidgets/QWidget>

namespace tolvane {

class DesignLabel;
class SessionRoundButton;

class SessionDrawerHeader : public QWidget {
    Q_OBJECT
public:
    /// `logo` is taken in; `closable` adds the close button.
    SessionDrawerHeader(QWidget* logo, bool closable, QWidget* parent = nullptr);

    /// "Mac 2.4 (311)" of the running application.
    static QString versionLine();

    QWidget* logo() const { return m_logo; }
    QWidget* titleBlock() const { return m_titleBlock; }
    DesignLabel* titleLabel() const { return m_title; }
    DesignLabel* versionLabel() const { return m_version; }
    /// None when not closable.
    SessionRoundButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QWidget* m_logo;
    QWidget* m_titleBlock;
    DesignLabel* m_title;
    DesignLabel* m_version;
    SessionRoundButton* m_close = nullptr;
};

} // namespace tolvane
