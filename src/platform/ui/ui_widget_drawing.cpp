/*
 * Draws one laid-out element: drawElement picks a tint from the control's state, then calls the
 * part drawers from back to front. They work in layout pixels, and the element's map is applied as
 * the vertices are emitted. Pictures pass through drawPicture, which slices bordered ones and
 * sends the rest to stretched; radial fills build their own fan. Missing pictures become plain
 * coloured shapes, so controls still show without artwork.
 */
#include "platform/ui/ui_widget_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/texture_library.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/picture_coverage.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_font_atlas.h"
#include "platform/ui/ui_text_layout.h"

namespace platform {

namespace {

// Not interactable controls that are not buttons fade the same way a disabled button does.
constexpr Color kDisabledTint{0.62f, 0.62f, 0.62f, 0.5f};
constexpr Color kTrackColor{0, 0, 0, 0.45f};
constexpr Color kFillColor{0.18f, 0.78f, 1.0f, 1};
constexpr Color kInputTextColor{0.1f, 0.11f, 0.14f, 1};

void emit(UiDrawList& list, const UiTransform& xf, UiVertex* v, size_t n,
          const SharedPicture& picture) {
  // Maps the caller's vertices in place, so the array no longer holds layout pixels afterwards.
  if (!xf.identity())
    for (size_t i = 0; i < n; ++i) {
      const Vec3 s = xf.apply({v[i].x, v[i].y, 0});
      v[i].x = s.x;
      v[i].y = s.y;
    }
  list.addPolygon(v, n, picture);
}

// An axis-aligned quad from (x0, y0) to (x1, y1) with u across and v from the bottom edge (vb)
// to the top edge (vt), cut to `keep`.
void quad(UiDrawList& list, const UiTransform& xf, float x0, float y0, float x1, float y1, float u0,
          float u1, float vb, float vt, Color c, const SharedPicture& picture, const Rect& keep) {
  if (x1 <= x0 || y1 <= y0) return;
  // A keep with no width and no height means no cutting, which is what a default Rect asks for.
  if (keep.width > 0 || keep.height > 0) {
    const float kx0 = std::max(x0, keep.x), kx1 = std::min(x1, keep.xMax());
    const float ky0 = std::max(y0, keep.y), ky1 = std::min(y1, keep.yMax());
    if (kx1 <= kx0 || ky1 <= ky0) return;
    auto at = [](float a, float b, float ta, float tb, float x) {
      return ta + (tb - ta) * (x - a) / (b - a);
    };
    // Texture coordinates are cut in the same proportion as the edges: a quad from 0 to 100 kept
    // up to 30 ends at u = 0.3. All four are worked out before x0 to y1 are overwritten, because
    // they depend on the old edges.
    const float nu0 = at(x0, x1, u0, u1, kx0), nu1 = at(x0, x1, u0, u1, kx1);
    const float nvb = at(y0, y1, vb, vt, ky0), nvt = at(y0, y1, vb, vt, ky1);
    x0 = kx0, x1 = kx1, y0 = ky0, y1 = ky1;
    u0 = nu0, u1 = nu1, vb = nvb, vt = nvt;
  }
  UiVertex v[4] = {
      {x0, y0, u0, vb, c}, {x1, y0, u1, vb, c}, {x1, y1, u1, vt, c}, {x0, y1, u0, vt, c}};
  emit(list, xf, v, 4, picture);
}

// Below this many layout pixels a stretched picture is one quad: cutting it saves nothing.
constexpr float kCoveredArea = 128 * 128;

// A picture stretched over r. A large one leaves out the cells of it that show nothing, in
// runs of used cells along each row of the grid: the same pixels, fewer blended.
void stretched(UiDrawList& list, const UiTransform& xf, Rect r, const SharedPicture& picture,
               Color c, const Rect& keep) {
  const PictureCoverage* grid =
      picture && r.width * r.height >= kCoveredArea ? &PictureCoverage::cached(picture) : nullptr;
  // With no grid, an empty one, or one where every cell is used, a single quad covers the same
  // pixels.
  if (!grid || grid->columns == 0 ||
      std::all_of(grid->used.begin(), grid->used.end(), [](uint8_t u) { return u != 0; })) {
    quad(list, xf, r.x, r.y, r.xMax(), r.yMax(), 0, 1, 1, 0, c, picture, keep);
    return;
  }
  const int cols = grid->columns, rows = grid->rows;
  // Shared edges from one table, so neighbouring quads meet exactly.
  auto xAt = [&](int i) { return i == cols ? r.xMax() : r.x + r.width * i / cols; };
  // Row 0 is the picture's top row, so y falls as j grows. The last edge returns r.y itself, so
  // the picture ends exactly on the rect despite rounding.
  auto yAt = [&](int j) { return j == rows ? r.y : r.yMax() - r.height * j / rows; };
  for (int row = 0; row < rows; ++row)
    for (int first = 0; first < cols;) {
      if (!grid->usedAt(first, row)) {
        ++first;
        continue;
      }
      int end = first + 1;
      while (end < cols && grid->usedAt(end, row)) ++end;
      // Used cells 2 to 4 of 8 columns become one quad with u from 0.25 to 0.625. The v values
      // come from the same row numbers as yAt, so the picture stays in place.
      const float u0 = static_cast<float>(first) / cols, u1 = static_cast<float>(end) / cols;
      const float vt = static_cast<float>(row) / rows, vb = static_cast<float>(row + 1) / rows;
      quad(list, xf, xAt(first), yAt(row + 1), xAt(end), yAt(row), u0, u1, vb, vt, c, picture,
           keep);
      first = end;
    }
}

// Clockwise from the top (origin 0) or the bottom (1), a fan from the centre whose rim runs
// along the rect's edges through its corners.
void radial(UiDrawList& list, const UiTransform& xf, Rect r, float fill, int origin, Color c,
            const SharedPicture& picture) {
  const Vec3 centre = r.center();
  const float hw = r.width / 2, hh = r.height / 2;
  if (hw <= 0 || hh <= 0) return;
  // Angles run counter-clockwise with y up, so a clockwise fill goes down from start to start -
  // sweep.
  const float start = origin == 1 ? -kPi / 2 : kPi / 2;
  const float sweep = fill * 2 * kPi;
  std::vector<float> angles{start, start - sweep};
  // Without the corners the rim would cut straight across them. A quarter fill from the top of a
  // square has angles 90, 45 and 0 degrees: top middle, top right corner, right middle. Each
  // corner is tried at several full turns because atan2 stays within half a turn of 0, while the
  // sweep can reach well below that.
  for (float corner :
       {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)})
    for (float k = -2; k <= 1; ++k) {
      const float a = corner + k * 2 * kPi;
      if (a < start && a > start - sweep) angles.push_back(a);
    }
  std::sort(angles.begin(), angles.end(), std::greater<>());
  auto vertexAt = [&](float x, float y) {
    // Coordinates follow from the position in the full rect, so the fill uncovers the picture
    // without stretching it.
    return UiVertex{x, y, (x - r.x) / r.width, 1 - (y - r.y) / r.height, c};
  };
  std::vector<UiVertex> fan{vertexAt(centre.x, centre.y)};
  for (float a : angles) {
    const float dx = std::cos(a), dy = std::sin(a);
    // The distance along the ray to the nearer of the two edges it heads for. A ray almost
    // parallel to an edge gets a huge distance there, which avoids dividing by nearly zero.
    const float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f,
                             std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f);
    fan.push_back(vertexAt(centre.x + dx * t, centre.y + dy * t));
  }
  // The fan is star-shaped around the centre, so triangles from the centre cover it exactly;
  // clockwise rims are reversed to keep triangles counter-clockwise.
  std::reverse(fan.begin() + 1, fan.end());
  emit(list, xf, fan.data(), fan.size(), picture);
}

