// Counts events in a sliding window, per key: the mails of each client address, sender or recipient, or of the
// whole service. The keys remembered are bounded: past the bound, the key whose last event is oldest goes first.
// Safe to use from several threads.
#pragma once

#include <deque>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace kw {
namespace wv {

class RateLimit {
public:
    // limit events per key within any window seconds; 0 means no limit. At most maxKeys keys are kept.
    RateLimit(unsigned limit, double window, size_t maxKeys = 100000);

    // True, and counted, when key had fewer than limit events in the window before now.
    bool take(const std::string& key, double now);
    // True when take() would succeed now; nothing is counted.
    bool allows(const std::string& key, double now);
    // Takes back the latest event of key, for one that did not happen after all.
    void giveBack(const std::string& key);
    size_t getCount();

private:
    struct Events {
        std::deque<double> times;
        std::list<std::string>::iterator age; // its place in _byAge
    };
    Events* eventsOf(const std::string& key, double now, bool create);

    unsigned _limit;
    double _window;
    size_t _maxKeys;
    std::mutex _mutex;
    std::unordered_map<std::string, Events> _events;
    std::list<std::string> _byAge; // the keys, the one with the oldest last event first
};

} // namespace wv
} // namespace kw
