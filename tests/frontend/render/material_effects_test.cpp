// What the materials' alpha map, fill and cut-off properties draw, set by hand and by the
// decoration components that animate them, and which light lights the world.

#include <array>
#include <cmath>

#include "bike/CutoffModifier.h"
#include "bike/Dissolver.h"
#include "bike/LightDotMover.h"
#include "bike/PoliceLights.h"
#include "bike/ProgressbarExample.h"
#include "content/police_bike.h"
#include "gl_fixture.h"
#include "platform/render/light.h"

namespace render_test {
namespace {

constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1};

class MaterialEffects : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    camera(kBackground);
    // Four texels a side so that filtering keeps each half pure.
    addPicture("left-clear", {0, 0, 255, 255});
    addPicture("faint-left", {25, 25, 230, 230});
    addPicture("nearly-solid", {254, 254, 254, 254});
    addPicture("half", {128, 128, 128, 128});
  }

  // A white picture four texels wide whose alpha runs as given, left to right.
  void addPicture(const char* name, std::array<uint8_t, 4> alpha) {
    Picture p;
    p.width = 4;
    p.height = 1;
    for (uint8_t a : alpha) p.pixels.insert(p.pixels.end(), {255, 255, 255, a});
    TextureLibrary::of(engine()).add(name, p);
  }

  GameObject& screenQuad(SharedMaterial m) {
    GameObject& q = meshObject("Quad", quadMesh(), std::move(m), {0, 0, 1});
    q.transform().setLocalScale({2, 2, 1});
    return q;
  }

  // A 2 x 2 m quad 1 m ahead fills the 160 x 120 view; these columns see its u at about 0.21,
  // 0.31, 0.69 and 0.79 (u = 0 on the left).
  static constexpr std::array<int, 4> kColumns = {kWidth / 8, kWidth / 4, kWidth * 3 / 4,
                                                  kWidth * 7 / 8};

  // Whether each of kColumns shows `drawn` rather than the background, as a string of 0 and 1.
  std::string shown(Color drawn) {
    std::string out;
    for (int x : kColumns) {
      const Rgba p = pixel(x, kHeight / 2);
      if (near(p, drawn, 4))
        out += '1';
      else if (near(p, kBackground, 4))
        out += '0';
      else
        out += '?';
    }
    return out;
  }

  void frameAt(float dt) {
    engine().frame(dt);
    renderer().draw(engine());
  }
};

// Additive red over the background adds (0.5, 0, 0) where its alpha is full.
constexpr Color kAddedRed{0.7f, 0.4f, 0.6f, 1};

struct AlphaMapCase {
  const char* name;
  const char* shader;
  const char* mainTexture;
  const char* map;
  float offsetX, offsetY;
  float cutoff;
  Color drawn;
  const char* shown;
};

TEST_F(MaterialEffects, TheAlphaMapMultipliesAlphaAtItsOffset) {
  const AlphaMapCase cases[] = {
      {"additive, no offset", "additive", "", "left-clear", 0, 0, 0, kAddedRed, "0011"},
      {"additive, half a picture along", "additive", "", "left-clear", 0.5f, 0, 0, kAddedRed,
       "1100"},
      {"a whole picture along repeats", "additive", "", "left-clear", 1, 0, 0, kAddedRed, "0011"},
      {"v offset on a one-row picture", "additive", "", "left-clear", 0, 0.37f, 0, kAddedRed,
       "0011"},
      {"opaque with an alpha test", "unlit", "", "left-clear", 0, 0, 0.5f, Color::red(), "0011"},
      // 0.9 of the main picture passes 0.6 alone; times the map's half it does not.
      {"the alpha test sees picture x map", "unlit", "faint-left", "", 0, 0, 0.6f, Color::red(),
       "0011"},
      {"", "unlit", "faint-left", "half", 0, 0, 0.6f, Color::red(), "0000"},
      {"a name with no picture", "additive", "", "nothing", 0, 0, 0, kAddedRed, "1111"},
  };
  GameObject& q = screenQuad(nullptr);
  for (const AlphaMapCase& c : cases) {
    SCOPED_TRACE(c.name);
    SharedMaterial m = material(
        c.shader, c.shader == std::string("additive") ? Color{0.5f, 0, 0, 1} : Color::red());
    m->mainTexture = c.mainTexture;
    if (*c.map) {
      m->setTexture("_AlphaMap", c.map);
      m->setTextureOffset("_AlphaMap", c.offsetX, c.offsetY);
    }
    if (c.cutoff > 0) m->setFloat("_Cutoff", c.cutoff);
    q.getComponent<MeshRenderer>()->setSharedMaterial(m);
    frame();
    EXPECT_EQ(shown(c.drawn), c.shown);
  }
}

