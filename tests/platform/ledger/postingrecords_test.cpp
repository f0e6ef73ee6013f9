// The posting records: the side a new picked document starts with, and the
// keyed lists that share their members.
#include "LedgerTestKit.h"

#include "platform/db/Error.h"

using namespace arap;
using namespace arap::test;

namespace {

// The record writer's list offers no removal.
template <typename List>
constexpr bool kRemovable = requires(List l) { l.Remove(1); };
static_assert(!kRemovable<ClsDetailList>);
static_assert(kRemovable<clsDJList> && kRemovable<clsBillList> && kRemovable<clsBillInvList> && kRemovable<clsNewDJList>);

TEST(PostingRecordsTest, NewPickedDocumentsTakeTheSessionSide)
{
    for (Side side : {Side::AR, Side::AP}) {
        Session s;
        s.side = side;
        EXPECT_EQ(clsDJ(s).cFlag, sideText(side));
        const clsNoteCL note(s);
        ASSERT_TRUE(note.CJsd);
        EXPECT_EQ(note.CJsd->cFlag, sideText(side));
        EXPECT_EQ(note.CApVouchs->count(), 0);
        EXPECT_FALSE(note.cNote);
    }
}

TEST(PostingRecordsTest, ListsReturnSharedMembersInTheOrderAdded)
{
    Session s;
    clsDJList list;
    std::shared_ptr<clsDJ> added[3];
    for (auto& dj : added) {
        dj = std::make_shared<clsDJ>(s);
        EXPECT_EQ(list.Add(dj), dj);
    }
    ASSERT_EQ(list.count(), 3);
    for (long k = 1; k <= 3; ++k) EXPECT_EQ(list.item(k), added[k - 1]);

    // A change through one holder is seen by every holder.
    added[1]->iAmount = Money::fromWhole(40);
    EXPECT_EQ(list.item(2)->iAmount, Money::fromWhole(40));
    clsBill bill;
    bill.InvList->Add(std::make_shared<clsBillInv>());
    const clsBill copy = bill;
    copy.InvList->item(1)->iAmount = Money::fromWhole(5);
    EXPECT_EQ(bill.InvList->item(1)->iAmount, Money::fromWhole(5));
}

TEST(PostingRecordsTest, AbsentAndTakenKeysRaise)
{
    Session s;
    clsDJList list;
    EXPECT_THROW(list.item(1), Error);
    for (int i = 0; i < 3; ++i) list.Add(std::make_shared<clsDJ>(s));
    EXPECT_THROW(list.item(0), Error);
    EXPECT_THROW(list.item(4), Error);
    list.Remove(2);
    EXPECT_EQ(list.count(), 2);
    EXPECT_THROW(list.item(2), Error);
    EXPECT_THROW(list.Remove(2), Error);
    // The next key would be 3, which is still taken.
    EXPECT_THROW(list.Add(std::make_shared<clsDJ>(s)), Error);
    EXPECT_EQ(list.count(), 2);
}

}  // namespace
