/*
 * Follows paint and rims from the garage's price, through the purchase and the stored choice, to
 * the colours drawn on the bike in the showroom and in the race. Store keys are built by appending
 * digits to the bike's name: starter-1 with 0 for paint or 1 for rims holds the chosen variation,
 * and one more digit, the variation, marks it as owned. A preview changes only the look, a
 * purchase writes both keys, and a bike reads its choice when it is created. The drawn colour is
 * sampled from single mesh vertices, so those tests depend on the models' shapes too.
 */
#include <cmath>
#include <functional>

#include "menu/ModificationData.h"
#include "menu_fixture.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace {

using Modifications = MenuScene;

// A missing object or renderer gives an empty list, so a comparison fails instead of crashing.
std::vector<std::string> materialsOf(platform::GameObject* o) {
  auto* r = o ? o->getComponent<platform::MeshRenderer>() : nullptr;
  return r ? r->materialNames() : std::vector<std::string>{};
}

// In the menu: body colour 500 a step, rims 300 a step.
TEST_F(Modifications, APriceIsTheVariationTimesTheUnitPrice) {
  struct Case {
    int mod;
    int variation;
    int price;
  };
  // Variation 0 is the standard look and costs nothing. Paint variation 5 costs 5 times 500, which
  // is 2500, and rim variation 3 costs 3 times 300, which is 900.
  const Case cases[] = {{0, 0, 0}, {0, 1, 500}, {0, 2, 1000}, {0, 5, 2500},
                        {1, 0, 0}, {1, 1, 300}, {1, 3, 900}};
  open();
  for (const Case& c : cases) {
    EXPECT_EQ(bike(0)->ModificationHandler(c.mod, c.variation), c.price)
        << "modification " << c.mod << " variation " << c.variation;
  }
  // Prices never store a choice.
  EXPECT_FALSE(store().hasKey("starter-10"));
  EXPECT_FALSE(store().hasKey("starter-11"));
}

