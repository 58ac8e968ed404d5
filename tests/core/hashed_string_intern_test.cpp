#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings/BlockAllocator.h"
#include "core/strings/InternedString.h"

using namespace vx::misc;

TEST(InternedString, EqualTextsShareOneCopy)
{
    const CHashedString* e1 = InternString(THashedString<char, 88>(""));
    const CHashedString* e2 = InternString(std::string_view());
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(e1->Capacity(), 2u);
    EXPECT_EQ(e1->Length(), 0u);
    EXPECT_EQ(CInternedString().Pointer(), e1);

    const CInternedString upper(THashedString<char, 88>("Font"));
    const CInternedString lower("font");
    EXPECT_NE(upper.Pointer(), lower.Pointer());
    EXPECT_FALSE(upper == lower);
    EXPECT_STREQ(upper.CStr(), "Font");
    EXPECT_EQ(upper.Get().Capacity(), 5u);

    // Every way of naming the same text gives the same handle.
    THashedString<char, 56> key("font");
    key.ComputeHash();
    CInternedString assigned;
    assigned = key;
    EXPECT_EQ(assigned, lower);
    EXPECT_EQ(CInternedString(std::string_view("font!", 4)), lower);
    const CInternedString copy = lower;
    EXPECT_EQ(copy.Pointer(), lower.Pointer());

    EXPECT_TRUE(lower == key);
    EXPECT_TRUE(lower == "font");
    EXPECT_LT(upper.Compare(lower), 0); // 'F' < 'f'
}

TEST(InternedString, PooledCopiesAreWellFormedAndHashed)
{
    // Many names of odd and even lengths: each pooled copy must stay a valid,
    // aligned record with its hash cached, and be found again.
    std::vector<const CHashedString*> first;
    for (int i = 0; i < 3000; ++i) first.push_back(InternString("name_" + std::to_string(i * 7)));
    for (int i = 0; i < 3000; ++i) {
        const std::string text = "name_" + std::to_string(i * 7);
        const CHashedString* s = first[i];
        ASSERT_EQ(InternString(text), s);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(s) % alignof(CHashedString), 0u);
        ASSERT_EQ(s->Length(), text.size());
        ASSERT_EQ(s->Capacity(), text.size() + 1);
        ASSERT_EQ(s->CStr()[text.size()], '\0');
        ASSERT_EQ(s->Hash(), CHashedString::HashOf(1, text.data(), text.size()));
    }

    // Embedded zeros and high bytes are characters like any other.
    EXPECT_NE(InternString(std::string_view("a\0b", 3)), InternString(std::string_view("a", 1)));
    EXPECT_NE(InternString("\xE9t\xE9"), InternString("ete"));

    // A text too long for a pooled copy is cut, not overrun.
    const CHashedString* huge = InternString(std::string(70000, 'q'));
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->Length(), MaxInternedLength);
    EXPECT_EQ(InternString(std::string(MaxInternedLength, 'q')), huge);
}

TEST(BlockAllocator, RequestsAreServedFirstFitWithoutPadding)
{
    CBlockChain chain;
    EXPECT_EQ(AllocateFromBlocks(chain, 65536, 65529), nullptr);
    EXPECT_TRUE(chain.IsEmpty());
    void* whole = AllocateFromBlocks(chain, 65536, 65528);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(chain.BlockCount(), 1u);
    static_cast<unsigned char*>(whole)[65527] = 1; // the whole range is usable

    // The full block cannot serve more: a second block opens.
    auto* a = static_cast<unsigned char*>(AllocateFromBlocks(chain, 65536, 3));
    auto* b = static_cast<unsigned char*>(AllocateFromBlocks(chain, 65536, 5));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(chain.BlockCount(), 2u);
    EXPECT_EQ(b, a + 3);

    // A request too big for the second block's rest opens a third; small
    // requests afterwards still go to the first block with room.
    auto* big = static_cast<unsigned char*>(AllocateFromBlocks(chain, 65536, 65528 - 4));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(chain.BlockCount(), 3u);
    EXPECT_EQ(AllocateFromBlocks(chain, 65536, 2), b + 5);

    FreeBlocks(chain);
    EXPECT_TRUE(chain.IsEmpty());
    EXPECT_EQ(chain.BlockCount(), 0u);

    // The chain is usable again after being freed; tiny block sizes serve nothing.
    EXPECT_NE(AllocateFromBlocks(chain, 32768, 100), nullptr);
    EXPECT_EQ(AllocateFromBlocks(chain, 4, 0), nullptr);
    EXPECT_EQ(AllocateFromBlocks(chain, 8, 1), nullptr);
}

TEST(BlockAllocator, InternedStringsComeFromTheSharedPoolBlocks)
{
    void* p = AllocateInternedString(65528);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(AllocateInternedString(65529), nullptr);
}
