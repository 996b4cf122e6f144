// Track tables of a motion clip.
#include "animation/Animation.h"

#include "foundation/Util.h"

namespace kw {
namespace wv {

namespace {

// Wraps the function in a heap-allocated Track and enters it under the address of the track's own
// name, so the key stays valid exactly as long as the track does.
template <typename T>
bool addTrack(HashTable<Animation::Track<T>*>& table, const String& name, Function<T>* function, bool ownsFunction,
              const char* failure) {
    Animation::Track<T>* track = new Animation::Track<T>(name, function, ownsFunction);
    // A rejected track must not take the function down with it: the caller still owns it.
    if (!table.put(&track->_name, track)) {
        track->_ownsFunction = false;
        delete track;
        // The message is used as the format string, so it must contain exactly one %s.
        Util::printf(failure, name.getText());
        return false;
    }
    return true;
}

template <typename T>
Function<T>* findTrack(const HashTable<Animation::Track<T>*>& table, const char* name) {
    Animation::Track<T>* track = nullptr;
    // The returned function is only lent: one owned by its track dies with the Animation.
    return table.get(name, track) ? track->_function : nullptr;
}

} // namespace

Animation::Animation(const String& name, float length) : _name(name), _length(length) {}

// The tables hold plain pointers, so the tracks are freed here, and each track deletes its
// function only if it owns it.
Animation::~Animation() {
    deleteValues(_quatfTracks);
    deleteValues(_vector3fTracks);
}

// The function's type picks the table, so one name can carry both a rotation and a position track.
bool Animation::add(const String& name, Function<Quatf>* function, bool ownsFunction) {
    return addTrack(_quatfTracks, name, function, ownsFunction, "Animation::add()  couldn't add quatf track \"%s\"\n");
}

bool Animation::add(const String& name, Function<Vector3f>* function, bool ownsFunction) {
    return addTrack(_vector3fTracks, name, function, ownsFunction,
                    "Animation::add()  couldn't add vector3f track \"%s\"\n");
}

Function<Quatf>* Animation::getQuatfFunction(const char* name) const { return findTrack(_quatfTracks, name); }

Function<Vector3f>* Animation::getVector3fFunction(const char* name) const {
    return findTrack(_vector3fTracks, name);
}

} // namespace wv
} // namespace kw