TEST_F(Modifications, BuyingNeedsMoreCashThanTheCost) {
  struct Case {
    const char* what;
    int cash;
    int variation;
    bool bought;
    int cashAfter;
    const char* priceShown;  // after the buy press
  };
  // The cash has to exceed the cost. Variation 2 costs 1000, so 1000 in cash is refused and 1001
  // goes through with 1 left.
  const Case cases[] = {
      {"cost equals cash", 1000, 2, false, 1000, "500$"},
      {"one more than the cost", 1001, 2, true, 1, nullptr},
      {"half the cash", 1000, 1, true, 500, nullptr},
      {"no cash", 0, 1, false, 0, "500$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the variation bought in one row would still be owned in the next. It removes
    // PNENTERED too, so that is set again to keep the name prompt closed.
    store().eraseAll();
    store().setInt("PNENTERED", 1);
    store().setInt("PlayerCash", c.cash);
    open();
    // The garage must be open, because shown() is false for anything inside a closed panel.
    press("/Canvas/Panels/mainmenu/Play");
    menu->ChangeBodyColor(c.variation);
    EXPECT_TRUE(shown("/Canvas/Panels/Garage/BuyModification"));
    menu->BuyModification();
    // For variation 2 this gives starter-102: the bike starter-1, modification 0, variation 2.
    const std::string owned = "starter-10" + std::to_string(c.variation);
    EXPECT_EQ(store().getString(owned) == "Purchased", c.bought);
    EXPECT_EQ(store().getInt("PlayerCash"), c.cashAfter);
    // A refused purchase writes no choice, and a key that is not there reads as 0.
    EXPECT_EQ(store().getInt("starter-10"), c.bought ? c.variation : 0);
    EXPECT_EQ(shown("/Canvas/PopUps/NoCashMod"), !c.bought);
    // The buy button goes away once the variation is owned and stays after a refusal.
    EXPECT_EQ(shown("/Canvas/Panels/Garage/BuyModification"), !c.bought);
    if (c.priceShown) {
      EXPECT_EQ(text("/Canvas/Panels/Garage/PriceBG/Price"), c.priceShown);
    }
    // A purchase shows the balance as a bare number.
    if (c.bought) {
      EXPECT_EQ(text("/Canvas/Cash"), std::to_string(c.cashAfter));
    }
  }
}

TEST_F(Modifications, AnOwnedVariationIsChosenAgainForFreeAndVariationZeroStoresNothing) {
  // The key reads as the bike suzuki-1, modification 1 for the rims and variation 3.
  store().setString("suzuki-113", "Purchased");
  store().setString("suzuki-1", "Purchased");
  store().setInt("PlayerCash", 40);
  open();
  menu->SwapItemBybuttons(2);
  menu->ChangeVehicleRim(3);
  EXPECT_EQ(store().getInt("suzuki-11"), 3);
  EXPECT_FALSE(shown("/Canvas/Panels/Garage/PriceBG"));
  // Rim variation 3 would cost 900, so a balance still at 40 shows that nothing was charged.
  EXPECT_EQ(text("/Canvas/Cash"), "40");
  menu->ChangeVehicleRim(0);
  // Going back to the standard rims is only a preview: the stored choice stays at 3 and no
  // ownership key is written for variation 0.
  EXPECT_EQ(store().getInt("suzuki-11"), 3);
  EXPECT_FALSE(store().hasKey("suzuki-110"));
  // A preview shows at once, owned or not.
  EXPECT_EQ(materialsOf(find("/Showroom/Turntable/suzuki-1/AxleFront/wheelFront")),
            std::vector<std::string>{"rim-silver"});
  menu->ChangeVehicleRim(2);
  EXPECT_EQ(materialsOf(find("/Showroom/Turntable/suzuki-1/AxleBack/wheelBack")),
            std::vector<std::string>{"rim-gold"});
  // Variation 2 is not owned, so it is drawn on the wheel and priced at 2 times 300, but the
  // stored choice does not follow.
  EXPECT_EQ(store().getInt("suzuki-11"), 3);
  EXPECT_EQ(text("/Canvas/Panels/Garage/PriceBG/Price"), "600$");
}

TEST_F(Modifications, AVariationIsOwnedForOneBikeOnly) {
  store().setInt("PlayerCash", 10000);
  open();
  menu->ChangeBodyColor(3);
  menu->BuyModification();
  // Paint variation 3 costs 1500, which takes 10000 down to 8500.
  EXPECT_EQ(store().getInt("PlayerCash"), 8500);
  store().setString("kawasaki-1", "Purchased");
  menu->SwapItemBybuttons(1);
  // The full price is due again, since the ownership key carries the bike's name and only
  // starter-103 exists so far.
  EXPECT_EQ(bike(1)->ModificationHandler(0, 3), 1500);
  menu->BuyModification();
  EXPECT_EQ(store().getInt("PlayerCash"), 7000);
  EXPECT_EQ(store().getString("kawasaki-103"), "Purchased");
  EXPECT_EQ(store().getString("starter-103"), "Purchased");
}

TEST_F(Modifications, TheStoredChoiceShowsWhenTheItemIsCreated) {
  // Written before open(), because the choice is read when the bike is created.
  store().setInt("starter-10", 4);
  store().setInt("starter-11", 2);
  store().setInt("kawasaki-10", 1);
  open();
  // Nothing has been selected in this session, so the paint and rims can only come from the store.
  EXPECT_EQ(materialsOf(find("/Showroom/Turntable/starter-1/MainBody")),
            std::vector<std::string>{"paint-black"});
  EXPECT_EQ(materialsOf(find("/Showroom/Turntable/starter-1/AxleBack/wheelBack")),
            std::vector<std::string>{"rim-gold"});
  // A bike not shown yet has not been created; it shows its paint once it is.
  menu->SwapItemBybuttons(1);
  EXPECT_EQ(materialsOf(find("/Showroom/Turntable/kawasaki-1/MainBody")),
            std::vector<std::string>{"paint-blue"});
}

TEST_F(Modifications, TheRaceBikeWearsTheStoredPaintAndRims) {
  store().setInt("starter-10", 2);
  store().setInt("starter-11", 3);
  // The race scene takes its level from this static value, so it is set before the load. TearDown
  // puts it back to 0.
  UIHandlerV2::lvlnumber = 1;
  engine.scenes().loadScene("Gameplay");
  engine.frame();
  platform::GameObject* bikeObject = find("/Bikes/starter-1");
  ASSERT_NE(bikeObject, nullptr);
  auto* item = bikeObject->getComponent<Purchaseable>();
  ASSERT_NE(item, nullptr);
  // An ASSERT, because the lines below index both entries and would run past the end of a shorter
  // list.
  ASSERT_EQ(item->modifications.size(), 2u);
  EXPECT_EQ(item->modifications[0].mod_Data->variationSelected, 2);
  EXPECT_EQ(item->modifications[1].mod_Data->variationSelected, 3);
  ASSERT_EQ(item->modifications[1].targetObject.size(), 2u);
  // Compares the objects themselves and not their names, so a wheel of another bike would not
  // pass.
  EXPECT_EQ(item->modifications[1].targetObject[0].get(),
            find("/Bikes/starter-1/AxleFront/wheelFront"));
  // A race on a copy of the bike: the copy points at its own parts.
  store().setInt("LastSelectedObject", 5);
  engine.scenes().loadScene("Gameplay");
  engine.frame();
  auto* copy = find("/Bikes/suzuki-2")->getComponent<Purchaseable>();
  ASSERT_NE(copy, nullptr);
  // If the copy still pointed at the bike it was made from, a change of paint would land on that
  // other bike.
  EXPECT_EQ(copy->modifications[0].targetObject.at(0).get(), find("/Bikes/suzuki-2/MainBody"));
}

// What a part draws at the first vertex that `at` picks: its material's colour times the
// vertex colour; black when there is no such vertex.
platform::Color drawnAt(platform::GameObject* o, const std::function<bool(platform::Vec3)>& at) {
  auto* filter = o ? o->getComponent<platform::MeshFilter>() : nullptr;
  auto* renderer = o ? o->getComponent<platform::MeshRenderer>() : nullptr;
  // Covers a missing object, mesh, renderer or material in one place, so callers can pass a null
  // pointer on.
  if (!filter || !filter->mesh || !renderer || !renderer->sharedMaterial()) return {};
  const platform::Mesh& mesh = *filter->mesh;
  const platform::Color m = renderer->sharedMaterial()->color;
  for (size_t i = 0; i < mesh.vertices.size(); ++i)
    if (at(mesh.vertices[i])) {
      // A mesh without vertex colours counts as white, which leaves the material's colour
      // unchanged when multiplied.
      const platform::Color v = mesh.colors.empty() ? platform::Color::white() : mesh.colors[i];
      return {m.r * v.r, m.g * v.g, m.b * v.b, 1};
    }
  return {};
}

platform::Color tank(platform::GameObject* mainBody) {
  // One vertex of the tank, found by its position in the part's own space. If the model is
  // reshaped and no vertex lies within 0.001 of this point, the result is black, which matches
  // none of the paints tested below.
  return drawnAt(mainBody, [](platform::Vec3 v) {
    return platform::distance(v, {0.18f, 0.30f, 0.42f}) < 1e-3f;
  });
}
// The rim's outer edge on the wheel's right side.
platform::Color rim(platform::GameObject* wheel) {
  return drawnAt(wheel, [](platform::Vec3 v) {
    // The x value picks the side of the wheel, and hypot gives the distance from the axle in the
    // wheel's plane. A vertex at y 0.114 and z 0.152 lies at 0.19 and would match.
    return std::fabs(v.x - 0.035f) < 1e-4f && std::fabs(std::hypot(v.y, v.z) - 0.19f) < 1e-3f;
  });
}

platform::Color colourOf(const char* material) {
  // An unknown material name gives a default colour instead of a null access.
  platform::SharedMaterial m = platform::findMaterial(material);
  return m ? m->color : platform::Color{};
}

// Alpha is not compared, since drawnAt() sets it to 1 for each vertex it finds.
void expectColour(platform::Color seen, platform::Color wanted, const std::string& what) {
  EXPECT_NEAR(seen.r, wanted.r, 1e-4f) << what;
  EXPECT_NEAR(seen.g, wanted.g, 1e-4f) << what;
  EXPECT_NEAR(seen.b, wanted.b, 1e-4f) << what;
}

// The stored paint and rims are what the showroom's bike and the race's bike draw: the painted
// panels and the rims take the chosen colour exactly, and the seat keeps its own.
TEST_F(Modifications, TheChosenPaintAndRimsAreDrawnInTheShowroomAndInTheRace) {
  struct Case {
    int index;
    const char* bike;
    int paint, rims;
    const char* paintMaterial;
    const char* rimMaterial;
  };
  // The index selects the bike and has to agree with the name beside it, which the showroom and
  // race checks confirm. The first row covers the standard look, where both choices are 0.
  const Case cases[] = {{0, "starter-1", 0, 0, "paint-red", "rim-silver"},
                        {1, "kawasaki-1", 2, 3, "paint-green", "rim-red"},
                        {3, "Aprilia-2", 5, 1, "paint-white", "rim-black"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bike);
    store().eraseAll();
    store().setInt("PNENTERED", 1);
    // The selected bike is marked as owned and its choices are stored before open(), since both
    // scenes read them while loading.
    store().setString(c.bike, "Purchased");
    store().setInt("LastSelectedObject", c.index);
    // For kawasaki-1 the two keys are kawasaki-10 for the paint and kawasaki-11 for the rims.
    store().setInt(std::string(c.bike) + "0", c.paint);
    store().setInt(std::string(c.bike) + "1", c.rims);
    open();
    const std::string item = std::string("/Showroom/Turntable/") + c.bike;
    ASSERT_TRUE(shown(item));
    // The match is exact only if the vertex colour at the sampled point is white. A tint in the
    // mesh would darken the paint and fail here.
    expectColour(tank(find(item + "/MainBody")), colourOf(c.paintMaterial), "showroom paint");
    expectColour(rim(find(item + "/AxleFront/wheelFront")), colourOf(c.rimMaterial),
                 "showroom front rim");
    expectColour(rim(find(item + "/AxleBack/wheelBack")), colourOf(c.rimMaterial),
                 "showroom back rim");

    UIHandlerV2::lvlnumber = 1;
    engine.scenes().loadScene("Gameplay");
    engine.frame();
    // The race's bike is found by its tag and its name is checked afterwards, so this also proves
    // that the stored selection decides which bike is ridden.
    platform::GameObject* player = engine.world().findWithTag("Player");
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->name(), c.bike);
    // Paths are relative to the player's bike. A missing part gives null, which drawnAt() turns
    // into black.
    auto part = [&](const char* path) -> platform::GameObject* {
      platform::Transform* t = player->transform().find(path);
      return t ? &t->gameObject() : nullptr;
    };
    expectColour(tank(part("MainBody")), colourOf(c.paintMaterial), "race paint");
    expectColour(rim(part("AxleFront/wheelFront")), colourOf(c.rimMaterial), "race front rim");
    expectColour(rim(part("AxleBack/wheelBack")), colourOf(c.rimMaterial), "race back rim");
    // The seat is not paint.
    const platform::Color seat = drawnAt(part("MainBody/Frame"), [](platform::Vec3 v) {
      return platform::distance(v, {0.15f, 0.42f, -0.02f}) < 1e-3f;
    });
    // The three channels together must stay below 0.3, an almost black seat, even in the row where
    // the bike is painted white.
    EXPECT_LT(seat.r + seat.g + seat.b, 0.3f);
  }
}