SharedPicture find(const UiDrawContext& ctx, std::string_view name) {
  // Null when there is no library or no name; callers then draw a plain colour.
  return ctx.pictures && !name.empty() ? ctx.pictures->find(name) : nullptr;
}

void drawImage(UiDrawContext& ctx, const UiElement& e, const Image& image, Color tint) {
  const Color c = multiply(image.color, tint);
  const float fill = mathf::clamp01(image.fillAmount);
  if (c.a <= 0 || fill <= 0 || e.rect.width <= 0 || e.rect.height <= 0) return;
  const SharedPicture picture = find(ctx, image.sprite);
  const Rect& r = e.rect;
  // Only a partial radial fill comes here. At fill 1 the image goes through drawPicture like the
  // others, so a bordered picture gets its slices.
  if (fill < 1 && image.fillMethod == Image::FillMethod::Radial360) {
    radial(ctx.list, e.toScreen, r, fill, image.fillOrigin, c, picture);
    return;
  }
  Rect keep;
  if (fill < 1) {
    // The picture is laid out over the full rect and then cut, not squeezed into the filled part.
    // At fill 0.25 and width 200, 50 pixels show: at the left, or at the right when fillOrigin is
    // 1.
    keep = r;
    const bool fromEnd = image.fillOrigin == 1;
    if (image.fillMethod == Image::FillMethod::Vertical) {
      keep.height = r.height * fill;
      if (fromEnd) keep.y = r.yMax() - keep.height;
    } else {
      keep.width = r.width * fill;
      if (fromEnd) keep.x = r.xMax() - keep.width;
    }
  }
  drawPicture(ctx.list, e.toScreen, r, picture, c, e.scale, keep);
}

