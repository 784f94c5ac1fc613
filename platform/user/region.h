// A window's update region: the part of its client area that needs painting,
// kept as rectangles that never overlap, so that a paint touches exactly the
// pixels that were invalidated and no pixel is counted twice.
#pragma once

#include <vector>

#include "backend/screen.h"

namespace platform::user {

class UpdateRegion {
public:
    // Adds the rectangle's pixels (right and bottom exclusive).
    void add(const ScreenRect& r);
    // Removes the rectangle's pixels.
    void subtract(const ScreenRect& r);
    // Keeps only the pixels inside `r`.
    void intersect(const ScreenRect& r);
    // Keeps only the pixels that `other` holds too.
    void intersect(const UpdateRegion& other);
    void clear() { rects_.clear(); }

    bool empty() const { return rects_.empty(); }
    // The smallest rectangle holding every pixel of the region; empty when
    // the region is.
    ScreenRect bounds() const;
    const std::vector<ScreenRect>& rects() const { return rects_; }
    // The number of pixels in the region.
    long long area() const;
    bool contains(int x, int y) const;

private:
    // Joins neighbours that together form one rectangle, so that repeated
    // invalidations of the same parts do not fragment the region.
    void coalesce();

    std::vector<ScreenRect> rects_;
};

// The overlap of two rectangles; empty when they do not meet.
ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b);

}  // namespace platform::user
