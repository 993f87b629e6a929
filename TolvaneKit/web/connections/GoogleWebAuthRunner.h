#pragma once
// What shows the Google sign-in to the owner for the sign-in session: the
// embedded sign-in window (`GoogleEmbeddedSignInRunner`) or the system
// browser (`GoogleBrowserSignInRunner`). A runner starts one sign-in at a
// time and reports how it ended through the `Deliver` it was given, always
// later than `start` returns; the session matches the report to its
// generation and drops a late one. Main thread.

#include "TolvaneKit/models/connections/GoogleCallbackResult.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace tolvane {

class GoogleWebAuthRunner {
public:
    /// How a sign-in of `generation` ended.
    using Deliver = std::function<void(quint64 generation, GoogleCallbackResult result)>;

    virtual ~GoogleWebAuthRunner() = default;

    /// Shows the sign-in for `authURL`; false when it could not be shown
    /// (nothing is delivered then).
    virtual bool start(QUrl authURL, QString callbackScheme, quint64 generation, Deliver deliver) = 0;
    /// Closes what `start` showed, delivering nothing.
    virtual void cancel() = 0;
    /// Whether the return link reaches the application from outside (a
    /// forwarded "tolvane:" link) rather than through the runner itself.
    virtual bool returnsFromOutside() const = 0;
};

/// Opens the sign-in address in the system browser (Google refuses sign-in
/// inside embedded web views); the return link comes back from outside.
class GoogleBrowserSignInRunner final : public GoogleWebAuthRunner {
public:
    explicit GoogleBrowserSignInRunner(class URLOpener* opener)
        : m_opener(opener)
    {
    }
    bool start(QUrl authURL, QString callbackScheme, quint64 generation, Deliver deliver) override;
    void cancel() override {}
    bool returnsFromOutside() const override { return true; }

private:
    class URLOpener* m_opener;
};

} // namespace tolvane
