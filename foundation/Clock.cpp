#include "foundation/Clock.h"

#include "foundation/Platform.h"

namespace kw {

namespace {
bool testTimeSet = false;
unsigned testTime = 0;
} // namespace

unsigned Clock::getTickCount() { return testTimeSet ? testTime : platform::tickCount(); }

void Clock::setTestTime(unsigned milliseconds) {
    testTimeSet = true;
    testTime = milliseconds;
}

void Clock::advanceTestTime(unsigned milliseconds) { testTime += milliseconds; }

void Clock::clearTestTime() { testTimeSet = false; }

} // namespace kw