int pixels(float referencePixels, float scale) {
  return std::max(1, static_cast<int>(std::lround(referencePixels * scale)));
}

void drawTextComponent(UiDrawContext& ctx, const UiElement& e, const Text& text) {
  if (text.text.empty() || text.color.a <= 0) return;
  TextStyle style{pixels(static_cast<float>(text.fontSize), e.scale), text.color, text.alignment,
                  text.wrap, text.bold};
  // bestFit replaces fontSize altogether; only minSize and maxSize bound the result.
  if (text.bestFit)
    style.pixelSize =
        bestFitSize(ctx.font, text.text, e.rect, pixels(static_cast<float>(text.minSize), e.scale),
                    pixels(static_cast<float>(text.maxSize), e.scale), text.bold, text.wrap);
  // The shadow goes in first so that the text covers it. It is moved right and down by 2 reference
  // pixels, at least one screen pixel, and its alpha is multiplied by the text's so both fade
  // together.
  if (text.shadowColor.a > 0) {
    TextStyle shadow = style;
    shadow.color = text.shadowColor;
    shadow.color.a *= text.color.a;
    const float d = std::max(1.0f, std::round(2 * e.scale));
    const Rect moved{e.rect.x + d, e.rect.y - d, e.rect.width, e.rect.height};
    drawText(ctx.list, ctx.font, moved, text.text, shadow, e.toScreen);
  }
  drawText(ctx.list, ctx.font, e.rect, text.text, style, e.toScreen);
}

void drawSliderParts(UiDrawContext& ctx, const UiElement& e, const Slider& slider, Color tint,
                     bool hasOwnImage) {
  const Rect& r = e.rect;
  const float t = slider.normalizedValue();
  const bool vertical = slider.direction == Slider::Direction::BottomToTop ||
                        slider.direction == Slider::Direction::TopToBottom;
  const bool reversed = slider.direction == Slider::Direction::RightToLeft ||
                        slider.direction == Slider::Direction::TopToBottom;
  if (!hasOwnImage)
    drawPicture(ctx.list, e.toScreen, r, find(ctx, kSliderTrackPicture),
                multiply(find(ctx, kSliderTrackPicture) ? Color::white() : kTrackColor, tint),
                e.scale);
  // A fillRect or handleRect set by the content replaces the built-in part. The built-in fill is a
  // smaller rect, not a cut one, so a bordered fill picture keeps both of its ends.
  if (!slider.fillRect.get()) {
    Rect fill = r;
    if (vertical) {
      fill.height = r.height * t;
      if (reversed) fill.y = r.yMax() - fill.height;
    } else {
      fill.width = r.width * t;
      if (reversed) fill.x = r.xMax() - fill.width;
    }
    SharedPicture fillPicture = find(ctx, kSliderFillPicture);
    if (t > 0)
      drawPicture(ctx.list, e.toScreen, fill, fillPicture,
                  multiply(fillPicture ? Color::white() : kFillColor, tint), e.scale);
  }
  if (!slider.handleRect.get() && slider.interactable) {
    const float at = reversed ? 1 - t : t;
    // The handle is a square 1.6 times the track's thickness, centred on the value. On a 240 by 20
    // track at 0.25 it is 32 wide, centred 60 from the left, and stands out 6 above and below.
    const float d = (vertical ? r.width : r.height) * 1.6f;
    const Vec3 c = vertical ? Vec3{r.center().x, r.y + r.height * at, 0}
                            : Vec3{r.x + r.width * at, r.center().y, 0};
    SharedPicture handle = find(ctx, kSliderHandlePicture);
    drawPicture(ctx.list, e.toScreen, {c.x - d / 2, c.y - d / 2, d, d}, handle,
                multiply(Color::white(), tint), e.scale);
  }
}

void drawToggleParts(UiDrawContext& ctx, const UiElement& e, const Toggle& toggle, Color tint) {
  if (toggle.graphic.get()) return;  // the content's own check mark shows the state
  const float side = std::min(e.rect.width, e.rect.height);
  // The box is a square at the left edge, centred vertically. In a 200 by 40 rect it is 40 wide,
  // and the mark inside, inset by 6, is 28.
  const Rect box{e.rect.x, e.rect.center().y - side / 2, side, side};
  SharedPicture boxPicture = find(ctx, kToggleBoxPicture);
  drawPicture(ctx.list, e.toScreen, box, boxPicture,
              multiply(boxPicture ? Color::white() : kTrackColor, tint), e.scale);
  if (!toggle.isOn) return;
  const float inset = side * 0.15f;
  drawPicture(ctx.list, e.toScreen,
              {box.x + inset, box.y + inset, side - 2 * inset, side - 2 * inset},
              find(ctx, kCheckPicture), multiply(kFillColor, tint), e.scale);
}

