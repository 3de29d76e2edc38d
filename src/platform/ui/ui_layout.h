#pragma once
// Where the elements of the shown canvases lie on screen, and the order they draw and take
// pointers in. A Canvas object covers the whole screen. An element with a RectTransform lays out
// inside its parent element's rect. One without sits where content places it by its Transform:
// its centre is the parent's centre moved by its position in reference pixels; its size is its
// picture's own size (in reference pixels), a control's default size, or its text's natural
// size; a plain group object is as big as its parent. An element's Transform rotation about z
// and its scale turn and grow it, with its children, around its pivot as it is drawn.

#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace platform {

class Engine;
class Canvas;
class GameObject;
class TextureLibrary;

// A 2D affine map from layout pixels to screen pixels: screen = (a c; b d) * p + (tx, ty).
struct UiTransform {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, 0}; }
  bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  // This map after `first`.
  UiTransform after(const UiTransform& first) const;
  // The point in layout pixels that lands on `screen`; false when the map is degenerate.
  bool unapply(Vec3 screen, Vec3& out) const;
  // Turns counter-clockwise by degrees and scales, both about `pivot`.
  static UiTransform around(Vec3 pivot, float degrees, Vec3 scale);
};

// Default sizes, in reference pixels, of elements placed without a RectTransform.
inline constexpr Vec3 kDefaultButtonSize{200, 64, 0};
inline constexpr Vec3 kDefaultSliderSize{240, 20, 0};
inline constexpr Vec3 kDefaultToggleSize{40, 40, 0};
inline constexpr Vec3 kDefaultInputFieldSize{320, 56, 0};

struct UiElement {
  GameObject* object = nullptr;
  const Canvas* canvas = nullptr;
  float scale = 1;  // screen pixels per reference pixel
  Rect rect;        // laid out, before toScreen
  UiTransform toScreen;
  Vec3 pivot;  // in layout pixels
  // Whether a pointer at this screen point is over the element.
  bool contains(Vec3 screen) const;
};

// The canvases whose component is shown, lowest sortingOrder first (ties: creation order).
std::vector<Canvas*> shownCanvases(Engine& engine);

// Every active element under the canvas, parents before children and earlier siblings before
// later ones: the drawing order. Canvases below it are skipped (they draw on their own).
void forEachElement(const Canvas& canvas, Vec3 screenSize, TextureLibrary* pictures,
                    const std::function<void(const UiElement&)>& visit);

// One object's rect from its parent's, as forEachElement lays it out.
Rect layoutElement(const GameObject& object, Rect parent, float scale, TextureLibrary* pictures);

// The object's rect on a screen of this size, laid out from its canvas (or the whole screen
// when it has none) down through its parents.
Rect elementScreenRect(const GameObject& object, Vec3 screenSize, TextureLibrary* pictures);

}  // namespace platform
