#pragma once
// What the main window shows while the owner is signed out: the sign-in
// screen, whose completed sign-in it passes on as `signedIn`.

#include <QtWidgets/QWidget>

namespace tolvane {

class Clock;
class MacSignInView;

class MacAccountSignedOutView : public QWidget {
    Q_OBJECT
public:
    explicit MacAccountSignedOutView(Clock& clock, QWidget* parent = nullptr);

    MacSignInView* signInView() const { return m_signIn; }

Q_SIGNALS:
    void signedIn();

private:
    MacSignInView* m_signIn;
};

} // namespace tolvane
