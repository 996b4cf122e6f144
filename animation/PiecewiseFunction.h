// A curve made of consecutive pieces (in practice LinearFunctions between motion keys), found through a
// balanced search tree over the pieces' start times that is built once after loading. Owns its pieces.
#pragma once

#include "animation/Function.h"
#include "foundation/Dar.h"
#include "foundation/Util.h"

#include <cstdint>

namespace kw {
namespace wv {

template <typename T>
class PiecewiseFunction : public Function<T> {
public:
    struct SearchNode {
        float key;      // start time of the first piece of the right subtree
        int32_t left;   // node index or -1
        int32_t right;  // node index or -1
        int32_t piece;  // piece index at a leaf, -1 at an inner node
    };

    PiecewiseFunction() {
        _tree.setRaw(true);
        this->setDomain(0.0f, 0.0f);
    }

    ~PiecewiseFunction() override {
        for (int i = 0; i < _pieces.getCount(); i++) {
            delete _pieces[i];
        }
    }

    PiecewiseFunction(const PiecewiseFunction&) = delete;
    PiecewiseFunction& operator=(const PiecewiseFunction&) = delete;

    // Takes ownership of piece. A gap or overlap is logged but accepted: the keys of a clip are trusted to
    // increase, and a gap only means that evaluate() finds no value there.
    void append(Function<T>* piece) {
        const Domain& pd = piece->getDomain();
        if (_pieces.getCount() == 0) {
            _pieces.append(piece);
            this->setDomain(pd.getStart(), pd.getEnd());
            return;
        }
        if (pd.getStart() != this->_domain.getEnd()) {
            Util::printf("PiecewiseFunction::append() piece doesn't touch existing domain\n");
            this->_domain.print("this domain");
            pd.print("piece domain");
        }
        this->_domain.setEnd(pd.getEnd());
        _pieces.append(piece);
    }

    void buildSearchTree() {
        int n = _pieces.getCount();
        if (n < 1) {
            Util::printf("PiecewiseFunction::buildSearchTree()  called with _pieces.getCount() <= 0\n");
            return;
        }
        // A tree over n pieces has 2n - 1 nodes; reserving them keeps build() from reallocating.
        _tree.setCount(0);
        _tree.reserve(2 * n - 1);
        build(0, n - 1);
    }

    bool evaluate(float t, T& out) override {
        if (!this->_domain.contains(t)) {
            return false;
        }
        // Pieces appended without a tree built over them yet have nothing to find them with.
        if (_pieces.getCount() == 0 || _tree.getCount() == 0) {
            return false;
        }
        return _pieces[search(t)]->evaluate(t, out);
    }

    bool derivative(float, T&) override { return false; }

    int getCount() const { return _pieces.getCount(); }
    Function<T>* getPiece(int index) const { return _pieces[index]; }
    const Dar<SearchNode>& getTree() const { return _tree; }

private:
    // Pre-order numbering: an inner node is appended before its subtrees.
    int32_t build(int lo, int hi) {
        int c = hi - lo + 1;
        if (c < 2) {
            _tree.append(SearchNode{0.0f, -1, -1, lo});
            return _tree.getCount() - 1;
        }
        int mid = lo + c / 2;
        int32_t i = _tree.getCount();
        _tree.append(SearchNode{_pieces[mid]->getDomain().getStart(), -1, -1, -1});
        int32_t left = build(lo, mid - 1);
        int32_t right = build(mid, hi);
        SearchNode& node = _tree[i];
        node.left = left;
        node.right = right;
        node.piece = -1;
        return i;
    }

    // Equal keys go right: a time on the boundary between two pieces belongs to the later one.
    int search(float t) const {
        const SearchNode* node = &_tree[0];
        while (node->piece < 0) {
            node = &_tree[t < node->key ? node->left : node->right];
        }
        return node->piece;
    }

    Dar<SearchNode> _tree;
    Dar<Function<T>*> _pieces;
};

} // namespace wv
} // namespace kw
