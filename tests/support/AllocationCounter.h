// Counts the heap allocations a stretch of code makes, for checks that a per-frame path never allocates.
// Works only in a program linked with AllocationCounter.cpp, which replaces the global operator new; that
// file is therefore not part of zt_test_support but joins the programs that count (test_animation, zt_bench).
//
//     kw::test::AllocationCounter counter;
//     system.update(t);
//     EXPECT_EQ(0, counter.getCount());
#pragma once

namespace kw {
namespace test {

class AllocationCounter {
public:
    AllocationCounter() : _start(getTotal()) {}

    // Allocations since the object was made.
    long getCount() const { return getTotal() - _start; }

    // Allocations since the program began.
    static long getTotal();

private:
    long _start;
};

} // namespace test
} // namespace kw
