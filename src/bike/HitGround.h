#pragma once
// One entry of a bike's surface table: how the wheels sound and what they throw up on ground
// with this tag. Content writes an entry as a list of five texts,
//   ["street", "clean", "squeal-tarmac", "roll-tarmac", "#5a5a5a"]
// tag, "dusty" or "clean" (dust while simply rolling), brake clip, rolling clip, particle colour.

#include <cstdio>
#include <string>

#include "platform/core/math.h"
#include "platform/core/reflection.h"

struct HitGround {
  std::string tag = "street";
  bool grounded = false;
  std::string brakeSound;
  std::string groundSound;
  platform::Color brakeColor = platform::Color::white();
};

template <>
struct platform::FieldTraits<HitGround> {
  static FieldShape shape() {
    FieldShape s{FieldKind::List};
    s.element = std::make_shared<FieldShape>(FieldShape{FieldKind::String});
    return s;
  }
  static Value get(const HitGround& h) {
    char hex[16];
    auto byte = [](float c) { return static_cast<unsigned>(mathf::clamp01(c) * 255.0f + 0.5f); };
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", byte(h.brakeColor.r), byte(h.brakeColor.g),
                  byte(h.brakeColor.b));
    return ValueList{h.tag, h.grounded ? "dusty" : "clean", h.brakeSound, h.groundSound,
                     std::string(hex)};
  }
  static std::string set(HitGround& h, const Value& v) {
    const char* want = "[tag, \"dusty\" or \"clean\", brake clip, rolling clip, \"#rrggbb\"]";
    if (!v.is<ValueList>() || v.as<ValueList>().size() != 5) return want;
    const ValueList& l = v.as<ValueList>();
    for (const Value& e : l)
      if (!e.is<std::string>()) return want;
    const std::string& dust = l[1].as<std::string>();
    const std::string& hex = l[4].as<std::string>();
    unsigned r = 0, g = 0, b = 0;
    if ((dust != "dusty" && dust != "clean") || hex.size() != 7 ||
        std::sscanf(hex.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
      return want;
    h = {l[0].as<std::string>(),
         dust == "dusty",
         l[2].as<std::string>(),
         l[3].as<std::string>(),
         {r / 255.0f, g / 255.0f, b / 255.0f, 1}};
    return {};
  }
};
