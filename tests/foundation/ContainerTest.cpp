/*
 * Checks the array Dar and the hash table HashTable through their public calls: growth, removal
 * and copying for the first, lookup, removal and iteration order for the second. The table tests
 * store pointers to local ints, so a found value can be compared by address as well as by content.
 * Iteration order is how they observe the chains, which they can't reach directly; Key fixes the
 * hash code of an entry, and valuesInOrder() turns the iteration into a list to compare.
 */
#include "foundation/Dar.h"
#include "foundation/HashTable.h"

#include <gtest/gtest.h>

#include <vector>

using kw::Dar;
using kw::HashTable;
using kw::String;

TEST(Dar, GrowsByDoublingFromFour) {
    Dar<int> a;
    EXPECT_EQ(a.getCount(), 0);
    EXPECT_EQ(a.getCapacity(), 4);
    for (int i = 0; i < 4; ++i) {
        a.append(i);
    }
    EXPECT_EQ(a.getCapacity(), 4);
    a.append(4);
    EXPECT_EQ(a.getCapacity(), 8);
    a.reserve(9);
    // Capacity doubles rather than matching the request: 9 gives 16, and a count of 40 goes past
    // 32 to 64.
    EXPECT_EQ(a.getCapacity(), 16);
    a.setCount(40);
    EXPECT_EQ(a.getCapacity(), 64);
    EXPECT_EQ(a.getCount(), 40);
    EXPECT_EQ(a[4], 4);
}

TEST(Dar, RemovingKeepsOrder) {
    Dar<String> a;
    for (const char* s : {"a", "b", "c", "b"}) {
        a.append(String(s));
    }
    a.remove(3);
    ASSERT_EQ(a.getCount(), 3);
    a.remove(0);
    ASSERT_EQ(a.getCount(), 2);
    EXPECT_STREQ(a[0].getText(), "b");
    EXPECT_STREQ(a[1].getText(), "c");
    a.append(String("b"));
    // The array is b, c, b here. Only the first match goes, leaving c, b; dropping the last one
    // would leave b, c.
    EXPECT_TRUE(a.removeValue(String("b")));
    ASSERT_EQ(a.getCount(), 2);
    EXPECT_STREQ(a[0].getText(), "c");
    EXPECT_STREQ(a[1].getText(), "b");
    EXPECT_FALSE(a.removeValue(String("z")));
    a.swap(0, 1);
    EXPECT_STREQ(a[0].getText(), "b");
    a.removeLast();
    a.removeLast();
    // Two elements were left, so this third call meets an empty array and must leave the count at
    // 0.
    a.removeLast();
    EXPECT_EQ(a.getCount(), 0);
}

TEST(Dar, AppendingAnOwnElementWhileGrowingCopiesItFirst) {
    Dar<String> a;
    for (int i = 0; i < 4; ++i) {
        a.append(String("element"));
    }
    // The fifth element exceeds the initial capacity of 4, so the storage is replaced while the
    // argument still refers to an element in the old one.
    a.append(a[0]);
    EXPECT_STREQ(a[4].getText(), "element");
}

TEST(Dar, CopiesAreIndependent) {
    Dar<int> a;
    a.append(1);
    Dar<int> b(a);
    b.append(2);
    EXPECT_EQ(a.getCount(), 1);
    EXPECT_EQ(b.getCount(), 2);
}

namespace {

// Keys with chosen hash codes, to place entries in known chains.
struct Key : kw::Hashable {
    explicit Key(int h) : h(h) {}
    int hashCode() const override { return h; }
    // The cast gives null for a null pointer or another kind of key, and both count as unequal.
    bool equals(const kw::Hashable* other) const override {
        auto* k = dynamic_cast<const Key*>(other);
        return k != nullptr && k->h == h;
    }
    int h;
};

std::vector<int> valuesInOrder(const HashTable<int*>& table) {
    std::vector<int> out;
    // The loop has no condition of its own; getValue() returning false marks the end, at once for
    // an empty table.
    for (auto it = table.getIterator();; it.next()) {
        int* v = nullptr;
        if (!it.getValue(v)) {
            break;
        }
        out.push_back(*v);
    }
    return out;
}

} // namespace

TEST(HashTable, PutKeepsTheFirstValueOfAName) {
    HashTable<int*> table;
    String a("face"), b("face");
    int one = 1, two = 2;
    EXPECT_TRUE(table.put(&a, &one));
    // A different object with equal text is the same name, so the put is refused and the first
    // value stays.
    EXPECT_FALSE(table.put(&b, &two));
    EXPECT_EQ(table.getCount(), 1);
    int* found = nullptr;
    ASSERT_TRUE(table.get("face", found));
    EXPECT_EQ(found, &one);
    EXPECT_TRUE(table.containsKey(&b));
    // A failed lookup must leave the output variable as it was.
    int* untouched = &two;
    EXPECT_FALSE(table.get("body", untouched));
    EXPECT_EQ(untouched, &two);
}

TEST(HashTable, IteratesChainsAscendingNewestFirst) {
    HashTable<int*> table;
    // 300 and 44 share a chain, as 300 - 256 = 44. The later entry, 44, therefore comes out before
    // 300.
    Key k300(300), k44(44), k1(1), k2(2);
    int v300 = 300, v44 = 44, v1 = 1, v2 = 2;
    table.put(&k300, &v300); // chain 44
    table.put(&k2, &v2);
    table.put(&k44, &v44); // chain 44 again, newer
    table.put(&k1, &v1);
    EXPECT_EQ(valuesInOrder(table), (std::vector<int>{1, 2, 44, 300}));

    EXPECT_TRUE(table.remove(&k44));
    EXPECT_FALSE(table.remove(&k44));
    EXPECT_EQ(valuesInOrder(table), (std::vector<int>{1, 2, 300}));
    table.clear();
    EXPECT_EQ(table.getCount(), 0);
    EXPECT_TRUE(valuesInOrder(table).empty());
    int* v = nullptr;
    EXPECT_FALSE(table.get(&k1, v));
}

TEST(HashTable, EveryHashCodeLandsInAChain) {
    HashTable<int*> table;
    // The lowest int is written as a subtraction because 2147483648 doesn't fit an int. Its
    // negation doesn't fit either, which makes it the edge case for turning a code into a chain
    // index.
    Key lowest(-2147483647 - 1), negative(-5), positive(5);
    int a = 1, b = 2, c = 3;
    EXPECT_TRUE(table.put(&lowest, &a));
    EXPECT_TRUE(table.put(&negative, &b));
    EXPECT_TRUE(table.put(&positive, &c));
    int* v = nullptr;
    EXPECT_TRUE(table.get(&lowest, v));
    EXPECT_EQ(v, &a);
    EXPECT_EQ(valuesInOrder(table), (std::vector<int>{1, 3, 2})); // chains 0, 5 (newest first)
}

TEST(HashTable, StringNamesFollowTheirHash) {
    // "a" (97) and "a" + 256 apart share nothing; names whose hashes are congruent mod 256 share a chain.
    HashTable<int*> table;
    String a("a"), b("b");
    int va = 1, vb = 2;
    table.put(&b, &vb);
    table.put(&a, &va);
    // The entry for "b" went in first, yet "a" is expected first: the chain decides, not the order
    // of the puts.
    EXPECT_EQ(valuesInOrder(table), (std::vector<int>{1, 2}));
}
