/*
 * Builds the scene objects of a race from track files and registers the two generators that scenes
 * call for it. One builds a single track under its target; the other builds a list of levels with
 * their tracks, props, player starts, rider starts and finish places. Both get their geometry
 * through a cache, so a track that is asked for again is neither parsed nor checked twice. The
 * same geometry then supplies the solid meshes, the trigger zones and the start poses, which keeps
 * them in agreement with each other.
 */
#include "content/track_scene.h"

#include <cmath>
#include <map>
#include <optional>

#include "content/content_error.h"
#include "content/generator.h"
#include "content/scene_choices.h"
#include "content/scene_parts.h"
#include "content/track/track_geometry.h"
#include "content/track/track_look.h"
#include "content/track/track_validation.h"
#include "content/track_props.h"
#include "content/world_pictures.h"
#include "platform/core/engine.h"
#include "platform/core/load_progress.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "shared/BrakeZone.h"
#include "shared/SceneNames.h"
#include "shared/WaypointContainer.h"

namespace content {

using platform::GameObject;
using platform::Vec3;

namespace {

// Entries are never removed, so a cached track keeps its address for the rest of the run.
// `lookFor` depends on that, as it uses the address as its key.
std::map<std::string, std::shared_ptr<const TrackGeometry>>& cache() {
  static std::map<std::string, std::shared_ptr<const TrackGeometry>> c;
  return c;
}

// Both bounds are allowed values. The presence test comes first because reading a missing key of a
// const JSON object is undefined.
int intArg(const GeneratorCall& call, const nlohmann::json& args, const char* name,
           const std::string& member, int lo, int hi) {
  if (!args.contains(name) || !args[name].is_number_integer() || args[name].get<int>() < lo ||
      args[name].get<int>() > hi)
    call.fail(member, std::string("\"") + name + "\" is a whole number from " + std::to_string(lo) +
                          " to " + std::to_string(hi));
  return args[name].get<int>();
}

std::shared_ptr<const TrackGeometry> trackArg(const GeneratorCall& call, const nlohmann::json& args,
                                              const std::string& member, bool levelLimits) {
  if (!args.contains("track") || !args["track"].is_string())
    call.fail(member, "\"track\" is the name of a track file");
  try {
    return trackGeometry(call.contentRoot, args["track"].get<std::string>(), levelLimits);
  } catch (const ContentError& e) {
    // Reports a fault inside the track file at the place that named the file. `member` is empty
    // for a single track, which gives "track"; for a level the path is like "levels/2/track".
    call.fail(member.empty() ? "track" : member + "/track", std::string("track: ") + e.what());
  }
  return nullptr;
}

// The level that "choose" picks (every level when none is chosen).
std::optional<size_t> chosenLevel(const GeneratorCall& call, size_t count) {
  if (!call.args.contains("choose")) return std::nullopt;
  const auto& name = call.args["choose"];
  if (!name.is_string()) call.fail("choose", "\"choose\" names a choice");
  const SceneChoices::Pick* pick = SceneChoices::instance().find(name.get<std::string>());
  if (!pick) call.fail("choose", "unknown choice \"" + name.get<std::string>() + "\"");
  std::optional<size_t> chosen = (*pick)(count);
  // A choice beyond the list counts as no choice, so every level is built.
  if (chosen && *chosen >= count) chosen.reset();
  return chosen;
}

// A cached track's look is made once too; a track made elsewhere gets its own each time.
std::shared_ptr<const TrackLook> lookFor(const TrackGeometry& track) {
  static std::map<const TrackGeometry*, std::shared_ptr<const TrackLook>> looks;
  bool cached = false;
  // Only cached tracks may be remembered by address. Another track could be freed and its address
  // taken by a new one, which would then get the wrong look.
  for (const auto& [key, geometry] : cache()) cached = cached || geometry.get() == &track;
  if (!cached) return std::make_shared<const TrackLook>(buildLook(track));
  auto& look = looks[&track];
  if (!look) look = std::make_shared<const TrackLook>(buildLook(track));
  return look;
}

// A solid part that draws in pieces: the whole mesh collides (and is what the navigation
// surface reads), the pieces below it, "Part0", "Part1", ..., draw.
GameObject& piecewise(platform::World& world, GameObject& parent, const std::string& name,
                      const platform::Mesh& mesh, const std::vector<platform::SharedMesh>& pieces,
                      const std::string& material, const char* tag) {
  GameObject& o = meshObject(world, parent, name, mesh, "", tag, true);
  for (size_t i = 0; i < pieces.size(); ++i)
    drawnObject(world, o, "Part" + std::to_string(i), pieces[i], material);
  return o;
}

}  // namespace

std::shared_ptr<const TrackGeometry> trackGeometry(const std::filesystem::path& root,
                                                   const std::string& file, bool levelLimits) {
  // The limits are part of the key because a track accepted under the loose ones may fail the
  // level ones; one file can therefore be cached twice.
  std::string key = (root / file).string() + (levelLimits ? "#level" : "#any");
  auto it = cache().find(key);
  if (it != cache().end()) return it->second;
  TrackLimits limits = levelLimits ? kLevelLimits : TrackLimits{};
  // A track that fails its checks throws here, before anything is stored, so the next request
  // tries the file again.
  auto made = std::make_shared<const TrackGeometry>(loadTrack(root / file, file, limits));
  cache()[key] = made;
  return made;
}

void buildTrackObjects(platform::World& world, GameObject& root, const TrackGeometry& track) {
  const TrackStyle style = track.plan.style;
  addWorldPictures(platform::engine());
  const std::shared_ptr<const TrackLook> look = lookFor(track);
  piecewise(world, root, "Road", track.road, look->road, materialFor("road", style), tags::street);
  // Barriers are slick: a bike that meets one slides along it instead of climbing it.
  for (auto [name, mesh, pieces] :
       {std::tuple{"LeftBarrier", &track.leftBarrier, &look->leftBarrier},
        std::tuple{"RightBarrier", &track.rightBarrier, &look->rightBarrier}}) {
    GameObject& barrier =
        piecewise(world, root, name, *mesh, *pieces, materialFor("barrier", style), nullptr);
    // The collider belongs to the whole barrier and not to its drawn pieces, so one call covers
    // its full length. It is there because `piecewise` makes its object solid.
    barrier.getComponent<platform::MeshCollider>()->setFriction(0);
  }
  // The ground's tag names its surface, for the wheels' dust and tyre sounds.
  piecewise(world, root, "Ground", track.ground, look->ground, materialFor("ground", style),
            style == TrackStyle::coast ? "sand" : "dirt");
  // Ramps carry the street tag like the road, so the navigation surface at the end includes them.
  for (size_t i = 0; i < track.ramps.size(); ++i)
    meshObject(world, root, "Ramp" + std::to_string(i), track.ramps[i], materialFor("ramp", style),
               tags::street, true);

  GameObject& waypoints = world.createObject("Waypoints", &root);
  auto& container = waypoints.addComponent<WaypointContainer>();
  // Only the positions are passed on; the distances along the lap stay with the track.
  for (const Waypoint& w : track.waypoints) container.waypoints.push_back(w.position);

  GameObject& zones = world.createObject("BrakeZones", &root);
  for (size_t i = 0; i < track.brakeZones.size(); ++i) {
    const auto& z = track.brakeZones[i];
    GameObject& zone = world.createObject("BrakeZone" + std::to_string(i), &zones);
    // A box can't bend, so a zone is laid as a row of straight boxes along the curve. Each box
    // carries the zone's target speed, so it doesn't matter which one is entered.
    const auto pieces = brakeZonePieces(z, track.centreLine);
    for (size_t k = 0; k < pieces.size(); ++k) {
      GameObject& o = world.createObject("Part" + std::to_string(k), &zone);
      o.setTag(tags::bz);
      place(o, pieces[k].centre + Vec3{0, 2, 0},
            platform::Quat::euler(0, pieces[k].headingDegrees, 0));
      auto& box = o.addComponent<platform::BoxCollider>();
      // The box reaches 2 m past the zone's width on either side. It is 6 m high with its centre
      // raised by 2, so it covers from 1 m below the road to 5 m above, which allows for slopes
      // within a piece.
      box.setSize({z.width + 4, 6, pieces[k].length});
      box.setIsTrigger(true);
      o.addComponent<::BrakeZone>().targetSpeed = z.targetSpeed;
    }
  }

  // These slots lie at the track's own poses, without the 0.75 m lift that the race layout adds to
  // its starts.
  GameObject& grid = world.createObject("Grid", &root);
  for (size_t i = 0; i < track.grid.size(); ++i)
    place(world.createObject("Slot" + std::to_string(i), &grid), track.grid[i].position,
          track.grid[i].rotation());
  GameObject& finish = world.createObject("FinishSlots", &root);
  for (size_t i = 0; i < track.finishSlots.size(); ++i)
    place(world.createObject("Slot" + std::to_string(i), &finish), track.finishSlots[i].position,
          track.finishSlots[i].rotation());
  GameObject& views = world.createObject("CamViews", &root);
  for (size_t i = 0; i < track.cameraViews.size(); ++i) {
    GameObject& v = world.createObject("View" + std::to_string(i), &views);
    v.setTag(tags::CamPos);
    place(v, track.cameraViews[i].position, track.cameraViews[i].rotation);
  }

  // The start gantry over the line with its lamps; its finish banner is shown late in the race.
  GameObject& gantry =
      drawnObject(world, root, "StartGantry", look->gantry, materialFor("scenery", style));
  drawnObject(world, gantry, "Lamps", look->startLamps, materialFor("startlamp", style));
  GameObject& board =
      drawnObject(world, root, "FinishBoard", look->gantryBanner, materialFor("finish", style));
  board.setActive(false);

  GameObject& scenery = world.createObject("Scenery", &root);
  for (size_t i = 0; i < look->scenery.size(); ++i)
    drawnObject(world, scenery, "Part" + std::to_string(i), look->scenery[i],
                materialFor("scenery", style));
  drawnObject(world, root, "Backdrop", look->backdrop, materialFor("backdrop", style));

  // Last, so a level that is already switched on builds its surface from the finished road.
  root.addComponent<platform::NavMeshSurface>().walkableTags = {tags::street};
}

void registerTrackGenerators() {
  auto& r = GeneratorRegistry::instance();
  r.add("track", [](const GeneratorCall& call) {
    // The level limits apply unless "levelLimits" is present and is something other than true.
    bool level = !call.args.contains("levelLimits") || call.args["levelLimits"] == true;
    auto track = trackArg(call, call.args, "", level);
    buildTrackObjects(call.world, call.target, *track);
  });
  r.add("race_layout", [](const GeneratorCall& call) {
    // The two branches differ in kind, so the result is a temporary copy, and the reference keeps
    // it alive to the end of the generator.
    const auto& levels = call.args.contains("levels") ? call.args["levels"] : nlohmann::json();
    if (!levels.is_array() || levels.empty())
      call.fail("levels", "\"levels\" lists each level's track and riders");
    const std::optional<size_t> chosen = chosenLevel(call, levels.size());
    platform::World& w = call.world;
    GameObject& tracks = w.createObject("Levels", &call.target);
    GameObject& starts = w.createObject("PlayerStarts", &call.target);
    GameObject& aiStarts = w.createObject("AiStarts", &call.target);
    GameObject& aiFinish = w.createObject("AiFinish", &call.target);
    const size_t building = chosen ? 1 : levels.size();
    // Counts only the levels that are really built. With four of them the progress shows 0.05,
    // 0.25, 0.45 and 0.65; with one chosen level it shows 0.05 once.
    size_t built = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
      std::string member = "levels/" + std::to_string(i);
      const auto& l = levels[i];
      if (!l.is_object()) call.fail(member, "a level is {\"track\": ..., \"riders\": ...}");
      std::string n = std::to_string(i + 1);
      if (chosen && *chosen != i) {
        // Another level's race: its track stays data, its groups keep their places.
        if (!l.contains("track") || !l["track"].is_string())
          call.fail(member, "\"track\" is the name of a track file");
        // The real grid size is unknown while the track is not loaded, so the rider count gets
        // only a broad check here.
        intArg(call, l, "riders", member, 1, 64);
        // The same four names as for a built level are registered, so each level's number still
        // matches its place in the groups.
        call.leaveUnbuilt(tracks, "Level" + n);
        call.leaveUnbuilt(starts, "Start" + n);
        call.leaveUnbuilt(aiStarts, "Level" + n);
        call.leaveUnbuilt(aiFinish, "Level" + n);
        continue;
      }
      // The track is most of a race's load: a loading screen follows it.
      platform::LoadProgress::report(
          0.05f + 0.8f * static_cast<float>(built++) / static_cast<float>(building),
          building == 1 ? "Building the track" : "Building the tracks");
      auto track = trackArg(call, l, member, true);
      // One grid slot is kept back for the player: a grid of 8 takes at most 7 riders.
      int riders = intArg(call, l, "riders", member, 1, static_cast<int>(track->grid.size()) - 1);
      GameObject& content = w.createObject("Level" + n, &tracks);
      // Every level starts hidden, the chosen one too, so something else must switch it on.
      content.setActive(false);
      buildTrackObjects(w, content, *track);
      if (l.contains("props"))
        buildTrackProps(call, content, *track, l["props"], member + "/props");
      // Riders take the front of the grid; the player starts behind them, on the middle of the
      // road: the riders' two columns stand still until they race, and a start in one of them
      // rides straight into the bike ahead.
      const Pose player = track->poseAt(track->grid[static_cast<size_t>(riders)].distance);
      // With 5 riders in slots 0 to 4, the player takes the distance of slot 5, but on the centre
      // line. The lift follows the road's up direction, so it also holds on a slope.
      place(w.createObject("Start" + n, &starts), player.position + player.up * 0.75f,
            player.rotation());
      GameObject& grid = w.createObject("Level" + n, &aiStarts);
      GameObject& slots = w.createObject("Level" + n, &aiFinish);
      // Index k links a rider's start with the same rider's place after the finish: "Rider2"
      // belongs to "Slot2" in the level of the same number.
      for (int k = 0; k < riders; ++k) {
        const Pose& p = track->grid[static_cast<size_t>(k)];
        place(w.createObject("Rider" + std::to_string(k), &grid), p.position + p.up * 0.75f,
              p.rotation());
        const Pose& f = track->finishSlots[static_cast<size_t>(k)];
        place(w.createObject("Slot" + std::to_string(k), &slots), f.position + f.up * 0.75f,
              f.rotation());
      }
    }
  });
}

}  // namespace content
