// The curve behind one animated variable: the weighted mix of every clip currently bound to it.
// Rotations mix as a normalised weighted sum, positions as a weighted average. Owns the weight curves.
#pragma once

#include "animation/Function.h"
#include "animation/HillFunction.h"
#include "animation/Quatf.h"
#include "animation/Vector3f.h"
#include "foundation/Dar.h"
#include "foundation/String.h"
#include "foundation/Util.h"

#include <cstdint>

namespace kw {
namespace wv {

template <typename T>
class BlendFunction : public Function<T> {
public:
    struct Entry {
        String name;              // the clip's name, for diagnostics
        Function<T>* value;       // owned by whoever added it
        Function<float>* weight;  // owned by the blend
        int32_t id;               // the binding that added it

        Entry() : value(nullptr), weight(nullptr), id(0) {}
        Entry(const String& n, Function<T>* v, Function<float>* w, int32_t i) : name(n), value(v), weight(w), id(i) {}
    };

    BlendFunction() {}

    // The value curves are not ours to delete here; clear() is the one place that does.
    ~BlendFunction() override {
        for (int i = 0; i < _entries.getCount(); i++) {
            delete _entries[i].weight;
        }
    }

    BlendFunction(const BlendFunction&) = delete;
    BlendFunction& operator=(const BlendFunction&) = delete;

    void add(const String& name, Function<T>* value, Function<float>* weight, int id) {
        _entries.append(Entry(name, value, weight, id));
    }

    // Fades in over 15 % of the value curve's span, at most 0.25 s, and out the same way.
    void addFaded(const String& name, Function<T>* value, int id) {
        float s = value->getDomain().getStart();
        float e = value->getDomain().getEnd();
        float fade = (e - s) * 0.15f;
        float riseEnd = s + fade;
        if (riseEnd > s + 0.25f) {
            riseEnd = s + 0.25f;
        }
        float fallStart = e - fade;
        if (fallStart < e - 0.25f) {
            fallStart = e - 0.25f;
        }
        add(name, value, new HillFunction<float>(0.0f, 1.0f, s, riseEnd, fallStart, e), id);
    }

    Function<T>* find(int id) const {
        for (int i = 0; i < _entries.getCount(); i++) {
            if (_entries[i].id == id) {
                return _entries[i].value;
            }
        }
        return nullptr;
    }

    bool remove(int id) {
        int i = _entries.getCount() - 1;
        while (i >= 0 && _entries[i].id != id) {
            i--;
        }
        if (i < 0) {
            return false;
        }
        delete _entries[i].weight;
        // The last entry takes the removed one's place.
        int last = _entries.getCount() - 1;
        if (i != last) {
            _entries[i] = _entries[last];
        }
        _entries[last] = Entry();
        _entries.removeLast();
        return true;
    }

    void clear() {
        for (int i = 0; i < _entries.getCount(); i++) {
            delete _entries[i].value;
            delete _entries[i].weight;
            _entries[i] = Entry();
        }
        _entries.setCount(0);
    }

    bool evaluate(float t, T& out) override {
        int n = _entries.getCount();
        if (n == 0) {
            return false;
        }
        // A clip playing alone plays at full strength, whatever its envelope says.
        if (n == 1) {
            return _entries[0].value->evaluate(t, out);
        }
        return mix(t, out);
    }

    bool derivative(float, T&) override { return false; }

    int getCount() const { return _entries.getCount(); }
    const Entry& getEntry(int index) const { return _entries[index]; }

private:
    // The value curve is asked first; the weight only when there is a value to weigh.
    bool contributes(const Entry& entry, float t, T& v, float& w) const {
        return entry.value->evaluate(t, v) && entry.weight->evaluate(t, w);
    }

    bool mix(float t, T& out);

    Dar<Entry> _entries;
};

template <>
inline bool BlendFunction<Quatf>::mix(float t, Quatf& out) {
    int n = _entries.getCount();
    Util::printf("quat %d\n", n);
    Quatf acc;
    acc.set(0.0f);
    bool any = false;
    // Summed as they come, without aligning the entries' hemispheres.
    for (int i = 0; i < n; i++) {
        Quatf v;
        float w;
        if (contributes(_entries[i], t, v, w)) {
            acc.addScaled(w, v);
            any = true;
        }
    }
    if (!any) {
        return false;
    }
    acc.normalize();
    out = acc;
    return true;
}

template <>
inline bool BlendFunction<Vector3f>::mix(float t, Vector3f& out) {
    Vector3f acc;
    float total = 0.0f;
    bool any = false;
    for (int i = 0; i < _entries.getCount(); i++) {
        Vector3f v;
        float w;
        if (contributes(_entries[i], t, v, w)) {
            total += w;
            acc.addScaled(w, v);
            any = true;
        }
    }
    if (total < -NormalizeEpsilon || total > NormalizeEpsilon) {
        acc.divide(total);
        out = acc;
        return true;
    }
    // Weights summing to about zero (every clip at the very start of its fade): keep the raw sum
    //    rather than divide by nothing.
    if (any) {
        out = acc;
        return true;
    }
    return false;
}

} // namespace wv
} // namespace kw
