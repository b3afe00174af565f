#include <gtest/gtest.h>

#include <cstdint>

#include "support/grow_buffer.h"
#include "support/name_list.h"

namespace vnk {
namespace {

TEST(GrowBuffer, CapacityFollowsTheGrowthRule) {
  GrowBuffer<uint32_t> buffer;
  ASSERT_TRUE(buffer.SetSize(1));
  EXPECT_EQ(buffer.Capacity(), 32u);  // 0 + 0 + 32
  ASSERT_TRUE(buffer.SetSize(33));
  EXPECT_EQ(buffer.Capacity(), 72u);  // 32 + 8 + 32
  ASSERT_TRUE(buffer.SetSize(500));
  EXPECT_EQ(buffer.Capacity(), 500u);  // the request is larger than the rule
  ASSERT_TRUE(buffer.SetSize(10));  // shrinking keeps the memory
  EXPECT_EQ(buffer.Size(), 10u);
  EXPECT_EQ(buffer.Capacity(), 500u);
  buffer.Clear();
  EXPECT_EQ(buffer.Capacity(), 0u);
  EXPECT_EQ(buffer.Data(), nullptr);
}

TEST(GrowBuffer, AppendKeepsEarlierContents) {
  GrowBuffer<char16_t> buffer;
  for (int i = 0; i < 1000; i++) ASSERT_TRUE(buffer.Push(static_cast<char16_t>(i)));
  ASSERT_EQ(buffer.Size(), 1000u);
  for (int i = 0; i < 1000; i++) ASSERT_EQ(buffer[i], static_cast<char16_t>(i));
}

// A size no memory can hold is refused, and the buffer stays as it was.
TEST(GrowBuffer, ImpossibleSizeIsRefused) {
  GrowBuffer<uint32_t> buffer;
  ASSERT_TRUE(buffer.Push(7));
  // Through a volatile, so that no compiler judges the copy that is never
  // made by the constant.
  const volatile size_t impossible = static_cast<size_t>(-1);
  EXPECT_FALSE(buffer.SetSize(impossible / 2));
  EXPECT_FALSE(buffer.Append(buffer.Data(), impossible));
  ASSERT_EQ(buffer.Size(), 1u);
  EXPECT_EQ(buffer[0], 7u);
}

TEST(NameList, ReadsInOrderAndRewinds) {
  NameList list;
  const WideChar wide[] = {u'\u00e9', u'.', u't', 0};
  ASSERT_TRUE(list.Add("*"));
  ASSERT_TRUE(list.Add("e.t", wide));
  EXPECT_EQ(list.Count(), 2u);

  char name[16];
  WideChar wideName[16];
  for (int pass = 0; pass < 2; pass++) {
    ASSERT_TRUE(list.Next(name, sizeof name, wideName, 16));
    EXPECT_STREQ(name, "*");
    EXPECT_EQ(wideName[0], 0);
    ASSERT_TRUE(list.Next(name, sizeof name, wideName, 16));
    EXPECT_STREQ(name, "e.t");
    EXPECT_EQ(std::u16string(wideName), std::u16string(wide));
    EXPECT_FALSE(list.Next(name, sizeof name));
    list.Rewind();
  }
}

TEST(NameList, LongNamesAreCutToTheCallersBuffer) {
  NameList list;
  ASSERT_TRUE(list.Add("abcdefghij"));
  char name[4];
  ASSERT_TRUE(list.Next(name, sizeof name));
  EXPECT_STREQ(name, "abc");
}

}  // namespace
}  // namespace vnk
