#include "tools/submission-service/RateLimit.h"

#include <algorithm>

namespace kw {
namespace wv {

RateLimit::RateLimit(unsigned limit, double window, size_t maxKeys)
    : _limit(limit), _window(window), _maxKeys(std::max<size_t>(1, maxKeys)) {}

// The events of key still inside the window, or null when it has none and create is false. Keys whose events
// have all left the window go, the oldest first, so that the table holds only the keys of the last window and
// never more than its bound.
RateLimit::Events* RateLimit::eventsOf(const std::string& key, double now, bool create) {
    while (!_byAge.empty()) {
        auto oldest = _events.find(_byAge.front());
        if (oldest->second.times.empty() || oldest->second.times.back() <= now - _window) {
            _events.erase(oldest);
            _byAge.pop_front();
        } else {
            break;
        }
    }
    auto found = _events.find(key);
    if (found == _events.end()) {
        if (!create) {
            return nullptr;
        }
        if (_events.size() >= _maxKeys) {
            _events.erase(_byAge.front());
            _byAge.pop_front();
        }
        found = _events.emplace(key, Events()).first;
        found->second.age = _byAge.insert(_byAge.end(), key);
    }
    std::deque<double>& times = found->second.times;
    while (!times.empty() && times.front() <= now - _window) {
        times.pop_front();
    }
    return &found->second;
}

bool RateLimit::take(const std::string& key, double now) {
    if (_limit == 0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    Events* events = eventsOf(key, now, true);
    if (events->times.size() >= _limit) {
        return false;
    }
    events->times.push_back(now);
    _byAge.splice(_byAge.end(), _byAge, events->age);
    return true;
}

bool RateLimit::allows(const std::string& key, double now) {
    if (_limit == 0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    Events* events = eventsOf(key, now, false);
    return events == nullptr || events->times.size() < _limit;
}

void RateLimit::giveBack(const std::string& key) {
    if (_limit == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    auto found = _events.find(key);
    if (found != _events.end() && !found->second.times.empty()) {
        found->second.times.pop_back();
    }
}

size_t RateLimit::getCount() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _events.size();
}

} // namespace wv
} // namespace kw
