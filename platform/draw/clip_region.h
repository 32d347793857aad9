// The clip as a value: the paths it is the intersection of. Reading the
// clip gives one of these, and setting it back replays its paths, so a
// region saved earlier can be restored in any order.
#pragma once

#include <memory>
#include <vector>

#include "platform/draw/path.h"

namespace quarvel::draw {

class ClipRegion {
 public:
  // No path: nothing is clipped.
  bool unclipped() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

  // Same paths in the same order (copies of one region compare equal).
  friend bool operator==(const ClipRegion& a, const ClipRegion& b) {
    return a.entries_ == b.entries_;
  }

 private:
  friend class Graphics;
  // A figure of an entry's path: segments [begin, end), starting with a
  // move, and the bounds of their points (control points included).
  struct Figure {
    size_t begin = 0, end = 0;
    Rect bounds;
  };
  struct Entry {
    Path path;
    bool antialias;
    // The path's figures when it has so many segments that the rasteriser
    // is better given only those near a drawing (empty otherwise).
    std::vector<Figure> figures;
  };
  std::vector<std::shared_ptr<const Entry>> entries_;
};

}  // namespace quarvel::draw
