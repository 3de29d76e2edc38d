#pragma once
// A response curve set in the scene: keys (input, output), straight between keys and flat
// beyond the first and last. Content writes it as [[input, output], ...].

#include <string>
#include <vector>

#include "platform/core/reflection.h"

class SteerCurve {
 public:
  struct Key {
    float time = 0;
    float value = 0;
  };

  SteerCurve() = default;
  // Keys in any order; they are kept sorted by input.
  SteerCurve(std::vector<Key> keys);

  const std::vector<Key>& keys() const { return keys_; }
  // 0 for a curve without keys.
  float evaluate(float time) const;

 private:
  std::vector<Key> keys_;
};

template <>
struct platform::FieldTraits<SteerCurve> {
  static FieldShape shape();
  static Value get(const SteerCurve& curve);
  static std::string set(SteerCurve& curve, const Value& v);
};
