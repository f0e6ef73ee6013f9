#pragma once
// The general ledger's account reference (KmRef.clsKmRef) and its
// parameter object (ZzPub.clsViewAbout): the chart of accounts listed in
// the reference dialog, narrowed by the text handed in, handing back the
// chosen account's code and name. The login's connection and dialog come
// as the reference context.
#include "platform/refer/ReferSession.h"

#include <QString>

namespace arap {

struct clsViewAbout {
    QString Viewpara1;     // the text the reference starts from
    bool Isreturn = false; // an account was chosen
    QString Viewreturn1;   // its code
    QString Viewreturn2;   // its name
};

class clsKmRef {
public:
    // The login's connection, data rights and dialog.
    explicit clsKmRef(ReferContext context);

    void DRSetAttrib(const clsViewAbout& view) { m_view = view; }
    // Shows the reference: the accounts whose code starts with the digits
    // of Viewpara1, or whose name holds its text (every account for an
    // empty text); true when one was chosen. Throws Error when the dialog cannot be shown.
    bool DRReference();
    void DRGetAttrib(clsViewAbout& view) const { view = m_view; }
    // Lists only leaf accounts kept for neither side's partners: what a
    // document line may be booked to.
    void DRSetLineAccounts(bool flag) { m_lineAccounts = flag; }

private:
    ReferContext m_ctx;
    clsViewAbout m_view;
    bool m_lineAccounts = false;
};

}  // namespace arap
