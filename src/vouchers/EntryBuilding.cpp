#include "vouchers/EntryBuilding.h"

namespace arap {

bool BuildFL(const Session& s, const clsZD& request, clsFLList& entries)
{
    (void)s;
    (void)request;
    (void)entries;
    return true;
}

}  // namespace arap
