/*
 * Gives UI tests a component whose three operations append what they receive to one vector per
 * argument type, so a test can drive a control and then compare both the values and their order.
 */
#pragma once
// A binding target that records what controls send it.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace testing_support {

class Recorder : public platform::Component {
  KESTROVA_COMPONENT(Recorder)
 public:
  std::vector<float> numbers;
  std::vector<int> wholes;
  std::vector<std::string> texts;

  // Bindings name an operation by these strings, not by the method, so a changed string must
  // change in the tests too.
  static void reflect(platform::TypeBuilder<Recorder>& t) {
    t.op("Number", &Recorder::Number).op("Whole", &Recorder::Whole).op("Text", &Recorder::Text);
  }
  void Number(float v) { numbers.push_back(v); }
  void Whole(int v) { wholes.push_back(v); }
  void Text(std::string s) { texts.push_back(std::move(s)); }

  static void registerType() { platform::TypeRegistry::instance().add<Recorder>(); }
};

}  // namespace testing_support
