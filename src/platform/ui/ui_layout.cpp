/*
 * Walks canvas trees and works out two things for each element: a plain rect in layout pixels and
 * an affine map that turns and scales that rect onto the screen. Layout passes down through the
 * rects alone, so a parent's rotation or scale never changes a child's rect, only its map.
 * shownCanvases gives the canvas order and forEachElement walks one canvas. elementScreenRect
 * repeats the same layout for a single object by climbing to its canvas and coming back down.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/texture_library.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_font_atlas.h"
#include "platform/ui/ui_text_layout.h"

namespace platform {

// Matrix product with this map on the left, so f acts on the point first. If this map doubles and
// f moves by 10 in x, the result's tx is 2 * 10 plus this map's own tx.
UiTransform UiTransform::after(const UiTransform& f) const {
  return {a * f.a + c * f.b, b * f.a + d * f.b,        a * f.c + c * f.d,
          b * f.c + d * f.d, a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
}

// Takes the translation off, then multiplies by the inverse of the 2x2 part. A determinant near
// zero means the map flattens the plane, as a scale of 0 does; then out is left as it was.
bool UiTransform::unapply(Vec3 s, Vec3& out) const {
  const float det = a * d - b * c;
  if (std::fabs(det) < 1e-9f) return false;
  const float x = s.x - tx, y = s.y - ty;
  out = {(d * x - c * y) / det, (-b * x + a * y) / det, 0};
  return true;
}

// The translation is chosen so that the pivot maps to itself. With pivot (10, 0), no turn and
// scale 2, a is 2 and tx is 10 - 20 = -10: x = 10 stays at 10 and x = 15 lands on 20.
UiTransform UiTransform::around(Vec3 pivot, float degrees, Vec3 scale) {
  const float r = degrees * kDegToRad;
  const float cs = std::cos(r), sn = std::sin(r);
  UiTransform t{cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, 0, 0};
  t.tx = pivot.x - (t.a * pivot.x + t.c * pivot.y);
  t.ty = pivot.y - (t.b * pivot.x + t.d * pivot.y);
  return t;
}

// The pointer is mapped back into layout pixels instead of turning the rect, so the test stays a
// plain rect check. An element scaled to nothing has no inverse and contains no point.
bool UiElement::contains(Vec3 screen) const {
  Vec3 local;
  if (toScreen.identity()) return rect.contains(screen);
  return toScreen.unapply(screen, local) && rect.contains(local);
}

std::vector<Canvas*> shownCanvases(Engine& engine) {
  std::vector<Canvas*> out;
  for (Canvas* c : engine.world().findObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // The sort must be stable: canvases with equal sortingOrder keep the order in which the world
  // returned them.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  return out;
}

namespace {

// What an element without a RectTransform is sized by, in reference pixels; false for a group.
bool naturalSize(const GameObject& o, TextureLibrary* pictures, float scale, Vec3& size) {
  // The order of these cases matters. A picture that is found decides the size even on a button or
  // slider; an Image whose picture is not found falls through to the control defaults.
  if (const auto* image = o.getComponent<Image>(); image && pictures)
    if (SharedPicture p = pictures->find(image->sprite)) {
      size = {static_cast<float>(p->width), static_cast<float>(p->height), 0};
      return true;
    }
  if (o.getComponent<Button>()) return size = kDefaultButtonSize, true;
  if (o.getComponent<InputField>()) return size = kDefaultInputFieldSize, true;
  if (o.getComponent<Slider>()) return size = kDefaultSliderSize, true;
  if (o.getComponent<Toggle>()) return size = kDefaultToggleSize, true;
  if (const auto* text = o.getComponent<Text>()) {
    // Measured at the drawn size, so the text fits exactly however the canvas scales.
    const int px = std::max(1, static_cast<int>(std::lround(text->fontSize * scale)));
    FontAtlas& font = FontAtlas::shared();
    TextBlock b = breakText(font, text->text, px, text->bold, 0);
    // Measured in screen pixels and divided by scale, because layoutElement multiplies by it
    // again. At scale 1.5 a text 90 pixels wide becomes (90 + 6) / 1.5 = 64 reference pixels, laid
    // out as 96.
    const float pad = 4 * scale;
    size = {(b.width + pad) / scale,
            (std::max(b.height, font.metrics(px, text->bold).lineHeight()) + pad) / scale, 0};
    return true;
  }
  // Tested last, so 100 by 100 applies only to an Image with no picture found and no control or
  // Text beside it.
  if (o.getComponent<Image>()) return size = {100, 100, 0}, true;
  return false;
}

Vec3 pivotOf(const GameObject& o, const Rect& r) {
  if (const auto* rt = o.getComponent<RectTransform>())
    return {r.x + rt->pivot.x * r.width, r.y + rt->pivot.y * r.height, 0};
  return r.center();
}

// The element's own turn and scale about its pivot (identity for most).
UiTransform localTransform(const GameObject& o, Vec3 pivot) {
  const Transform& t = o.transform();
  const Quat q = t.localRotation();
  const Vec3 s = t.localScale();
  const bool turned = q.x != 0 || q.y != 0 || q.z != 0;
  // Exact comparison is intended: an untouched element yields the exact identity, which lets visit
  // pass the parent's map on unchanged.
  if (!turned && s.x == 1 && s.y == 1) return {};
  float degrees = 0;
  if (turned) {
    // Only the turn in the screen's plane counts: where the rotated x axis points.
    const Vec3 x = q * Vec3::right();
    degrees = std::atan2(x.y, x.x) * kRadToDeg;
  }
  return UiTransform::around(pivot, degrees, {s.x, s.y, 1});
}

void visit(const GameObject& o, Rect parent, const UiTransform& parentXf, const Canvas& canvas,
           float scale, TextureLibrary* pictures, const std::function<void(const UiElement&)>& f) {
  // Children get e.rect, the rect before any turning, and e.toScreen, which already holds the maps
  // of all their ancestors up to the canvas. The element's own map is applied first and its
  // parents' after it, so a child turns about its own pivot inside a turned parent. Calling f
  // before the loop is what puts parents beneath their children.
  UiElement e;
  e.object = const_cast<GameObject*>(&o);
  e.canvas = &canvas;
  e.scale = scale;
  e.rect = layoutElement(o, parent, scale, pictures);
  e.pivot = pivotOf(o, e.rect);
  const UiTransform local = localTransform(o, e.pivot);
  e.toScreen = local.identity() ? parentXf : parentXf.after(local);
  f(e);
  for (Transform* child : o.transform().children()) {
    const GameObject& c = child->gameObject();
    // Skipping a child drops its whole subtree. A nested canvas is left out here because
    // shownCanvases lists it separately; visiting it would draw it twice.
    if (!c.activeInHierarchy() || c.destroyPending() || c.getComponent<Canvas>()) continue;
    visit(c, e.rect, e.toScreen, canvas, scale, pictures, f);
  }
}

}  // namespace

Rect layoutElement(const GameObject& o, Rect parent, float s, TextureLibrary* pictures) {
  if (o.getComponent<Canvas>()) return parent;
  if (const auto* rt = o.getComponent<RectTransform>()) {
    // One axis of anchor layout. The anchors span lo to hi, and delta is added to that span. With
    // a parent from 0 to 800, both anchors and the pivot at 0.5, position 10, delta 100 and s = 2,
    // the size is 200, the pivot lands at 420 and the minimum at 320.
    auto axis = [&](float origin, float extent, float aMin, float aMax, float piv, float pos,
                    float delta, float& outMin, float& outSize) {
      const float lo = origin + aMin * extent;
      const float hi = origin + aMax * extent;
      outSize = hi - lo + delta * s;
      const float pivotAt = lo + (hi - lo) * piv + pos * s;
      outMin = pivotAt - piv * outSize;
    };
    Rect r;
    axis(parent.x, parent.width, rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x,
         rt->anchoredPosition.x, rt->sizeDelta.x, r.x, r.width);
    axis(parent.y, parent.height, rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y,
         rt->anchoredPosition.y, rt->sizeDelta.y, r.y, r.height);
    return r;
  }
  const Vec3 p = o.transform().localPosition();
  const Vec3 centre = parent.center() + Vec3{p.x, p.y, 0} * s;
  Vec3 size;
  // A group takes the parent's size divided by s, which the next line multiplies back, so its
  // children are laid out in a rect as large as the parent's.
  if (!naturalSize(o, pictures, s, size)) size = {parent.width / s, parent.height / s, 0};
  const float w = size.x * s, h = size.y * s;
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

void forEachElement(const Canvas& canvas, Vec3 screenSize, TextureLibrary* pictures,
                    const std::function<void(const UiElement&)>& f) {
  const float scale = canvas.scaleFactor(screenSize);
  // The walk starts at the canvas object itself, so f receives it first, with the whole screen as
  // its rect.
  visit(canvas.gameObject(), {0, 0, screenSize.x, screenSize.y}, {}, canvas, scale, pictures, f);
}

Rect elementScreenRect(const GameObject& o, Vec3 screenSize, TextureLibrary* pictures) {
  const Rect screen{0, 0, screenSize.x, screenSize.y};
  if (o.getComponent<Canvas>()) return screen;
  std::vector<const GameObject*> chain;  // from o up to (not including) its canvas
  const Canvas* canvas = nullptr;
  // Stops at the nearest canvas, so an object under a nested canvas is laid out from that one,
  // with that one's scale.
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (const auto* c = t->gameObject().getComponent<Canvas>()) {
      canvas = c;
      break;
    }
    chain.push_back(&t->gameObject());
  }
  const float s = canvas ? canvas->scaleFactor(screenSize) : 1.0f;
  Rect r = screen;
  if (!canvas) {
    // Outside any canvas only rect elements lay out; plain parents above them are not UI.
    while (chain.size() > 1 && !chain.back()->getComponent<RectTransform>()) chain.pop_back();
  }
  // Runs from the outermost ancestor inwards, since each rect needs its parent's. The result
  // leaves out rotation and scale, which only UiElement::toScreen carries.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) r = layoutElement(**it, r, s, pictures);
  return r;
}

}  // namespace platform
