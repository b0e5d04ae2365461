/*
 * Checks the kind registry from two sides: the fixed tables that say which sets each kind code
 * belongs to and which name and table tags it carries, and the live registration that pairs a
 * helper and a class with a code for as long as a KindRegistration object lives. The set tests
 * probe every code from 0 to 255 and compare whole sets, so a code that is missing or extra fails.
 * The registration tests rely on a registration ending when its object leaves scope, and on a
 * refused registration changing nothing.
 */
#include "core/kind_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

// Tries each code from 0 to 255 and keeps those the predicate accepts, so the result can be
// compared with an exact expected set.
std::set<int> Members(bool (*test)(KindCode)) {
  std::set<int> out;
  for (int c = 0; c < 256; ++c)
    if (test(static_cast<KindCode>(c))) out.insert(c);
  return out;
}

// Adds the closed range from..to to more and returns it, so nested calls build unions: Span(1, 9,
// Span(18, 28, {11, 12, 13})) is 1 to 9, 11 to 13 and 18 to 28, leaving out 10 and 14 to 17.
std::set<int> Span(int from, int to, std::set<int> more = {}) {
  for (int c = from; c <= to; ++c) more.insert(c);
  return more;
}

TEST(KindRegistry, KindSetsHoldExactlyTheirMembers) {
  EXPECT_EQ(Members(kind::IsBasicVisual), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(Members(kind::IsLayered), (std::set<int>{1, 2, 3, 7, 12, 21, 25, 26, 27}));
  EXPECT_EQ(Members(kind::IsVisible),
            (std::set<int>{1, 2, 3, 5, 6, 7, 12, 20, 21, 22, 23, 25, 26, 27}));
  EXPECT_EQ(Members(kind::IsPage), Span(1, 9, Span(18, 28, {11, 12, 13})));
  EXPECT_EQ(Members(kind::IsFamilyMember), Span(1, 9, Span(17, 23, {11, 13, 15, 26, 27, 28})));
  EXPECT_EQ(Members(kind::IsState), (std::set<int>{15, 16, 17}));
  // Items are 1 to 9, 11 to 13, 15 to 28 and 33, so 10, 14 and 29 to 32 are not items.
  EXPECT_EQ(Members(kind::IsItem), Span(1, 9, Span(11, 13, Span(15, 28, {33}))));
}

TEST(KindRegistry, SetsThatOftenGetConfused) {
  // The tab item code counts as a page, while the page code itself is an item and not a page.
  EXPECT_TRUE(kind::IsPage(kKindTabItem));
  EXPECT_TRUE(kind::IsItem(kKindPage));
  EXPECT_FALSE(kind::IsPage(kKindPage));
  for (int c : {10, 14, 32, 35}) EXPECT_FALSE(kind::IsItem(static_cast<KindCode>(c))) << c;
  for (int c : {10, 12, 14, 16, 24, 25})
    EXPECT_FALSE(kind::IsFamilyMember(static_cast<KindCode>(c))) << c;
}

TEST(KindRegistry, NamesAndTags) {
  struct Case {
    int code;
    std::string name;
    std::string tag;
  };
  // Each case gives the expected name and tag. Both the entity table lookup and the helper table
  // lookup must give the same tag, and HasClass must be true exactly when that tag is non-empty.
  // Codes 32, 33 and 36 have a tag but no name.
  const std::vector<Case> cases = {
      {1, "caption", "data10"},
      {4, "multimedia object", "data20"},
      {10, "TeX font", "data70a"},
      {12, "array family", "data05"},
      {21, "TeX", "data70"},
      {24, "tab item", "data03"},
      {28, "repeated action", "data85"},
      {32, "", "data01"},
      {33, "", "data02"},
      {35, "colour", "data06"},
      {36, "", "data07"},
      {37, "", ""},
      {43, "", ""},
      {14, "", ""},
      {0, "", ""},
      {44, "", ""},
      {255, "", ""},
  };
  for (const Case& c : cases) {
    const auto code = static_cast<KindCode>(c.code);
    EXPECT_EQ(kind::Name(code), c.name) << c.code;
    EXPECT_EQ(kind::EntityTableTag(code), c.tag) << c.code;
    EXPECT_EQ(kind::HelperTableTag(code), c.tag) << c.code;
    EXPECT_EQ(kind::HasClass(code), !c.tag.empty()) << c.code;
  }
}

TEST(KindRegistry, UnusedCodesAreInNoSet) {
  // Codes outside every set, which must also have neither a class nor a helper.
  for (int c : {0, 14, 29, 30, 31, 34, 44, 63, 64, 200, 255}) {
    const auto code = static_cast<KindCode>(c);
    EXPECT_FALSE(kind::IsBasicVisual(code) || kind::IsLayered(code) || kind::IsVisible(code) ||
                 kind::IsPage(code) || kind::IsFamilyMember(code) || kind::IsState(code) ||
                 kind::IsItem(code))
        << c;
    EXPECT_FALSE(kind::HasClass(code) || kind::HasHelper(code)) << c;
  }
}

}  // namespace
}  // namespace kv

