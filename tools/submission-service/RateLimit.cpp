#include "tools/submission-service/RateLimit.h"

namespace kw {
namespace wv {

RateLimit::RateLimit(unsigned limit, double window) : _limit(limit), _window(window), _lastSweep(0) {}

// The events of key still inside the window. Once a window, keys whose events have all left it are dropped, so
// that the table holds only the addresses of the last window.
std::deque<double>& RateLimit::eventsOf(const std::string& key, double now) {
    if (now - _lastSweep >= _window) {
        for (auto at = _events.begin(); at != _events.end();) {
            at = at->second.empty() || at->second.back() <= now - _window ? _events.erase(at) : std::next(at);
        }
        _lastSweep = now;
    }
    std::deque<double>& events = _events[key];
    while (!events.empty() && events.front() <= now - _window) {
        events.pop_front();
    }
    return events;
}

bool RateLimit::take(const std::string& key, double now) {
    if (_limit == 0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    std::deque<double>& events = eventsOf(key, now);
    if (events.size() >= _limit) {
        return false;
    }
    events.push_back(now);
    return true;
}

bool RateLimit::allows(const std::string& key, double now) {
    if (_limit == 0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    return eventsOf(key, now).size() < _limit;
}

void RateLimit::giveBack(const std::string& key) {
    if (_limit == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _events.find(key);
    if (found != _events.end() && !found->second.empty()) {
        found->second.pop_back();
    }
}

} // namespace wv
} // namespace kw
