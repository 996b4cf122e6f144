// One motion clip: named rotation and position curves, each driving the bone variable of the same
// name. A rotation and a position track usually share a name, so each kind has its own table.
#pragma once

#include "animation/Function.h"
#include "animation/Quatf.h"
#include "animation/Vector3f.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

namespace kw {
namespace wv {

class Animation {
public:
    template <typename T>
    struct Track {
        String _name;  // the table key points at this String
        Function<T>* _function;
        bool _ownsFunction;

        Track(const String& name, Function<T>* function, bool ownsFunction)
            : _name(name), _function(function), _ownsFunction(ownsFunction) {}
        ~Track() {
            if (_ownsFunction) {
                delete _function;
            }
        }
        Track(const Track&) = delete;
        Track& operator=(const Track&) = delete;
    };

    Animation(const String& name, float length);
    ~Animation();

    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // False (and the function stays the caller's) when a track of that kind and name exists already.
    bool add(const String& name, Function<Quatf>* function, bool ownsFunction);
    bool add(const String& name, Function<Vector3f>* function, bool ownsFunction);

    Function<Quatf>* getQuatfFunction(const char* name) const;
    Function<Vector3f>* getVector3fFunction(const char* name) const;

    const String& getName() const { return _name; }
    float getLength() const { return _length; }
    void setLength(float length) { _length = length; }

private:
    String _name;
    float _length;
    HashTable<Track<Quatf>*> _quatfTracks;
    HashTable<Track<Vector3f>*> _vector3fTracks;
};

} // namespace wv
} // namespace kw