// The map's alpha and the colour's alpha multiply: half of a half-transparent colour.
TEST_F(MaterialEffects, TheAlphaMapScalesABlendedColour) {
  SharedMaterial m = material("unlit", {1, 0, 0, 0.5f});
  m->setTexture("_AlphaMap", "half");
  screenQuad(m);
  frame();
  // 0.25 red over (0.2, 0.4, 0.6).
  EXPECT_TRUE(near(centre(), {0.4f, 0.3f, 0.45f, 1}, 5));
}

// Skid marks: black with a faint vertex alpha; a material alpha above 1 scales it.
TEST_F(MaterialEffects, AMaterialAlphaAboveOneScalesAFaintVertexAlpha) {
  const struct {
    float materialAlpha;
    Color expected;  // the background darkened by the resulting alpha
  } cases[] = {{1, {0.18f, 0.36f, 0.54f, 1}}, {4, {0.12f, 0.24f, 0.36f, 1}}};
  auto mesh = std::make_shared<Mesh>(*quadMesh());
  mesh->colors.assign(4, {0, 0, 0, 0.1f});
  GameObject& q = meshObject("Mark", mesh, nullptr, {0, 0, 1});
  q.transform().setLocalScale({2, 2, 1});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.materialAlpha);
    q.getComponent<MeshRenderer>()->setSharedMaterial(
        material("transparent", {1, 1, 1, c.materialAlpha}));
    frame();
    EXPECT_TRUE(near(centre(), c.expected, 4));
  }
}

struct ProgressCase {
  float progress;
  const char* shown;
};

TEST_F(MaterialEffects, ProgressDrawsOnlyUpToItsShareOfU) {
  const ProgressCase cases[] = {
      {0, "0000"}, {0.25f, "1000"}, {0.5f, "1100"}, {0.75f, "1110"}, {1, "1111"}, {-1, "0000"},
  };
  SharedMaterial m = material("unlit", Color::red());
  screenQuad(m);
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.progress);
    m->setFloat("_Progress", c.progress);
    frame();
    EXPECT_EQ(shown(Color::red()), c.shown);
  }
  // The fill works on a transparent material too, and with an alpha map.
  m->color.a = 0.5f;
  m->setTexture("_AlphaMap", "left-clear");
  m->setFloat("_Progress", 0.75f);
  frame();
  EXPECT_EQ(shown({0.6f, 0.2f, 0.3f, 1}), "0010");
}

// Without a fill, uvs past 1 (a repeating picture) are still drawn.
TEST_F(MaterialEffects, WithoutProgressRepeatingUvsAreAllDrawn) {
  auto mesh = std::make_shared<Mesh>(*quadMesh());
  for (float& uv : mesh->uvs) uv *= 3;
  addPicture("solid", {255, 255, 255, 255});
  SharedMaterial m = material("unlit", Color::red());
  m->setTexture("_AlphaMap", "solid");
  GameObject& q = meshObject("Tiled", mesh, m, {0, 0, 1});
  q.transform().setLocalScale({2, 2, 1});
  frame();
  EXPECT_EQ(shown(Color::red()), "1111");
}

struct ProgressbarCase {
  float percent;
  const char* shown;
};

TEST_F(MaterialEffects, AProgressBarFillsToItsPercentHeldWithinTheBar) {
  const ProgressbarCase cases[] = {{150, "1111"}, {50, "1100"}, {-5, "0000"}};
  GameObject& q = screenQuad(material("unlit", Color::green()));
  auto& bar = q.addComponent<ProgressbarExample>();
  for (const ProgressbarCase& c : cases) {
    SCOPED_TRACE(c.percent);
    bar.progressPercent = c.percent;
    frame();
    EXPECT_EQ(shown(Color::green()), c.shown);
  }
}

struct DissolveCase {
  float at;  // game seconds
  const char* picture;
  const char* shown;
};

