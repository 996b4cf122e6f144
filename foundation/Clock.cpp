/*
 * Readings come from the platform's counters until a test time is set, then from the stored
 * milliseconds until it is cleared.
 */
#include "foundation/Clock.h"

#include "foundation/Platform.h"

namespace kw {

namespace {
bool testTimeSet = false;
unsigned testTime = 0;
} // namespace

unsigned Clock::getTickCount() { return testTimeSet ? testTime : platform::tickCount(); }

// Wraps modulo 2^32: a test time of 4294968 ms reads as 704.
uint32_t Clock::getMicroseconds() { return testTimeSet ? testTime * 1000u : platform::microsecondCount(); }

void Clock::setTestTime(unsigned milliseconds) {
    testTimeSet = true;
    testTime = milliseconds;
}

void Clock::advanceTestTime(unsigned milliseconds) { testTime += milliseconds; }

void Clock::clearTestTime() { testTimeSet = false; }

} // namespace kw
