#pragma once
// Where the road, barrier and kerb meshes put their cross-sections: dense in bends and where
// the banking or grade changes, sparse on straights, to keep the triangle count small.

#include <vector>

namespace content {

class CentreLine;

struct RingRules {
  float maxStep = 20;          // metres
  float maxTurnDegrees = 5;    // heading change between rings
  float maxBankChange = 1.5f;  // degrees
  float maxPitchChange = 1;    // degrees
};

// Increasing distances from 0 to the lap length inclusive (the last ring closes the loop).
std::vector<float> ringDistances(const CentreLine& line, const RingRules& rules = {});

}  // namespace content