// The other way of showing variations: the targets' children.
TEST(ModificationDataTest, SwapObjectShowsOnlyTheChosenChild) {
  platform::Engine engine;
  auto& world = engine.world();
  platform::GameObject& rims = world.createObject("Rims");
  // The order of creation matters, because the variation number is the index of the child to show.
  for (int i = 0; i < 3; ++i) world.createObject("Rim" + std::to_string(i), &rims);
  auto& data = world.createObject("Data").addComponent<ModificationData>();
  data.mod_Type = Mod_Type::SwapObject;
  data.ApplyModification({rims.handle()}, 1);
  // Variation 1 leaves Rim1 active and turns Rim0 and Rim2 off.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(rims.transform().child(static_cast<size_t>(i)).gameObject().activeSelf(), i == 1);
  // A material that does not exist leaves the renderer as it was.
  data.mod_Type = Mod_Type::ChangeMaterial;
  // The list has one entry, so variation 0 reaches a name that cannot be found, and variation 7
  // below lies past the end. Both must leave the renderer's empty material list alone.
  data.mod_Material = {"no-such-paint"};
  auto& r = world.createObject("Body").addComponent<platform::MeshRenderer>();
  data.ApplyModification({r.gameObject().handle()}, 0);
  EXPECT_TRUE(r.sharedMaterials().empty());
  data.ApplyModification({r.gameObject().handle()}, 7);
  EXPECT_TRUE(r.sharedMaterials().empty());
}

}  // namespace
