// Binds motion clips to named entities (one per figure on screen) and, every frame, writes the blended
// value of each entity variable into the bone value it points at. Owns the entities, not the clips.
#pragma once

#include "animation/Animation.h"
#include "animation/AnimationListener.h"
#include "animation/BlendFunction.h"
#include "animation/Quatf.h"
#include "animation/Vector3f.h"
#include "foundation/Dar.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

#include <cstdint>

namespace kw {
namespace wv {

class AnimationSystem {
public:
    template <typename T>
    struct Variable {
        String name;             // matched against the clips' track names
        T* target;               // belongs to the figure
        BlendFunction<T>* blend; // owned by the entity

        Variable() : target(nullptr), blend(nullptr) {}
        Variable(const String& n, T* t, BlendFunction<T>* b) : name(n), target(t), blend(b) {}
    };

    class Entity {
    public:
        explicit Entity(const String& name);
        ~Entity();

        Entity(const Entity&) = delete;
        Entity& operator=(const Entity&) = delete;

        bool addVariable(const String& name, Quatf* target);
        bool addVariable(const String& name, Vector3f* target);

        const String& getName() const { return _name; }
        String* getKey() { return &_name; }
        Dar<Variable<Quatf>>& getQuatfVariables() { return _quatfVariables; }
        Dar<Variable<Vector3f>>& getVector3fVariables() { return _vector3fVariables; }

    private:
        String _name;
        Dar<Variable<Quatf>> _quatfVariables;
        Dar<Variable<Vector3f>> _vector3fVariables;
    };

    struct Binding {
        Animation* animation;
        Entity* entity;
        int32_t id;
        float endTime;  // retired by the first update after this time
        AnimationListener* listener;
    };

    AnimationSystem();
    ~AnimationSystem();

    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // Creates the entity when it is absent.
    Entity* getEntity(const char* name);
    // Not taken over: the clip's loader deletes it, after this system has stopped using it.
    bool addAnimation(Animation* animation);
    bool addVariable(const char* entityName, const char* variableName, Quatf* target);
    bool addVariable(const char* entityName, const char* variableName, Vector3f* target);

    bool bind(const char* entityName, const char* animationName, float startTime, float repeats,
              AnimationListener* listener, float& endTime);

    void update(float t);

    int getBindingCount() const { return _bindings.getCount(); }
    const Binding& getBinding(int index) const { return _bindings[index]; }

private:
    void retire(int index);
    void writeVariables(Entity* entity, float t);

    HashTable<Entity*> _entities;
    HashTable<Animation*> _animations;
    Dar<Binding> _bindings;
};

} // namespace wv
} // namespace kw
