// What a small known scene looks like on screen.

#include "gl_fixture.h"
#include "platform/render/light.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui_draw_list.h"

namespace render_test {
namespace {

using ScenePixels = GlTest;

TEST_F(ScenePixels, BackgroundAtTheTopAndAnUnlitBoxInTheMiddle) {
  // The camera's clear colour doubles as the expected background: the 1 m box 5 m ahead covers the
  // middle but not the top rows, so pixel row 2, counted from the top, must still show it.
  Camera& cam = camera({0.2f, 0.4f, 0.6f, 1});
  box("Red", {0, 0, 5}, {1, 1, 1}, material("unlit", Color::red()));
  frame();
  EXPECT_TRUE(near(pixel(kWidth / 2, 2), cam.backgroundColor));
  EXPECT_TRUE(near(centre(), Color::red()));
}

TEST_F(ScenePixels, WhatIsBehindTheCameraIsNotDrawn) {
  Camera& cam = camera();
  box("Behind", {0, 0, -5}, {4, 4, 4}, material("unlit", Color::red()));
  frame();
  EXPECT_TRUE(near(centre(), cam.backgroundColor));
  // The colour check alone would also pass if the box were submitted and then clipped. The draw
  // count of 0 requires the renderer to drop it before issuing a draw.
  EXPECT_EQ(renderer().lastFrame().drawCalls, 0);
}

// The intro's camera (untagged, depth 1) shows over the race camera; once it is switched off the
// race camera shows again.
TEST_F(ScenePixels, TheShownCameraWithTheHighestDepthIsTheView) {
  // The scene has no objects to draw, so the clear colour alone tells which camera made the
  // picture.
  Camera& race = camera({0.2f, 0.4f, 0.6f, 1});
  GameObject& o = world().createObject("IntroCam");
  Camera& intro = o.addComponent<Camera>();
  intro.depth = 1;
  intro.backgroundColor = {0.9f, 0.5f, 0.1f, 1};
  frame();
  EXPECT_TRUE(near(centre(), intro.backgroundColor));
  // Switching off the object takes its camera out of the choice. The next frame has to choose
  // again, not keep the camera it used before.
  o.setActive(false);
  frame();
  EXPECT_TRUE(near(centre(), race.backgroundColor));
}

// Front faces are those whose cross(b - a, c - a) points out, as the content builds them.
TEST_F(ScenePixels, OnlyTheFrontOfAOneSidedQuadIsDrawn) {
  Camera& cam = camera();
  GameObject& q = meshObject("Quad", quadMesh(), material("unlit", Color::green()), {0, 0, 2});
  frame();
  EXPECT_TRUE(near(centre(), Color::green()));
  q.transform().setRotation(Quat::euler(0, 180, 0));
  frame();
  EXPECT_TRUE(near(centre(), cam.backgroundColor));
  // Mirrored by a negative scale, its other side faces the camera.
  q.transform().setLocalScale({1, 1, -1});
  // The 180 degree turn is still in force. A scale negative on one axis gives the transform a
  // negative determinant, and the quad shows only if the renderer swaps which winding counts as
  // the front for such transforms.
  frame();
  EXPECT_TRUE(near(centre(), Color::green()));
}

TEST_F(ScenePixels, LightFacingTheSurfaceBrightensItAndAmbientAloneIsDark) {
  camera();
  box("Lit", {0, 0, 5}, {2, 2, 1}, material("lit", Color::white()));
  GameObject& sun = world().createObject("Sun");
  sun.addComponent<Light>();
  RenderSettings::of(engine()).ambientLight = {0.1f, 0.1f, 0.1f, 1};
  // The light runs along +z and the face towards the camera looks along -z, so it is lit head on:
  // ambient 0.1 plus full light 1 gives 1.1 on white, which the screen holds at 1.
  sun.transform().setRotation(Quat::lookRotation({0, 0, 1}));  // shining onto the box's front
  frame();
  EXPECT_TRUE(near(centre(), {1, 1, 1, 1}, 4));
  // The light now meets the front face from its back. Its share must stop at zero, not go negative
  // and eat into the ambient, so exactly 0.1 is left.
  sun.transform().setRotation(Quat::lookRotation({0, 0, -1}));  // from behind the box
  frame();
  EXPECT_TRUE(near(centre(), {0.1f, 0.1f, 0.1f, 1}, 4));
}

TEST_F(ScenePixels, FogPullsFarSurfacesTowardsTheFogColour) {
  Camera& cam = camera();
  // The box later moves to 250 m. The far plane has to lie beyond that, or the centre would show
  // the clear colour instead of a fogged surface.
  cam.farClipPlane = 400;
  RenderSettings& rs = RenderSettings::of(engine());
  rs.fog = true;
  rs.fogColor = {0.5f, 0.5f, 0.5f, 1};
  // Density times distance decides the fog. The near box's front is at 2.5 m, giving 0.05, so red
  // barely changes; at about 250 m the product is 5 and almost nothing of the red is left.
  rs.fogDensity = 0.02f;
  GameObject& b = box("Red", {0, 0, 3}, {1, 1, 1}, material("unlit", Color::red()));
  frame();
  const Rgba nearBox = centre();
  EXPECT_GT(nearBox.r, 240);
  EXPECT_LT(nearBox.g, 15);
  b.transform().setPosition({0, 0, 250});
  // Enlarged along with the distance so that the box still covers the centre pixel; at 1 m across
  // it would be too small there.
  b.transform().setLocalScale({80, 80, 1});
  frame();
  EXPECT_TRUE(near(centre(), rs.fogColor, 4));
}

TEST_F(ScenePixels, AlphaCutOffDiscardsTheTransparentTexels) {
  Camera& cam = camera();
  Picture half;
  half.width = 2;
  half.height = 1;
  half.pixels = {255, 255, 255, 0, 255, 255, 255, 255};  // left see-through, right solid
  TextureLibrary::of(engine()).add("half", half);
  SharedMaterial m = material("unlit", Color::red());
  m->mainTexture = "half";
  // The colour's alpha is 1, so the material does not blend and the threshold alone removes
  // texels. The two columns read u at about 0.31 and 0.69; filtered between the two texels, that
  // gives alpha near 0.12 and 0.88, one on each side of 0.5.
  m->setFloat("_Cutoff", 0.5f);
  GameObject& q = meshObject("Quad", quadMesh(), m, {0, 0, 1});
  q.transform().setLocalScale({2, 2, 1});
  frame();
  EXPECT_TRUE(near(pixel(kWidth / 4, kHeight / 2), cam.backgroundColor));
  EXPECT_TRUE(near(pixel(kWidth * 3 / 4, kHeight / 2), Color::red()));
}

// What each kind of material gives over the background (0.2, 0.4, 0.6), lit from the camera.
struct LookCase {
  const char* name;
  const char* shader;
  Color color;
  // Added to the lit result, so black leaves a case unchanged.
  Color emission;  // intensity 1
  Color expected;
};

TEST_F(ScenePixels, EachMaterialKindBlendsAndLightsAsItSays) {
  // Expected values by hand: lit grey is 0.5 x (0.1 ambient + 1 light) = 0.55; half transparent
  // white is 0.5 x 1 + 0.5 x the background, so red is 0.5 + 0.1 = 0.6; additive keeps the
  // background and adds, so red is 0.2 + 0.5 = 0.7. Black under the light gives nothing, which
  // leaves the emission alone.
  const LookCase cases[] = {
      {"unlit", "unlit", {1, 0, 0, 1}, Color::black(), {1, 0, 0, 1}},
      {"lit, facing the light",
       "lit",
       {0.5f, 0.5f, 0.5f, 1},
       Color::black(),
       {0.55f, 0.55f, 0.55f, 1}},
      {"transparent at half",
       "transparent",
       {1, 1, 1, 0.5f},
       Color::black(),
       {0.6f, 0.7f, 0.8f, 1}},
      {"any colour below full alpha",
       "unlit",
       {1, 0, 0, 0.5f},
       Color::black(),
       {0.6f, 0.2f, 0.3f, 1}},
      {"additive", "additive", {0.5f, 0, 0, 1}, Color::black(), {0.7f, 0.4f, 0.6f, 1}},
      {"emission on black", "lit", Color::black(), {0, 1, 0, 1}, {0, 1, 0, 1}},
  };
  camera({0.2f, 0.4f, 0.6f, 1});
  GameObject& sun = world().createObject("Sun");
  sun.addComponent<Light>();
  sun.transform().setRotation(Quat::lookRotation({0, 0, 1}));
  RenderSettings::of(engine()).ambientLight = {0.1f, 0.1f, 0.1f, 1};
  // One quad serves each case and gets its material inside the loop, so two cases differ in
  // nothing but the material.
  GameObject& q = meshObject("Quad", quadMesh(), nullptr, {0, 0, 2});
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    SharedMaterial m = material(c.shader, c.color);
    m->setColor("_EmissionColor", c.emission);
    m->setFloat("_EmissionIntensity", 1);
    q.getComponent<MeshRenderer>()->setSharedMaterial(m);
    frame();
    EXPECT_TRUE(near(centre(), c.expected, 4));
  }
}

TEST_F(ScenePixels, SpritesMirrorAndDrawInSortingOrder) {
  camera();
  Picture redBlue;
  redBlue.width = 4;  // two texels a side, so filtering keeps each half pure
  redBlue.height = 1;
  redBlue.pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  TextureLibrary::of(engine()).add("red-blue", redBlue);
  GameObject& o = world().createObject("Sprite");
  o.transform().setPosition({0, 0, 1});
  o.transform().setLocalScale({2, 2, 1});
  SpriteRenderer& s = o.addComponent<SpriteRenderer>();
  s.sprite = "red-blue";
  frame();
  EXPECT_TRUE(near(pixel(kWidth / 4, kHeight / 2), Color::red()));
  EXPECT_TRUE(near(pixel(kWidth * 3 / 4, kHeight / 2), {0, 0, 1, 1}));
  // Mirrors the picture, not the object: the sprite stays in place while its left and right halves
  // trade colours.
  s.flipX = true;
  frame();
  EXPECT_TRUE(near(pixel(kWidth / 4, kHeight / 2), {0, 0, 1, 1}));
  // A farther sprite with a higher order covers a nearer one.
  GameObject& far = world().createObject("Far sprite");
  far.transform().setPosition({0, 0, 3});
  far.transform().setLocalScale({8, 8, 1});
  SpriteRenderer& f = far.addComponent<SpriteRenderer>();
  // No picture is named for this sprite, so it shows as a plain area of its colour.
  f.color = Color::green();
  f.sortingOrder = 1;
  frame();
  EXPECT_TRUE(near(centre(), Color::green()));
  // Below the first sprite's order, the green one is drawn earlier and the nearer sprite covers
  // it.
  f.sortingOrder = -1;
  frame();
  // The centre lies on the seam between red and blue, where filtering mixes them, so the check
  // asks just that green is gone.
  EXPECT_FALSE(near(centre(), Color::green()));
}

// The sky's look for each of the gameplay scene's sky materials, seen just above the horizon
// and high up.
struct SkyCase {
  const char* name;
  const char* color;
  float sunHeight;
  // Judges the two samples by how their channels compare, in steps of 0 to 255, rather than by
  // exact colours. The lambdas in the table capture nothing, which is what lets them convert to
  // this plain function pointer.
  bool (*looks)(Rgba low, Rgba high);
};

// Turns "#rrggbb" into an opaque colour. The text must have the '#' and six hex digits, since its
// length is not checked; std::stoi throws if a pair does not start with a hex digit. "#ffb070"
// gives 255, 176 and 112, so about (1, 0.69, 0.44).
Color hex(const char* s) {
  // Channel i starts at character 1 + 2i, past the '#': red at 1, green at 3, blue at 5.
  auto channel = [&](int i) {
    return static_cast<float>(std::stoi(std::string(s + 1 + i * 2, 2), nullptr, 16)) / 255.0f;
  };
  return {channel(0), channel(1), channel(2), 1};
}

TEST_F(ScenePixels, TheFourSkiesLookClearlyDifferent) {
  const SkyCase cases[] = {
      {"clear day", "#8ec9ff", 0.8f,
       [](Rgba l, Rgba h) { return h.b > h.r + 60 && h.b > h.g + 20 && l.b > l.r; }},
      {"golden hour", "#ffb070", 0.2f,
       [](Rgba l, Rgba h) { return l.r > l.b + 80 && h.r > h.b + 40 && l.r > l.g; }},
      {"overcast", "#b8c0c8", 0.5f,
       [](Rgba l, Rgba h) {
         return std::abs(l.r - l.b) < 25 && std::abs(h.r - h.b) < 25 && l.g > 120;
       }},
      {"dusk", "#4a4f8a", 0.05f,
       [](Rgba l, Rgba h) { return h.b > h.r + 15 && h.r + h.g + h.b < 150 && l.b < 150; }},
  };
  Camera& cam = camera();
  cam.fieldOfView = 90;
  // A negative pitch looks up. With a 90 degree field the view reaches 45 degrees either side of
  // 48, which keeps the horizon just below the picture.
  cam.transform().setRotation(Quat::euler(-48, 0, 0));  // looking up: from 3 to 93 degrees
  for (const SkyCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto sky = material("skybox", hex(c.color));
    sky->setFloat("sunHeight", c.sunHeight);
    RenderSettings::of(engine()).setSkybox(sky);
    frame();
    // Rows count from the top, so the low sample is near the bottom edge. In this side column the
    // two look about 3 and 54 degrees above the horizon.
    const Rgba low = pixel(kWidth / 8, kHeight - 3), high = pixel(kWidth / 8, 2);
    EXPECT_TRUE(c.looks(low, high))
        << "low (" << low.r << ", " << low.g << ", " << low.b << "), high (" << high.r << ", "
        << high.g << ", " << high.b << ")";
  }
}

TEST_F(ScenePixels, AUiRectangleLandsOnItsPixelsFromTheBottomLeft) {
  UiDrawList list;
  const Color c{0.1f, 0.8f, 0.3f, 1};
  // Each vertex is x, y, u, v and colour, with y counted upwards from the bottom of the screen.
  list.vertices = {{10, 20, 0, 0, c}, {40, 20, 1, 0, c}, {40, 50, 1, 1, c}, {10, 50, 0, 1, c}};
  list.indices = {0, 1, 2, 0, 2, 3};
  // No picture means the plain vertex colour, 0 and 6 are the first index and the index count, and
  // an empty rectangle means no clipping.
  list.commands.push_back({nullptr, false, 0, 6, {}});
  renderer().clear(Color::black());
  renderer().drawUi(list);
  // Screen y 20..50 from the bottom is rows kHeight-50..kHeight-20 from the top.
  EXPECT_TRUE(near(pixel(11, kHeight - 21), c));
  // Row kHeight - 49 covers y 48 to 49, just inside the upper edge. With y taken from the top, the
  // rectangle would fill rows 20 to 50 and both inside samples would miss it.
  EXPECT_TRUE(near(pixel(39, kHeight - 49), c));
  EXPECT_TRUE(near(pixel(8, kHeight - 30), Color::black()));
  EXPECT_TRUE(near(pixel(25, kHeight - 52), Color::black()));
  EXPECT_EQ(renderer().lastFrame().drawCalls, 1);
}

// A picture's top row is at v = 0; an alpha-only picture's red channel is coverage.
TEST_F(ScenePixels, UiPicturesRunFromTheTopAndAlphaOnlyOnesCoverByRed) {
  Picture topRedBottomBlue;
  topRedBottomBlue.width = 1;
  topRedBottomBlue.height = 4;
  // Alpha is 255 in the blue texels too. Read as coverage it would paint the lower half green, so
  // the black expected there shows that red is what counts.
  topRedBottomBlue.pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  const struct {
    bool alphaOnly;
    Color vertex, top, bottom;
  } cases[] = {
      {false, Color::white(), Color::red(), {0, 0, 1, 1}},
      {true, Color::green(), Color::green(), Color::black()},
  };
  // Both cases draw the same picture object; whether it is colour or coverage is up to the
  // command.
  auto picture = std::make_shared<Picture>(topRedBottomBlue);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alphaOnly ? "alpha only" : "colour");
    UiDrawList list;
    const Color v = c.vertex;
    // The upper edge, y = 100, carries v = 0. The sample at y 89 to 90 therefore reads v near 0.1,
    // a red texel, and the one at y 9 to 10 reads v near 0.9, a blue one.
    list.vertices = {{0, 100, 0, 0, v}, {100, 100, 1, 0, v}, {100, 0, 1, 1, v}, {0, 0, 0, 1, v}};
    list.indices = {0, 1, 2, 0, 2, 3};
    list.commands.push_back({picture, c.alphaOnly, 0, 6, {}});
    renderer().clear(Color::black());
    renderer().drawUi(list);
    EXPECT_TRUE(near(pixel(50, kHeight - 90), c.top));
    EXPECT_TRUE(near(pixel(50, kHeight - 10), c.bottom));
  }
}

TEST_F(ScenePixels, AUiCommandClipsToItsRectangle) {
  UiDrawList list;
  const Color c = Color::white();
  list.vertices = {{0, 0, 0, 0, c}, {100, 0, 1, 0, c}, {100, 100, 1, 1, c}, {0, 100, 0, 1, c}};
  list.indices = {0, 1, 2, 0, 2, 3};
  // The clip is x, y, width and height from the bottom left, so it keeps x 20 to 30 and y 30 to 40
  // of the larger white square.
  list.commands.push_back({nullptr, false, 0, 6, {20, 30, 10, 10}});
  renderer().clear(Color::black());
  renderer().drawUi(list);
  EXPECT_TRUE(near(pixel(25, kHeight - 35), c));
  // Left of the clip at the same height; the next sample is above it in the same column. Both lie
  // inside the square, so clipping alone leaves them black.
  EXPECT_TRUE(near(pixel(15, kHeight - 35), Color::black()));
  EXPECT_TRUE(near(pixel(25, kHeight - 45), Color::black()));
}

}  // namespace
}  // namespace render_test
