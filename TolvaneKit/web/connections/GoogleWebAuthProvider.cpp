// The web module's entry for the Google sign-in window: the desktop resolves
// it after loading the module (see views/connections/GoogleSignIn.h).
#include "TolvaneKit/web/connections/GoogleWebAuthSession.h"

extern "C" Q_DECL_EXPORT tolvane::GoogleWebAuth* tolvaneGoogleWebAuth()
{
    return &tolvane::GoogleWebAuthSession::shared();
}
