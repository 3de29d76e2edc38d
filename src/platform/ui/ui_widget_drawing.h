#pragma once
// How each UI component looks in the draw list: Image (nine slices for pictures with a border,
// the fill methods), Text, a Button's state tint on its Image, and the parts a Slider, Toggle
// or InputField draws itself: a slider without an Image of its own gets a track, one without a
// fill rect a fill, and one without a handle rect that can be dragged a handle; a toggle without a
// graphic a box with a check; an input field its text or dimmed placeholder, and a caret blinking
// twice a second while focused.

#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_layout.h"

namespace platform {

class FontAtlas;
class GameObject;
class InputField;
class TextureLibrary;

struct UiDrawContext {
  UiDrawList& list;
  FontAtlas& font;
  TextureLibrary* pictures = nullptr;
  const GameObject* hovered = nullptr;  // under the mouse
  const InputField* focused = nullptr;
  double realTime = 0;
};

// Pictures the widgets draw with when the content gives them none (plain colour if missing).
inline constexpr const char* kSliderTrackPicture = "slider-track";
inline constexpr const char* kSliderFillPicture = "slider-fill";
inline constexpr const char* kSliderHandlePicture = "slider-handle";
inline constexpr const char* kToggleBoxPicture = "toggle-box";
inline constexpr const char* kCheckPicture = "check";

Color multiply(Color a, Color b);

// A picture over rect (layout pixels), in nine slices when it has a border (scaled by `scale`),
// cut to `keep` (layout pixels; an empty width keeps everything).
void drawPicture(UiDrawList& list, const UiTransform& toScreen, Rect rect,
                 const SharedPicture& picture, Color color, float scale, Rect keep = {});

// Everything the element's own components show (not its children).
void drawElement(UiDrawContext& ctx, const UiElement& element);

}  // namespace platform
