/*
 * Assembles a police bike out of boxes, two lamps and a siren under the object it is given, and
 * puts a PoliceLights component on that object to hold the lamps, the audio source and the clip
 * names. Lamps and siren start switched off, and PoliceLights runs them from there. Materials come
 * by name from the engine's shared library.
 */
#include "content/police_bike.h"

#include "bike/PoliceLights.h"
#include "content/scene_parts.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/light.h"
#include "platform/render/material_library.h"

namespace content {

namespace {

std::string material(const char* name, platform::Color color, const char* shader) {
  auto& library = platform::MaterialLibrary::of(platform::engine());
  // A material already in the library keeps its colour and shader, so a second bike shares the
  // first one's materials.
  if (!library.find(name)) {
    auto m = library.getOrCreate(name);
    m->color = color;
    m->shader = shader;
  }
  return name;
}

platform::Light& lamp(platform::World& w, platform::GameObject& o, const char* name,
                      platform::Vec3 at, platform::Color color, const std::string& lens) {
  // Lens and light share one object, so placing that object places both.
  platform::GameObject& l =
      meshObject(w, o, name, boxMesh({0.14f, 0.1f, 0.14f}), lens, nullptr, false);
  l.transform().setLocalPosition(at);
  auto& light = l.addComponent<platform::Light>();
  light.color = color;
  light.intensity = 3;
  light.range = 12;
  light.directional = false;
  light.setOn(false);
  return light;
}

}  // namespace

void buildPoliceBike(platform::World& w, platform::GameObject& o) {
  const std::string body = material("police-body", {0.92f, 0.93f, 0.95f, 1}, "lit");
  const std::string dark = material("police-trim", {0.08f, 0.1f, 0.2f, 1}, "lit");
  meshObject(w, o, "Body", boxMesh({0.45f, 0.55f, 1.7f}), body, nullptr, false)
      .transform()
      .setLocalPosition({0, 0.75f, 0});
  // The stripe is wider than the body (0.47 against 0.45), so its sides lie outside the body's
  // instead of in the same plane.
  meshObject(w, o, "Stripe", boxMesh({0.47f, 0.12f, 1.2f}), dark, nullptr, false)
      .transform()
      .setLocalPosition({0, 0.75f, 0});
  // Each wheel is 0.6 high and centred at y = 0.3, which puts its lower edge at y = 0.
  for (float z : {0.72f, -0.72f})
    meshObject(w, o, z > 0 ? "WheelFront" : "WheelBack", boxMesh({0.12f, 0.6f, 0.6f}), dark,
               nullptr, false)
        .transform()
        .setLocalPosition({0, 0.3f, z});

  auto& police = o.addComponent<PoliceLights>();
  // The lenses are dark glass lit by their own emission, which PoliceLights turns on and off
  // with the pattern (an unlit lens would show its colour all the time).
  police.RedLights.push_back(lamp(w, o, "RedLamp", {-0.15f, 1.15f, -0.6f}, {1, 0.1f, 0.05f, 1},
                                  material("police-lamp-red", {0.3f, 0.04f, 0.03f, 1}, "lit")));
  police.BlueLights.push_back(lamp(w, o, "BlueLamp", {0.15f, 1.15f, -0.6f}, {0.1f, 0.3f, 1, 1},
                                   material("police-lamp-blue", {0.04f, 0.08f, 0.3f, 1}, "lit")));
  platform::GameObject& siren = w.createObject("Siren", &o);
  siren.transform().setLocalPosition({0, 1, 0});
  auto& audio = siren.addComponent<platform::AudioSource>();
  // Stopped here and barred from playing on awake, the looping siren stays silent until something
  // starts it.
  audio.stop();
  audio.playOnAwake = false;
  audio.loop = true;
  audio.volume = 0.7f;
  police.policeAudioSource = audio;
  police.policeAudioClips = {"siren-wail", "siren-yelp"};
}

}  // namespace content