#include "core/entity.h"
#include "core/helper.h"
#include "support/loader_fixture.h"

namespace kv {
namespace {

// While reg lives, the helper, the class, its create_by_id and the table tag for code 1 are all
// answered from this registration.
TEST(KindRegistry, RegisteredStubKindIsHandedOutUntilItsRegistrationEnds) {
  test::StubLayeredHelper loader(1, "data10");
  {
    KindRegistration reg(loader, test::StubObject<1>::Class());
    ASSERT_TRUE(reg.ok());
    EXPECT_EQ(TxHelper::HelperOfKind(1), &loader);
    ASSERT_NE(TxEntity::ClassOfKind(1), nullptr);
    EXPECT_EQ(TxEntity::ClassOfKind(1)->create_by_id, &test::StubObject<1>::CreateByID);
    EXPECT_EQ(TxHelper::TableTagOfKind(1), loader.TableTag());
  }
  // reg ended at the closing brace above, so code 1 has no helper or class again and creation by
  // kind gives nothing.
  EXPECT_EQ(TxHelper::HelperOfKind(1), nullptr);
  EXPECT_EQ(TxEntity::ClassOfKind(1), nullptr);
  EXPECT_EQ(TxEntity::CreateByKind(nullptr, 1, 5), nullptr);
}

TEST(KindRegistry, RefusesLoadersThatDoNotFitTheirCode) {
  struct Case {
    int code;
    std::string tag;
  };
  // No loader for 14 or the graphic kinds; a tag that is not the kind's.
  for (const Case& c : std::vector<Case>{{14, "data10"}, {37, "sdata01"}, {1, "data11"}}) {
    test::StubLayeredHelper loader(static_cast<KindCode>(c.code), c.tag);
    KindRegistration reg(loader, test::StubObject<1>::Class());
    EXPECT_FALSE(reg.ok()) << c.code;
    EXPECT_EQ(TxHelper::HelperOfKind(static_cast<KindCode>(c.code)), nullptr) << c.code;
    EXPECT_EQ(TxEntity::ClassOfKind(static_cast<KindCode>(c.code)), nullptr) << c.code;
  }
  // Direct class registration is refused for code 43, which has no class, and for an empty
  // KindClass.
  EXPECT_FALSE(KindRegistry::Instance().RegisterClass(43, test::StubObject<1>::Class()));
  EXPECT_FALSE(KindRegistry::Instance().RegisterClass(2, KindClass{}));
}

TEST(KindRegistry, CodesWithoutClassGiveNoObjectEmptyTagAndNoRow) {
  // For codes without a class, creation, both tag lookups, the existence check and the name lookup
  // all come back empty.
  for (int c : {0, 14, 37, 43, 44}) {
    const auto code = static_cast<KindCode>(c);
    EXPECT_EQ(TxEntity::CreateByKind(nullptr, code, 1), nullptr) << c;
    EXPECT_EQ(TxEntity::TableTagOfKind(code), "") << c;
    EXPECT_EQ(TxHelper::TableTagOfKind(code), "") << c;
    EXPECT_FALSE(TxEntity::Exists(code, 1)) << c;
    EXPECT_EQ(TxEntity::FindName(code, 1), "") << c;
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// b is refused because first already holds code 2. Its end at the inner closing brace must not
// remove first's registration.
TEST(KindRegistry, SecondRegistrationOfAKindIsRefusedAndLeavesTheFirst) {
  test::StubLayeredHelper first(2, "data11");
  test::StubLayeredHelper second(2, "data11");
  KindRegistration a(first, test::StubObject<2>::Class());
  ASSERT_TRUE(a.ok());
  {
    KindRegistration b(second, test::StubObject<2>::Class());
    EXPECT_FALSE(b.ok());
  }
  EXPECT_EQ(TxHelper::HelperOfKind(2), &first);
  EXPECT_NE(TxEntity::ClassOfKind(2), nullptr);
}

}  // namespace
}  // namespace kv
