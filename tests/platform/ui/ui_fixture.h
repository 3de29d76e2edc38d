/*
 * Sets up an engine with a recorder and one canvas, and lets tests build elements, draw them and
 * measure the result without a window. A test adds pictures and elements, calls draw() to fill the
 * shared draw list, and then asks for boxes, areas or colours. Those readers look only at the list
 * from the latest draw, so a change to an element is not seen until draw() runs again. Pictures
 * tell elements apart in the list, so elements to be measured separately need different ones.
 */
#pragma once
// A canvas on a 1280x720 screen with helpers to add elements and read the draw list back.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/register_types.h"
#include "platform/render/screen.h"
#include "platform/render/texture_library.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_painter.h"
#include "recorder.h"

namespace testing_support {

// The box around a set of vertices, in screen pixels.
struct Box {
  // The box starts inside out, with the largest numbers as its minimum and the lowest as its
  // maximum. The first vertex then replaces all four, and until that happens x1 < x0 marks the box
  // as empty. A single point counts as not empty.
  float x0 = std::numeric_limits<float>::max(), y0 = x0;
  float x1 = -std::numeric_limits<float>::max(), y1 = x1;
  bool empty() const { return x1 < x0; }
  void add(const platform::UiVertex& v) {
    x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
    x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
  }
};

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registerPlatformTypes();
    Recorder::registerType();
    recorder = &engine.world().createObject("sink").addComponent<Recorder>();
    canvas = &makeCanvas("Canvas", 0);
  }

  platform::Canvas& makeCanvas(const char* name, int order) {
    auto& c = engine.world().createObject(name).addComponent<platform::Canvas>();
    c.sortingOrder = order;
    return c;
  }

  // An element anchored at `anchor` of its parent with its pivot there too.
  platform::GameObject& element(const char* name, platform::Vec3 anchor, platform::Vec3 pos,
                                platform::Vec3 size, platform::GameObject* parent = nullptr) {
    // Without a parent the element goes onto the fixture's own canvas.
    auto& o = engine.world().createObject(name, parent ? parent : &canvas->gameObject());
    auto& rt = o.addComponent<platform::RectTransform>();
    // With both anchors on one point, sizeDelta is the element's full size instead of a difference
    // from the parent's. Anchor {0, 0}, position {100, 100} and size {200, 100} cover 100..300 by
    // 100..200 at scale 1.
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
  }

  // A button whose click records `tag`.
  platform::Button& button(const char* name, platform::Vec3 centre, platform::Vec3 size,
                           platform::GameObject* parent = nullptr) {
    auto& o = element(name, {0.5f, 0.5f, 0}, centre, size, parent);
    auto& b = o.addComponent<platform::Button>();
    // The argument is the button's name, so tests with several buttons can read from the recorder
    // which was clicked and in what order.
    b.onClick = {{recorder->gameObject().handle(), "Recorder", "Text", std::string(name)}};
    o.addComponent<platform::Image>().sprite = "solid";
    return b;
  }

  platform::SharedPicture addPicture(const char* name, int w, int h, int border = 0) {
    platform::Picture p;
    p.width = w;
    p.height = h;
    p.border = border;
    // Four bytes per pixel, all 255, make the picture opaque white, so it does not alter the
    // colours a test reads. The cast comes first so that the whole product is computed in size_t.
    p.pixels.assign(static_cast<size_t>(w) * h * 4, 255);
    return platform::TextureLibrary::of(engine).add(name, std::move(p));
  }

  // Rebuilds the one list member and returns a reference to it. Anything needed from an earlier
  // draw must be copied before the next call.
  const platform::UiDrawList& draw() {
    platform::buildUiDrawList(engine, list);
    return list;
  }

  // Everything drawn with this picture (or, for alphaOnly, every glyph).
  Box boxOf(const platform::SharedPicture& picture, bool glyphs = false) const {
    Box b;
    for (const auto& c : list.commands) {
      // With glyphs set, the picture is ignored and only alphaOnly commands count; otherwise such
      // commands are skipped, even if they use the same picture.
      if (glyphs ? !c.alphaOnly : (c.alphaOnly || c.picture != picture)) continue;
      for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i)
        b.add(list.vertices[list.indices[i]]);
    }
    return b;
  }
  Box glyphBox() const { return boxOf(nullptr, true); }

  // Sum of the triangles' areas drawn with this picture.
  float areaOf(const platform::SharedPicture& picture) const {
    float area = 0;
    for (const auto& c : list.commands) {
      if (c.alphaOnly || c.picture != picture) continue;
      // Every three indices make a triangle, and half the absolute cross product of two sides is
      // its area: (0,0), (10,0), (0,10) give 100 / 2 = 50. Taking the absolute value makes the
      // winding irrelevant. Overlapping triangles are counted twice, so a drawing that covers
      // itself gives too large a sum.
      for (uint32_t i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount; i += 3) {
        const auto& a = list.vertices[list.indices[i]];
        const auto& b = list.vertices[list.indices[i + 1]];
        const auto& d = list.vertices[list.indices[i + 2]];
        area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) / 2;
      }
    }
    return area;
  }

  // The colour of the first vertex drawn with this picture.
  platform::Color colorOf(const platform::SharedPicture& picture) const {
    for (const auto& c : list.commands)
      if (!c.alphaOnly && c.picture == picture && c.indexCount > 0)
        return list.vertices[list.indices[c.firstIndex]].color;
    // Marks the test as failed but lets it continue, because a fatal assertion cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "nothing drawn with the picture";
    return {};
  }

  // The canvas and recorder pointers refer to components in this engine's world, so they must not
  // be used beyond its life.
  platform::Engine engine;
  platform::Canvas* canvas = nullptr;
  Recorder* recorder = nullptr;
  platform::UiDrawList list;
};

}  // namespace testing_support
