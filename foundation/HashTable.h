// Chained hash table with 256 fixed chains, keyed by Hashables (in practice Strings). It stores the key
// pointer as given and never deletes keys or values. Iteration walks chains in ascending order, each from
// its newest entry to its oldest.
#pragma once

#include "foundation/Hashable.h"
#include "foundation/String.h"

#include <vector>

namespace kw {

template <typename T>
class HashTable {
    struct Node {
        Hashable* key;
        T value;
        Node* next;
    };

public:
    class Iterator {
    public:
        bool getValue(T& value) const {
            if (_node == nullptr) {
                return false;
            }
            value = _node->value;
            return true;
        }
        // The key of the current entry, or null past the end.
        const Hashable* getKey() const { return _node != nullptr ? _node->key : nullptr; }
        void next() {
            if (_node == nullptr) {
                return;
            }
            _node = _node->next;
            if (_node == nullptr) {
                seek(_bucket + 1);
            }
        }

    private:
        friend class HashTable;
        explicit Iterator(const HashTable* table) : _table(table), _bucket(0), _node(nullptr) { seek(0); }
        void seek(int from) {
            for (_bucket = from; _bucket < _table->_bucketCount; ++_bucket) {
                if (_table->_buckets[_bucket] != nullptr) {
                    _node = _table->_buckets[_bucket];
                    return;
                }
            }
            _node = nullptr;
        }
        const HashTable* _table;
        int _bucket;
        Node* _node;
    };

    HashTable() : _bucketCount(0), _count(0), _buckets(nullptr) { HashTable::init(256); }
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    virtual void init(int n) {
        freeNodes();
        delete[] _buckets;
        _bucketCount = n;
        _count = 0;
        _buckets = new Node*[n]();
    }

    virtual ~HashTable() {
        freeNodes();
        delete[] _buckets;
    }

    virtual bool get(const char* key, T& value) const {
        String probe(key);
        return get(&probe, value);
    }

    virtual bool get(const Hashable* key, T& value) const {
        Node* node = find(key);
        if (node == nullptr) {
            return false;
        }
        value = node->value;
        return true;
    }

    virtual bool containsKey(const Hashable* key) const { return find(key) != nullptr; }

    virtual bool put(Hashable* key, T value) {
        if (find(key) != nullptr) {
            return false;
        }
        int b = bucketOf(key);
        _buckets[b] = new Node{key, value, _buckets[b]};
        ++_count;
        return true;
    }

    virtual bool remove(const Hashable* key) {
        for (Node** link = &_buckets[bucketOf(key)]; *link != nullptr; link = &(*link)->next) {
            if ((*link)->key->equals(key)) {
                Node* node = *link;
                *link = node->next;
                delete node;
                --_count;
                return true;
            }
        }
        return false;
    }

    virtual void clear() {
        freeNodes();
        _count = 0;
    }

    virtual int getCount() const { return _count; }

    Iterator getIterator() const { return Iterator(this); }

private:
    // |hash| mod chains, taken unsigned so that -2^31, whose negation overflows, still lands in a chain.
    int bucketOf(const Hashable* key) const {
        int h = key->hashCode();
        unsigned magnitude = h < 0 ? 0u - static_cast<unsigned>(h) : static_cast<unsigned>(h);
        return static_cast<int>(magnitude % static_cast<unsigned>(_bucketCount));
    }

    Node* find(const Hashable* key) const {
        for (Node* node = _buckets[bucketOf(key)]; node != nullptr; node = node->next) {
            if (node->key->equals(key)) {
                return node;
            }
        }
        return nullptr;
    }

    void freeNodes() {
        for (int b = 0; b < _bucketCount; ++b) {
            Node* node = _buckets[b];
            while (node != nullptr) {
                Node* next = node->next;
                delete node;
                node = next;
            }
            _buckets[b] = nullptr;
        }
    }

    int _bucketCount;
    int _count;
    Node** _buckets;
};

// For tables that own their values: deletes every value and empties the table. Each entry is stepped past before
// its value goes, and the keys are not touched again, since they usually live inside the values.
template <typename T>
void deleteValues(HashTable<T*>& table) {
    typename HashTable<T*>::Iterator it = table.getIterator();
    T* value = nullptr;
    while (it.getValue(value)) {
        it.next();
        delete value;
    }
    table.clear();
}

// The table's values in its iteration order.
template <typename T>
std::vector<T*> valuesOf(const HashTable<T*>& table) {
    std::vector<T*> values;
    T* value = nullptr;
    for (auto it = table.getIterator(); it.getValue(value); it.next()) {
        values.push_back(value);
    }
    return values;
}

} // namespace kw
