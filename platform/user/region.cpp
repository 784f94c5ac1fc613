/*
 * Keeps a set of pixels as a list of rectangles and edits it with rectangle arithmetic. Each edit
 * cuts rectangles with Intersection or Difference into a fresh list, which is then swapped or
 * appended into rects_. Everything relies on the rectangles being non-empty and disjoint: area
 * sums them without correction, and add and subtract keep them so. Most edits end in coalesce,
 * which changes how the pixels are divided up but not which pixels are held.
 */
#include "user/region.h"

#include <algorithm>

namespace platform::user {

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
    ScreenRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.empty()) return ScreenRect{};
    return r;
}

namespace {

bool Contains(const ScreenRect& outer, const ScreenRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The pixels of `r` outside `cut`, as at most four rectangles: the bands
// above and below, then the pieces left and right of the cut.
void Difference(const ScreenRect& r, const ScreenRect& cut, std::vector<ScreenRect>& out) {
    // With r {0,0,10,10} and cut {2,3,5,6} the pieces are {0,0,10,3} above, {0,6,10,10} below,
    // {0,3,2,6} left and {5,3,10,6} right: 30+40+6+15 = 91 pixels, the 100 less the 9 cut. The
    // side pieces span only the overlap's rows, so no two pieces share a pixel.
    ScreenRect overlap = Intersection(r, cut);
    if (overlap.empty()) {
        out.push_back(r);
        return;
    }
    if (r.top < overlap.top) out.push_back({r.left, r.top, r.right, overlap.top});
    if (overlap.bottom < r.bottom) out.push_back({r.left, overlap.bottom, r.right, r.bottom});
    if (r.left < overlap.left) out.push_back({r.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < r.right) out.push_back({overlap.right, overlap.top, r.right, overlap.bottom});
}

}  // namespace

void UpdateRegion::add(const ScreenRect& r) {
    if (r.empty()) return;
    // What the region already covers needs no second rectangle; what the new
    // rectangle swallows whole is dropped first.
    std::erase_if(rects_, [&](const ScreenRect& old) { return Contains(r, old); });
    // Only the parts of r that no old rectangle holds are added, which keeps the list disjoint.
    std::vector<ScreenRect> pieces{r}, next;
    for (const ScreenRect& old : rects_) {
        next.clear();
        for (const ScreenRect& piece : pieces) Difference(piece, old, next);
        pieces.swap(next);
        // Nothing was dropped above in this case: a dropped rectangle lay inside r and apart from
        // the others, so its pixels would still be among the pieces.
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    coalesce();
}

void UpdateRegion::subtract(const ScreenRect& r) {
    if (r.empty() || rects_.empty()) return;
    std::vector<ScreenRect> out;
    out.reserve(rects_.size());
    for (const ScreenRect& old : rects_) Difference(old, r, out);
    rects_.swap(out);
    coalesce();
}

void UpdateRegion::intersect(const ScreenRect& r) {
    std::vector<ScreenRect> out;
    for (const ScreenRect& old : rects_) {
        ScreenRect piece = Intersection(old, r);
        if (!piece.empty()) out.push_back(piece);
    }
    rects_.swap(out);
}

// Passing the region itself as `other` works, because rects_ is only replaced after both loops are
// done.
void UpdateRegion::intersect(const UpdateRegion& other) {
    // Each side's rectangles never overlap, so neither do their overlaps.
    std::vector<ScreenRect> out;
    for (const ScreenRect& mine : rects_) {
        for (const ScreenRect& theirs : other.rects_) {
            ScreenRect piece = Intersection(mine, theirs);
            if (!piece.empty()) out.push_back(piece);
        }
    }
    rects_.swap(out);
    coalesce();
}

ScreenRect UpdateRegion::bounds() const {
    if (rects_.empty()) return ScreenRect{};
    // Starts from a real rectangle, since a zero one would pull the bounds to the origin.
    ScreenRect b = rects_.front();
    for (const ScreenRect& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

long long UpdateRegion::area() const {
    long long total = 0;
    // Widened before multiplying, so that a large rectangle does not overflow int.
    for (const ScreenRect& r : rects_) total += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
    return total;
}

bool UpdateRegion::contains(int x, int y) const {
    for (const ScreenRect& r : rects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Joins two rectangles only when they share a whole edge: {0,0,10,5} and {0,5,10,8} become
// {0,0,10,8}. The search restarts after each join, because the erase shifts the indices and the
// grown rectangle may now fit one already passed over. Each join removes a rectangle, so the loop
// ends.
void UpdateRegion::coalesce() {
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < rects_.size() && !joined; ++i) {
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                ScreenRect& a = rects_[i];
                const ScreenRect& b = rects_[j];
                bool sameColumns = a.left == b.left && a.right == b.right;
                bool sameRows = a.top == b.top && a.bottom == b.bottom;
                if (sameColumns && (a.bottom == b.top || b.bottom == a.top)) {
                    a.top = std::min(a.top, b.top);
                    a.bottom = std::max(a.bottom, b.bottom);
                } else if (sameRows && (a.right == b.left || b.right == a.left)) {
                    a.left = std::min(a.left, b.left);
                    a.right = std::max(a.right, b.right);
                } else {
                    continue;
                }
                rects_.erase(rects_.begin() + static_cast<long>(j));
                joined = true;
                break;
            }
        }
    }
}

}  // namespace platform::user
