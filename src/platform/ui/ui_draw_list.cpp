/*
 * Collects convex polygons as indexed triangles and groups neighbours that draw alike into one
 * command. Only the last command is tried, since joining an earlier one would change the drawing
 * order.
 */
#include "platform/ui/ui_draw_list.h"

namespace platform {

namespace {
bool sameClip(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

void UiDrawList::addPolygon(const UiVertex* polygon, size_t count, const SharedPicture& picture,
                            bool alphaOnly, Rect clip) {
  if (count < 3) return;
  // Commands only ever grow at the end of the index list, so joining is extending the count.
  if (commands.empty() || commands.back().picture != picture ||
      commands.back().alphaOnly != alphaOnly || !sameClip(commands.back().clip, clip)) {
    UiDrawCommand c;
    c.picture = picture;
    c.alphaOnly = alphaOnly;
    c.firstIndex = static_cast<uint32_t>(indices.size());
    c.clip = clip;
    commands.push_back(std::move(c));
  }
  const auto first = static_cast<uint32_t>(vertices.size());
  vertices.insert(vertices.end(), polygon, polygon + count);
  // A quad whose first vertex is 8 gives triangles 8, 9, 10 and 8, 10, 11, so 3 * (4 - 2) = 6
  // indices.
  for (uint32_t i = 1; i + 1 < count; ++i) {
    indices.push_back(first);
    indices.push_back(first + i);
    indices.push_back(first + i + 1);
  }
  commands.back().indexCount += static_cast<uint32_t>(3 * (count - 2));
}

}  // namespace platform
