// Counts events in a sliding window, per key: the submissions of each client address, or the mails the whole
// service sent. Safe to use from several threads.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kw {
namespace wv {

class RateLimit {
public:
    // limit events per key within any window seconds; 0 means no limit.
    RateLimit(unsigned limit, double window);

    // True, and counted, when key had fewer than limit events in the window before now.
    bool take(const std::string& key, double now);
    // True when take() would succeed now; nothing is counted.
    bool allows(const std::string& key, double now);
    // Takes back the latest event of key, for one that did not happen after all.
    void giveBack(const std::string& key);

private:
    std::deque<double>& eventsOf(const std::string& key, double now);

    unsigned _limit;
    double _window;
    std::mutex _mutex;
    std::unordered_map<std::string, std::deque<double>> _events;
    double _lastSweep;
};

} // namespace wv
} // namespace kw
