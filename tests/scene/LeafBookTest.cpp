/*
 * Checks the two lists that hold the scene's positions: the free drop points and the landed
 * leaves. Both take records as unique_ptr, and removing a landed leaf hands its ownership back to
 * the caller.
 */
#include "leafsaver/scene/LeafBook.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(TPosList, InsertDeleteAndBounds)
{
    TPosList list;
    list.Insert(0, std::make_unique<TPos>(1, 1));
    // An index equal to Count appends; the next insert at 1 pushes (3, 3) on to index 2.
    list.Insert(1, std::make_unique<TPos>(3, 3));
    list.Insert(1, std::make_unique<TPos>(2, 2));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(1).X, 2);
    EXPECT_EQ(list.Items(2).X, 3);
    list.Delete(0);
    EXPECT_EQ(list.Items(0).X, 2);
    EXPECT_THROW(list.Items(2), EListError);
    EXPECT_THROW(list.Items(-1), EListError);
    // Two items remain, so index 2 would still be a valid place to insert, but 4 is past the end.
    EXPECT_THROW(list.Insert(4, std::make_unique<TPos>(0, 0)), EListError);
    EXPECT_THROW(list.Delete(2), EListError);
}

TEST(TLeafPosList, AddRemoveKeepsLandingOrder)
{
    TLeafPosList list;
    TLeafPos& a = list.Add(std::make_unique<TLeafPos>(1, 2, 3, 4, "blad1_", "WAAI1"));
    list.Add(std::make_unique<TLeafPos>(5, 6, 7, 8, "blad2_04", "WAAI2"));
    TLeafPos& c = list.Add(std::make_unique<TLeafPos>(9, 10, 11, 12, "blad3_", "WAAI3"));
    EXPECT_EQ(a.Width, 3);
    EXPECT_EQ(a.Height, 4);
    EXPECT_EQ(c.SequenceName, "WAAI3");
    auto taken = list.Remove(&list.Items(1));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->FrameName, "blad2_04");
    EXPECT_EQ(list.Count(), 2);
    // Comparing addresses shows that references returned by Add stay valid when another leaf is
    // removed.
    EXPECT_EQ(&list.Items(0), &a);
    EXPECT_EQ(&list.Items(1), &c);
    EXPECT_EQ(list.Remove(taken.get()), nullptr);
}

TEST(TLeafPos, FrameNameIsCutTo80)
{
    TLeafPos p(0, 0, 1, 1, std::string(100, 'x'), "WAAI1");
    EXPECT_EQ(p.FrameName.size(), 80u);
}

} // namespace