// The gate's dissolve: "_Cutoff" 0 draws every texel, 1 none below full alpha, 0.2 (at 6 s)
// only those at or above 0.2.
TEST_F(MaterialEffects, ADissolverCutsTheSurfaceAwayAndBringsItBack) {
  const DissolveCase cases[] = {
      {0, "left-clear", "1111"},   {2, "nearly-solid", "0000"}, {3.2f, "nearly-solid", "0000"},
      {4, "nearly-solid", "0000"}, {6, "faint-left", "0011"},
  };
  GameObject& q = screenQuad(material("unlit", Color::red()));
  q.addComponent<Dissolver>();
  // The dissolver works on the renderer's own copy of the material.
  SharedMaterial m = q.getComponent<MeshRenderer>()->material();
  float now = 0;
  for (const DissolveCase& c : cases) {
    SCOPED_TRACE(c.at);
    m->mainTexture = c.picture;
    frameAt(c.at - now);
    now = c.at;
    EXPECT_EQ(shown(Color::red()), c.shown);
  }
}

TEST_F(MaterialEffects, ACutoffModifierHoldsItsThreshold) {
  SharedMaterial m = material("unlit", Color::red());
  m->mainTexture = "faint-left";
  auto& cut = screenQuad(m).addComponent<CutoffModifier>();
  cut.cutoff = 0.5f;
  frame();
  EXPECT_EQ(shown(Color::red()), "0011");
  cut.cutoff = 0;
  frame();
  EXPECT_EQ(shown(Color::red()), "1111");
}

// The light dots drift: at t = pi / (2 x 0.23123) s the map is half a picture along in u.
TEST_F(MaterialEffects, LightDotsDriftWithGameTime) {
  SharedMaterial m = material("additive", {0.5f, 0, 0, 1});
  m->setTexture("_AlphaMap", "left-clear");
  screenQuad(m).addComponent<LightDotMover>();
  frame();
  EXPECT_EQ(shown(kAddedRed), "0011");
  frameAt(static_cast<float>(kPi / (2 * 0.23123)) - Engine::kHeadlessFrame);
  EXPECT_EQ(shown(kAddedRed), "1100");
}

// Brake and police lamps are lights too; shown before the sun, none of them lights the world.
TEST_F(MaterialEffects, ALampNeverLightsTheWorld) {
  RenderSettings::of(engine()).ambientLight = {0.1f, 0.1f, 0.1f, 1};
  GameObject& lamp = world().createObject("BrakeLamp");
  Light& red = lamp.addComponent<Light>();
  red.directional = false;
  red.color = Color::red();
  red.intensity = 8;
  lamp.transform().setRotation(Quat::lookRotation({0, 0, 1}));
  box("Lit", {0, 0, 5}, {2, 2, 1}, material("lit", Color::white()));
  frame();
  // No sun: the default one from behind the right shoulder, white, never red.
  const Rgba withoutSun = centre();
  EXPECT_NEAR(withoutSun.r, withoutSun.g, 10);
  GameObject& sun = world().createObject("Sun");
  sun.addComponent<Light>();
  sun.transform().setRotation(Quat::lookRotation({0, 0, 1}));
  frame();
  EXPECT_TRUE(near(centre(), Color::white(), 4));
}

// A police lamp's lens is dark until its light comes on in the flashing pattern.
TEST_F(MaterialEffects, APoliceLensGlowsOnlyWhileItsLampIsOn) {
  GameObject& bike = world().createObject("Police");
  content::buildPoliceBike(world(), bike);
  // The red lamp sits 0.6 m ahead of the camera, filling the middle of the picture.
  const Vec3 lamp = bike.transform().find("RedLamp")->localPosition();
  bike.transform().setPosition(Vec3{0, 0, 0.6f} - lamp);
  auto* police = bike.getComponent<PoliceLights>();
  ASSERT_NE(police, nullptr);
  auto step = [&](int from) {
    police->lightNum = from;
    police->timer = 0;
    frame();
  };
  step(0);  // step 1: red on
  const Rgba on = centre();
  step(1);  // step 2: every lamp off
  const Rgba off = centre();
  EXPECT_GT(on.r, 200);
  EXPECT_LT(off.r, 90);
  EXPECT_GT(on.r, off.r + 120);
}

}  // namespace
}  // namespace render_test