void drawInputFieldParts(UiDrawContext& ctx, const UiElement& e, const InputField& field,
                         const Text* look, Color tint) {
  // A Text on the same object only lends its font size, colour, alignment and weight; without one
  // the defaults here apply. Wrapping is off, so the entry breaks only at newlines.
  TextStyle style{pixels(look ? static_cast<float>(look->fontSize) : 24.0f, e.scale),
                  multiply(look ? look->color : kInputTextColor, tint),
                  look ? look->alignment : TextAnchor::MiddleLeft, false, look && look->bold};
  const float pad = 12 * e.scale;
  const Rect inner{e.rect.x + pad, e.rect.y, std::max(0.0f, e.rect.width - 2 * pad), e.rect.height};
  const std::string text = field.text();
  // Drawn even when the text is empty, because the returned pen places the caret. The
  // placeholder's own pen is ignored, so the caret stays where typing begins.
  const Vec3 pen = drawText(ctx.list, ctx.font, inner, text, style, e.toScreen);
  if (text.empty() && !field.placeholder.empty()) {
    TextStyle dim = style;
    dim.color.a *= 0.5f;
    drawText(ctx.list, ctx.font, inner, field.placeholder, dim, e.toScreen);
  }
  // Half a second on, half a second off: at 1.2 seconds the floor is 2 and the caret shows, at 1.7
  // it is 3 and it does not.
  const bool caretOn = static_cast<long long>(std::floor(ctx.realTime * 2)) % 2 == 0;
  if (ctx.focused != &field || !caretOn || !ctx.font.ready()) return;
  const FontAtlas::LineMetrics m = ctx.font.metrics(style.pixelSize, style.bold);
  const float w = std::max(1.0f, std::round(2 * e.scale));
  quad(ctx.list, e.toScreen, pen.x, pen.y + m.descent, pen.x + w, pen.y + m.ascent, 0, 1, 1, 0,
       style.color, nullptr, {});
}

}  // namespace

Color multiply(Color a, Color b) {
  // White leaves the other colour unchanged, so it serves as the neutral tint.
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void drawPicture(UiDrawList& list, const UiTransform& xf, Rect r, const SharedPicture& picture,
                 Color c, float scale, Rect keep) {
  if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
  if (!picture || picture->border <= 0 || picture->width <= 0 || picture->height <= 0) {
    stretched(list, xf, r, picture, c, keep);
    return;
  }
  const float b = static_cast<float>(picture->border);
  // Borders keep their size at the canvas scale while the middle stretches, but two of them may
  // not overlap. A border of 16 at scale 2 in a rect 50 wide is held to 25; the middle column then
  // has no width and quad drops it.
  const float bx = std::min(b * scale, r.width / 2), by = std::min(b * scale, r.height / 2);
  const float bu = std::min(b / picture->width, 0.5f), bv = std::min(b / picture->height, 0.5f);
  const float xs[4] = {r.x, r.x + bx, r.xMax() - bx, r.xMax()};
  const float us[4] = {0, bu, 1 - bu, 1};
  const float ys[4] = {r.y, r.y + by, r.yMax() - by, r.yMax()};
  const float vs[4] = {1, 1 - bv, bv, 0};  // v runs from the top row down
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      quad(list, xf, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], us[i + 1], vs[j], vs[j + 1], c,
           picture, keep);
}

void drawElement(UiDrawContext& ctx, const UiElement& e) {
  const GameObject& o = *e.object;
  const auto* button = o.getComponent<Button>();
  const auto* toggle = o.getComponent<Toggle>();
  const auto* slider = o.getComponent<Slider>();
  const auto* field = o.getComponent<InputField>();
  Color tint = Color::white();
  // An enabled button decides the tint even when another control sits beside it. Hovering counts
  // only while the button is live.
  if (button && button->enabled())
    tint = button->stateColor(ctx.hovered == &o && button->live());
  else if ((toggle && !toggle->interactable) || (slider && !slider->interactable) ||
           (field && !field->interactable))
    tint = kDisabledTint;

  const auto* image = o.getComponent<Image>();
  if (image && image->enabled()) drawImage(ctx, e, *image, tint);
  if (slider && slider->enabled()) drawSliderParts(ctx, e, *slider, tint, image != nullptr);
  if (toggle && toggle->enabled()) drawToggleParts(ctx, e, *toggle, tint);
  const auto* text = o.getComponent<Text>();
  // An enabled input field takes over the object's Text as its style, so that Text is not drawn as
  // well. The tint reaches the field's text, while a plain Text keeps its own colour.
  if (field && field->enabled())
    drawInputFieldParts(ctx, e, *field, text && text->enabled() ? text : nullptr, tint);
  else if (text && text->enabled())
    drawTextComponent(ctx, e, *text);
}

}  // namespace platform
