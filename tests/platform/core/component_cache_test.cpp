#include "platform/core/component_cache.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/mesh_filter.h"
#include "probe.h"

using namespace platform;
using testing_support::Probe;

namespace {

// After every change to the objects' components the cache answers as a fresh lookup does.
TEST(ComponentCache, AnswersAsAFreshLookupThroughAddsDestroysAndOtherObjects) {
  Engine e;
  GameObject& a = e.world().createObject("a");
  GameObject& b = e.world().createObject("b");
  ComponentCache<Probe> cache;
  auto same = [&](GameObject& o, const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(cache.get(o), o.getComponent<Probe>());
    EXPECT_EQ(cache.get(o), o.getComponent<Probe>()) << "asked again";
  };
  same(a, "none yet");
  a.addComponent<MeshFilter>();
  same(a, "another type only");
  Probe& first = a.addComponent<Probe>();
  same(a, "one added after a miss");
  ASSERT_EQ(cache.get(a), &first);
  Probe& second = a.addComponent<Probe>();
  same(a, "a second one: still the first");
  same(b, "another object");
  same(a, "back to the first object");
  e.world().destroy(first);
  e.frame();
  same(a, "the first destroyed");
  ASSERT_EQ(cache.get(a), &second);
  e.world().destroy(second);
  e.frame();
  same(a, "all destroyed");
  // A new object may take a freed object's place; it is not mistaken for it.
  Probe& onB = b.addComponent<Probe>();
  ASSERT_EQ(cache.get(b), &onB);
  e.world().destroy(b);
  e.frame();
  GameObject& c = e.world().createObject("c");
  same(c, "a new object after a destroyed one");
}

}  // namespace
