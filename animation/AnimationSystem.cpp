// Entities, clip bindings and the per-frame write of blended values.
#include "animation/AnimationSystem.h"

#include "animation/AnimationFunction.h"
#include "foundation/Util.h"

namespace kw {
namespace wv {

namespace {

// Identifiers are unique across every system in the process and never reused, so a blend entry can
// never be mistaken for one of a later binding.
int32_t nextBindingId = 1;

template <typename T>
bool appendVariable(Dar<AnimationSystem::Variable<T>>& variables, const String& name, T* target) {
    for (int i = 0; i < variables.getCount(); i++) {
        if (variables[i].name == name) {
            return false;
        }
    }
    variables.append(AnimationSystem::Variable<T>(name, target, new BlendFunction<T>()));
    return true;
}

template <typename T>
void clearVariables(Dar<AnimationSystem::Variable<T>>& variables) {
    for (int i = 0; i < variables.getCount(); i++) {
        variables[i].blend->clear();
        delete variables[i].blend;
    }
}

// Every variable with a track of its name gets a time-shifted replay of that track's own key span.
template <typename T, typename Lookup>
void bindVariables(Dar<AnimationSystem::Variable<T>>& variables, Lookup lookup, const String& animationName,
                   float startTime, float repeats, int32_t id) {
    for (int i = 0; i < variables.getCount(); i++) {
        Function<T>* f = lookup(variables[i].name.getText());
        if (f != nullptr) {
            const Domain& d = f->getDomain();
            Function<T>* a = new AnimationFunction<T>(f, startTime, 1.0f, d.getStart(), d.getEnd(), repeats);
            variables[i].blend->addFaded(animationName, a, id);
        }
    }
}

template <typename T>
void unbindVariables(Dar<AnimationSystem::Variable<T>>& variables, int32_t id) {
    for (int i = 0; i < variables.getCount(); i++) {
        BlendFunction<T>* blend = variables[i].blend;
        delete blend->find(id);
        blend->remove(id);
    }
}

// A blend without a value at t leaves the target as it was.
template <typename T>
void evaluateVariables(Dar<AnimationSystem::Variable<T>>& variables, float t) {
    for (int i = 0; i < variables.getCount(); i++) {
        variables[i].blend->evaluate(t, *variables[i].target);
    }
}

} // namespace

AnimationSystem::Entity::Entity(const String& name) : _name(name) {}

AnimationSystem::Entity::~Entity() {
    clearVariables(_quatfVariables);
    clearVariables(_vector3fVariables);
}

bool AnimationSystem::Entity::addVariable(const String& name, Quatf* target) {
    if (!appendVariable(_quatfVariables, name, target)) {
        Util::printf("Entity \"%s\" already has Quatf variable \"%s\"\n", _name.getText(), name.getText());
        return false;
    }
    return true;
}

bool AnimationSystem::Entity::addVariable(const String& name, Vector3f* target) {
    if (!appendVariable(_vector3fVariables, name, target)) {
        Util::printf("Entity \"%s\" already has Vector3f variable \"%s\"\n", _name.getText(), name.getText());
        return false;
    }
    return true;
}

AnimationSystem::AnimationSystem() { _bindings.setRaw(true); }

// Bindings still present go without telling their listeners: those are being torn down too.
AnimationSystem::~AnimationSystem() {
    deleteValues(_entities);
}

AnimationSystem::Entity* AnimationSystem::getEntity(const char* name) {
    Entity* entity = nullptr;
    if (_entities.get(name, entity)) {
        return entity;
    }
    Util::printf("Adding entity \"%s\"\n", name);
    entity = new Entity(String(name));
    _entities.put(entity->getKey(), entity);
    return entity;
}

bool AnimationSystem::addAnimation(Animation* animation) {
    // Logged before the insertion, so a duplicate shows up too.
    Util::printf("added animation \"%s\"\n", animation->getName().getText());
    // The name String lives as long as the clip, which outlives its registration.
    return _animations.put(const_cast<String*>(&animation->getName()), animation);
}

bool AnimationSystem::addVariable(const char* entityName, const char* variableName, Quatf* target) {
    return getEntity(entityName)->addVariable(String(variableName), target);
}

bool AnimationSystem::addVariable(const char* entityName, const char* variableName, Vector3f* target) {
    return getEntity(entityName)->addVariable(String(variableName), target);
}

bool AnimationSystem::bind(const char* entityName, const char* animationName, float startTime, float repeats,
                           AnimationListener* listener, float& endTime) {
    Entity* entity = nullptr;
    if (!_entities.get(entityName, entity)) {
        Util::printf("AnimationSystem::bind() no entity \"%s\"\n", entityName);
        return false;
    }
    Animation* animation = nullptr;
    if (!_animations.get(animationName, animation)) {
        Util::printf("AnimationSystem::bind() no animation \"%s\"\n", animationName);
        return false;
    }
    int32_t id = nextBindingId++;
    float end = animation->getLength() * repeats + startTime;
    _bindings.append(Binding{animation, entity, id, end, listener});
    endTime = end;
    String name(animationName);
    bindVariables(entity->getQuatfVariables(),
                  [animation](const char* n) { return animation->getQuatfFunction(n); }, name, startTime, repeats, id);
    bindVariables(entity->getVector3fVariables(),
                  [animation](const char* n) { return animation->getVector3fFunction(n); }, name, startTime,
                  repeats, id);
    return true;
}

void AnimationSystem::update(float t) {
    // A binding ending exactly at t still plays this frame.
    for (int i = _bindings.getCount() - 1; i >= 0; i--) {
        if (_bindings[i].endTime < t) {
            retire(i);
        }
    }
    HashTable<Entity*>::Iterator it = _entities.getIterator();
    Entity* entity = nullptr;
    while (it.getValue(entity)) {
        writeVariables(entity, t);
        it.next();
    }
}

void AnimationSystem::retire(int index) {
    // Copied: the listener may bind again, and the array may move under a reference.
    Binding binding = _bindings[index];
    // a.
    if (binding.listener != nullptr) {
        binding.listener->animationEnded(binding.animation->getName().getText(), binding.entity->getName().getText(),
                                         binding.endTime);
    }
    // b.
    unbindVariables(binding.entity->getQuatfVariables(), binding.id);
    unbindVariables(binding.entity->getVector3fVariables(), binding.id);
    // c.
    int last = _bindings.getCount() - 1;
    if (index != last) {
        _bindings[index] = _bindings[last];
    }
    _bindings.removeLast();
}

void AnimationSystem::writeVariables(Entity* entity, float t) {
    evaluateVariables(entity->getQuatfVariables(), t);
    evaluateVariables(entity->getVector3fVariables(), t);
}

} // namespace wv
} // namespace kw
