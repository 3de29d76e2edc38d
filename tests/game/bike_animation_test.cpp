#include <cmath>
#include <cstdio>

#include "bike/BikeAnimation.h"
#include "bike_fixture.h"

namespace {
TEST_F(BikeOnGround, DebugResetRide) {
  auto* anim = bike->bikeAnim.get();
  ASSERT_TRUE(anim);
  ride(1);
  bike->accel = 1;
  anim->BikeCrash();
  for (int i = 0; i < 60 * 8; ++i) {
    bike->accel = 1;
    engine.frame();
    if (i % 6 == 0 || (i > 295 && i < 310))
      printf("t %.2f crash %d pitch %.0f roll %.0f y %.2f speed %.1f gear %d rpm %.0f grounded %d rearrpm %.0f\n", i / 60.0, bike->crash,
             bike->transform().eulerAngles().x, bike->transform().eulerAngles().z,
             bike->transform().position().y, bike->speed, bike->currentGear, bike->motorRPM, bike->grounded, rear().rpm());
  }
}
}  // namespace
