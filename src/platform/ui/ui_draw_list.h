#pragma once
// What the shown canvases look like this frame, as textured, coloured triangles in screen
// pixels (origin bottom-left, y up), in drawing order. The UI builds it from the components; a
// drawing backend only draws it, so the two never share more than this.

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/texture_library.h"
#include "platform/ui/rect_transform.h"

namespace platform {

class Engine;

struct UiVertex {
  float x = 0, y = 0;  // screen pixels
  float u = 0, v = 0;  // 0..1 across the picture, v = 0 at its top row
  Color color = Color::white();
};

struct UiDrawCommand {
  // Null draws plain colour; otherwise sampled and multiplied by the vertex colour.
  SharedPicture picture;
  // A single-channel picture (the glyph atlas) whose red channel is coverage (alpha).
  bool alphaOnly = false;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  // Pixels outside are not drawn (screen pixels, y up); an empty width means no clipping.
  Rect clip;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCommand> commands;

  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  bool empty() const { return commands.empty(); }

  // A convex polygon as a fan from its first vertex (a quad: bottom-left, bottom-right,
  // top-right, top-left). Joins the last command when it draws the same way.
  void addPolygon(const UiVertex* polygon, size_t count, const SharedPicture& picture,
                  bool alphaOnly = false, Rect clip = {});
};

}  // namespace platform
